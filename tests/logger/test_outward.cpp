// The station's outward face through the whole logger: the feed's datagram for each contact
// saved, edited, erased or deleted, a resend of the log, the radio's datagram; the scoreboard
// posted when due and at ALT Q. Every document is read back by an XML parser.
#include <gtest/gtest.h>

#include "logger/feedtext.h"
#include "logger/startup.h"
#include "prep/scoreboard.h"
#include "tests/logger/harness.h"
#include "tests/support/xmldoc.h"

using namespace testing_support;
using logfiles::ContactRecord;

namespace {

// Scripts whole logger sessions in a temporary directory, then examines what the scripted feed and
// poster collected. Keys, idle passes, clock steps and checks are queued on io and play out in
// order once run() starts the logger, so a test queues its whole script first and calls run()
// last. Direct calls such as settings.set or scriptedRig.tune take effect at once, which is why a
// change in mid-session is wrapped in a check. Afterwards the sent datagrams are parsed and picked
// by root element, in sending order, so tests can match them to contacts by index.
struct Station : LoggerRig {
    explicit Station(const std::string& current = "40CW.BND") { writeFreshFileSet(dir, current); }
    // Appends ALT Q and its Y to whatever the test queued, so the session ends by the normal way
    // out; anything queued after this call comes too late to be played.
    logger::ExitStatus run() {
        io.press(kb::altQ);
        io.type("Y");
        return logger::startLogger(io);
    }
    std::vector<XmlDoc> datagrams() const {
        std::vector<XmlDoc> out;
        for (const std::string& d : io.scriptedFeed.sent) out.push_back(parseXml(d));
        return out;
    }
    // Filtering by root keeps other kinds of datagram from shifting the indexes a test relies on.
    std::vector<XmlDoc> named(const std::string& root) const {
        std::vector<XmlDoc> out;
        for (const XmlDoc& d : datagrams())
            if (d.root == root) out.push_back(d);
        return out;
    }
};

TEST(Feed, EachSavedContactGoesOutWithTheFieldsOfTheFeed) {
    Station s;
    s.io.type("VE3ABC\r\r\r\r\r");      // a new multiplier
    s.io.type("VE3XYZ\r\r\r\r\r");      // the same province again
    s.io.type("W1AW\r5995\r\r\r");      // DX, serial 5
    s.io.type("VE1QQ/VE5\r\r\r\r\r");   // portable
    ASSERT_EQ(s.run().code, 0);
    std::vector<XmlDoc> info = s.named("contactinfo");
    ASSERT_EQ(info.size(), 4u);
    for (const XmlDoc& d : info) EXPECT_TRUE(d.wellFormed) << d.error;
    // One row per contact, in the order typed. The multiplier is 1 only where a province is first
    // worked: ON with VE3ABC but not again with VE3XYZ, then SK, which VE1QQ/VE5 takes from its
    // portable suffix. The DX contact has a serial and no province, so its exchange is empty and
    // its multiplier 0.
    struct Expect {
        const char* call;
        const char* rcv;
        const char* rcvnr;
        const char* exchange;
        const char* points;
        const char* multiplier;
    } expected[] = {
        {"VE3ABC", "599", "0", "ON", "10", "1"},
        {"VE3XYZ", "599", "0", "ON", "10", "0"},
        {"W1AW", "599", "5", "", "2", "0"},
        {"VE1QQ/VE5", "599", "0", "SK", "10", "1"},
    };
    for (size_t i = 0; i < info.size(); ++i) {
        SCOPED_TRACE(expected[i].call);
        const XmlDoc& d = info[i];
        EXPECT_EQ(d.text("call"), expected[i].call);
        EXPECT_EQ(d.text("rcv"), expected[i].rcv);
        EXPECT_EQ(d.text("rcvnr"), expected[i].rcvnr);
        EXPECT_EQ(d.text("exchange1"), expected[i].exchange);
        EXPECT_EQ(d.text("points"), expected[i].points);
        EXPECT_EQ(d.text("ismultiplier1"), expected[i].multiplier);
        EXPECT_EQ(d.text("band"), "7");
        EXPECT_EQ(d.text("mode"), "CW");
        EXPECT_EQ(d.text("snt"), "599");
        EXPECT_EQ(d.text("mycall"), "VE3OP");
        EXPECT_EQ(d.text("app"), "Kestrel");
        EXPECT_EQ(d.text("contestname"), "CANADA-DAY");
        // Only the date and the space after it are compared, 11 characters, which leaves the time
        // of day open.
        EXPECT_EQ(d.text("timestamp").substr(0, 11), "2026-07-01 ");
    }
}

TEST(Feed, AnEditReplacesAnEraseAndADeleteTakeOut) {
    Station s;
    s.io.type("VE3ABC\r\r\r\r\r");
    s.io.type("VE3XYZ\r\r\r\r\r");
    s.io.type("VE3QQQ\r\r\r\r\r");
    // F8 with a call begun in the field opens the edit; the number typed next picks the contact,
    // and what follows is its new data.
    s.io.type("VE3X");
    s.io.press(kb::f8);
    s.io.type("2\rVE3XYW\r\r\r");  // contact 2 gets another call
    s.io.type("VE3A");
    s.io.press(kb::f8);
    s.io.type("1\rDELETE\r");      // contact 1 erased
    s.io.press(kb::altK);          // the last one deleted
    s.io.type("Y");
    ASSERT_EQ(s.run().code, 0);
    std::vector<XmlDoc> info = s.named("contactinfo");
    // Still three, one per save: the edit and the two removals go out under roots of their own.
    ASSERT_EQ(info.size(), 3u);
    std::vector<XmlDoc> replaced = s.named("contactreplace");
    ASSERT_EQ(replaced.size(), 1u);
    EXPECT_EQ(replaced[0].text("call"), "VE3XYW");
    EXPECT_EQ(replaced[0].text("oldcall"), "VE3XYZ");
    // A contact keeps its identifier and its time through an edit, and each has its own.
    EXPECT_EQ(info[1].text("ID").size(), 32u);
    EXPECT_EQ(replaced[0].text("ID"), info[1].text("ID"));
    EXPECT_EQ(replaced[0].text("oldtimestamp"), info[1].text("timestamp"));
    EXPECT_NE(info[0].text("ID"), info[1].text("ID"));
    std::vector<XmlDoc> deleted = s.named("contactdelete");
    ASSERT_EQ(deleted.size(), 2u);
    // Removals arrive in the order they were made: the erase of contact 1 first, then the ALT K of
    // contact 3.
    EXPECT_EQ(deleted[0].text("call"), "VE3ABC");
    EXPECT_EQ(deleted[0].text("ID"), info[0].text("ID"));
    EXPECT_EQ(deleted[1].text("call"), "VE3QQQ");
    EXPECT_EQ(deleted[1].text("ID"), info[2].text("ID"));
    EXPECT_EQ(deleted[1].text("band"), "7");
}

TEST(Feed, ResendSendsEveryLogAgainAndHostileBytesStayOutOfTheXml) {
    Station s;
    // The second record puts markup characters in the call and an escape byte in the report. The
    // first must come back from the parser unchanged, the second must not be sent.
    writeLog(s.dir, "20PH.BND", {record("VE3AAA", "59-ONT", "59", "14:01", 10), record("VE3<&>", "59-\x1b[2J", "59", "14:02", 2)});
    writeLog(s.dir, "80CW.BND", {record("DL1ABC", "599-#12", "599", "14:03", 2)});
    s.io.type("RESEND\r");
    s.io.idle(3);
    ASSERT_EQ(s.run().code, 0);
    std::vector<XmlDoc> info = s.named("contactinfo");
    // Two contacts from 20PH and one from 80CW; the current log, 40CW, is empty and adds none.
    ASSERT_EQ(info.size(), 3u);
    EXPECT_EQ(info[0].text("band"), "3.5");  // BandList order: 80 m before 20 m
    EXPECT_EQ(info[0].text("rcvnr"), "12");
    EXPECT_EQ(info[1].text("band"), "14");
    EXPECT_EQ(info[1].text("mode"), "USB");
    EXPECT_EQ(info[1].text("timestamp"), "2026-07-01 14:01:00");
    EXPECT_TRUE(info[2].wellFormed) << info[2].error;
    EXPECT_EQ(info[2].text("call"), "VE3<&>");
    // Searches the raw text of every datagram, whatever its root, not the parsed fields.
    for (const std::string& d : s.io.scriptedFeed.sent) EXPECT_EQ(d.find('\x1b'), std::string::npos);
}

TEST(Feed, TheRadioGoesOutOnEveryChangeAndEveryTenSeconds) {
    Station s;
    s.io.settings.set("radio.rig", "rigctld");
    s.io.settings.set("radio.follow", "off");
    s.io.scriptedRig.tune(7'025'000, "CW");
    s.io.idle(3);
    // Tuned from within the script, so the logger has already seen 7,025,000 Hz; a direct call
    // here would replace that frequency before the start.
    s.io.check([](plat::ScriptedPlatform& io) { io.scriptedRig.tune(7'026'500, "CW"); });
    s.io.idle(3);
    // 5 + 6 = 11 seconds without a change pass the ten-second mark just once.
    s.io.advance(5);
    s.io.advance(6);
    ASSERT_EQ(s.run().code, 0);
    std::vector<XmlDoc> radio = s.named("RadioInfo");
    // Guards the indexing below; the exact count follows at the end.
    ASSERT_GE(radio.size(), 3u);
    // The frequency is sent in tens of hertz: 7,025,000 Hz becomes 702500.
    EXPECT_EQ(radio[0].text("Freq"), "702500");
    EXPECT_EQ(radio[0].text("Mode"), "CW");
    EXPECT_EQ(radio[0].text("IsConnected"), "True");
    EXPECT_EQ(radio[1].text("Freq"), "702650");
    // Nothing changed for ten seconds: one more, and only one, within them.
    EXPECT_EQ(radio.size(), 3u);
}

TEST(Scoreboard, PostedAtTheFirstContactThenAtMostEveryTwoMinutesAndAtQuit) {
    Station s;
    s.io.type("VE3ABC\r\r\r\r\r");
    s.io.idle(1);
    s.io.check([](plat::ScriptedPlatform& io) { EXPECT_EQ(io.scriptedPoster.posted.size(), 1u); });
    s.io.type("VE7XYZ\r\r\r\r\r");
    // Sixty seconds is inside the two-minute limit, so the second contact waits; the next 61 bring
    // it to 121 and let it out.
    s.io.advance(60);
    s.io.check([](plat::ScriptedPlatform& io) { EXPECT_EQ(io.scriptedPoster.posted.size(), 1u); });
    s.io.advance(61);
    s.io.check([](plat::ScriptedPlatform& io) { EXPECT_EQ(io.scriptedPoster.posted.size(), 2u); });
    s.io.advance(200);  // nothing new: nothing posted
    ASSERT_EQ(s.run().code, 0);
    // Two posts during the session and a last one at ALT Q, which goes out although no contact is
    // new.
    ASSERT_EQ(s.io.scriptedPoster.posted.size(), 3u);
    const XmlDoc d = parseXml(s.io.scriptedPoster.posted.back());
    ASSERT_TRUE(d.wellFormed) << d.error;
    EXPECT_EQ(d.root, "dynamicresults");
    EXPECT_EQ(d.text("contest"), "CANADA-DAY");
    EXPECT_EQ(d.text("call"), "VE3OP");
    EXPECT_EQ(d.text("score"), "40");  // 20 points x 2 provinces
    const XmlElement* total = d.find("qso", {{"band", "total"}, {"mode", "ALL"}});
    ASSERT_NE(total, nullptr);
    EXPECT_EQ(total->text, "2");
    const XmlElement* forty = d.find("mult", {{"band", "40"}, {"mode", "CW"}});
    ASSERT_NE(forty, nullptr);
    EXPECT_EQ(forty->text, "2");
    EXPECT_EQ(d.find("qso", {{"band", "20"}}), nullptr);  // no contacts, no line
    EXPECT_EQ(d.text("timestamp").size(), 19u);
}

TEST(Scoreboard, TheDocumentCarriesTheEntryTallyupRemembers) {
    Station s;
    // The remembered call differs from the VE3OP the other tests see, so the check on the call
    // shows which of the two is used. The club name holds markup characters that must survive the
    // XML.
    s.dir.write("EntryInfo.dat",
                "contest=W\nyear=2026\nday=19\nclub=Ottawa <ARC> & Co\noperator-class=M\ntransmitter-class=M\n"
                "call=VA3XX\nprovince=ON\n");
    s.io.setClock(2026, 12, 19, 18, 0, 0);
    s.io.type("VE3ABC\r\r\r\r\r");
    ASSERT_EQ(s.run().code, 0);
    ASSERT_FALSE(s.io.scriptedPoster.posted.empty());
    const XmlDoc d = parseXml(s.io.scriptedPoster.posted.back());
    ASSERT_TRUE(d.wellFormed) << d.error;
    EXPECT_EQ(d.text("contest"), "CANADA-WINTER");
    EXPECT_EQ(d.text("call"), "VA3XX");
    EXPECT_EQ(d.text("club"), "Ottawa <ARC> & Co");
    const XmlElement* cls = d.find("class");
    ASSERT_NE(cls, nullptr);
    // The same letter M reads differently by class: MULTI-OP for operators, UNLIMITED for
    // transmitters.
    EXPECT_EQ(cls->attributes.at("ops"), "MULTI-OP");
    EXPECT_EQ(cls->attributes.at("transmitter"), "UNLIMITED");
    EXPECT_EQ(cls->attributes.at("mode"), "CW");
    EXPECT_EQ(cls->attributes.at("bands"), "ALL");
    EXPECT_EQ(d.text("stprvoth"), "ON");
}

}  // namespace

