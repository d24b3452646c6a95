// The radio's own keyer as the CW keyer: what reaches the radio, and what the operator is told
// when there is no radio or it does not answer.
#include <gtest/gtest.h>

#include "platform/cwdaemon.h"
#include "platform/rigkeyer.h"
#include "platform/scriptedrig.h"

namespace {

struct Keying {
    radio::ScriptedRig rig;
    bool open = true;
    int64_t nowMs = 1000;
    cw::RigKeyer keyer{[this] { return open ? static_cast<radio::Rig*>(&rig) : nullptr; }, [this] { return nowMs; }};
};

}  // namespace

TEST(RigKeyer, SendsTheTextAtTheSpeedShownAndStops) {
    Keying k;
    k.rig.tune(7'030'000, "CW");
    EXPECT_EQ(k.keyer.link(), cw::Link::up);
    k.keyer.setSpeed(31);
    k.keyer.send("CQ TEST VE3OP");
    EXPECT_EQ(k.rig.morseSent, (std::vector<std::string>{"CQ TEST VE3OP"}));
    EXPECT_EQ(k.rig.morseSpeeds, (std::vector<int>{31, 31}));  // again with the text
    EXPECT_TRUE(k.keyer.sending());
    k.nowMs += cw::longestKeyingMs("CQ TEST VE3OP", 31);
    EXPECT_FALSE(k.keyer.sending());
    k.keyer.send("TU");
    k.keyer.abort();
    EXPECT_EQ(k.rig.morseStops, 1);
    EXPECT_FALSE(k.keyer.sending());
    EXPECT_EQ(k.keyer.takeNotice(), "");
    EXPECT_EQ(k.keyer.describe(), "the radio's keyer, 31 WPM, answering");
}

TEST(RigKeyer, ARadioAwayOrNoneAtAllIsTold) {
    Keying k;
    k.rig.tune(7'030'000, "CW");
    k.rig.goAway();
    EXPECT_EQ(k.keyer.link(), cw::Link::down);
    k.keyer.send("CQ");
    EXPECT_TRUE(k.rig.morseSent.empty());
    EXPECT_FALSE(k.keyer.sending());
    EXPECT_EQ(k.keyer.takeNotice(), "CW keyer: the radio is not answering, not sent");
    EXPECT_EQ(k.keyer.takeNotice(), "");

    // A radio without a keyer of its own refuses the text: nothing is going out.
    Keying refusing;
    refusing.rig.tune(7'030'000, "CW");
    refusing.rig.takesMorse = false;
    refusing.keyer.send("CQ TEST");
    EXPECT_FALSE(refusing.keyer.sending());
    EXPECT_EQ(refusing.rig.takeNews(), "Radio did not take the morse text");

    Keying none;
    none.open = false;
    none.keyer.send("CQ");
    EXPECT_EQ(none.keyer.link(), cw::Link::down);
    EXPECT_EQ(none.keyer.takeNotice(), "CW keyer: KESTREL_CW=rig, but no radio is set");
    EXPECT_EQ(none.keyer.takeNotice(), "");  // once
}