namespace {

// The mode a contact was worked in goes out with it, and stays its own in a resend later.
TEST(Feed, TheModeAsWorkedGoesOutAndStays) {
    Station s("10PH.BND");
    s.io.settings.set("radio.rig", "rigctld");
    // Both frequencies used here, 29.6 and 28.45 MHz, lie in the 10 m band, so only the mode tells
    // the two settings apart.
    s.io.scriptedRig.tune(29'600'000, "FM");
    s.io.idle(6);
    s.io.type("VE3ABC\r\r\r\r\r");
    s.io.check([](plat::ScriptedPlatform& io) { io.scriptedRig.tune(28'450'000, "USB"); });
    s.io.idle(6);
    s.io.type("RESEND\r");
    s.io.idle(3);
    ASSERT_EQ(s.run().code, 0);
    std::vector<XmlDoc> info = s.named("contactinfo");
    // One contact, sent twice: when saved and again by RESEND.
    ASSERT_EQ(info.size(), 2u);
    EXPECT_EQ(info[0].text("mode"), "FM");
    EXPECT_EQ(info[0].text("band"), "28");
    EXPECT_EQ(info[0].text("rxfreq"), "2960000");
    EXPECT_EQ(info[1].text("mode"), "FM");  // the resend: as worked, not as the radio is now
}

}  // namespace
