#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/rig.h"
#include "platform/rigsettings.h"
#include "platform/scriptedrig.h"

namespace {

using radio::ContestMode;
using radio::Link;
using radio::Placement;

// Rounding is to the nearest 100 Hz, halves upward: 14'025'049 gives 14025.0 and 14'025'050 gives
// 14025.1. At 1'296'000'000 the decimal would make nine characters, so it is dropped. Whole
// kilohertz round too: 99'999'999'499 still fits as 99999999, but one hertz more rounds to nine
// digits and gives an empty text, as zero and negative input do.
TEST(RigFrequencyText, KilohertzWithOneDecimalInEightCharacters) {
    struct Case {
        int64_t hz;
        const char* text;
    };
    const Case cases[] = {
        {14'025'000, "14025.0"},  {7'012'345, "7012.3"},     {14'025'049, "14025.0"},
        {14'025'050, "14025.1"},  {3'999'950, "4000.0"},     {1'800'000, "1800.0"},
        {144'200'000, "144200.0"}, {147'999'999, "148000.0"}, {1'296'000'000, "1296000"},
        {99'999'999'499, "99999999"}, {99'999'999'500, ""},  {0, ""},
        {-7'000'000, ""},          {50, "0.1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hz);
        EXPECT_EQ(radio::frequencyText(c.hz), c.text);
        EXPECT_LE(radio::frequencyText(c.hz).size(), 8u);
    }
}

// Both edges belong to the band, and one hertz beyond either gives 0: 4'000'000 is 80 metres,
// 4'000'001 is no band.
TEST(RigBands, EdgesOfTheRegion2AmateurBands) {
    struct Edge {
        int metres;
        int64_t low, high;
    };
    const Edge edges[] = {
        {160, 1'800'000, 2'000'000},   {80, 3'500'000, 4'000'000},   {40, 7'000'000, 7'300'000},
        {20, 14'000'000, 14'350'000},  {15, 21'000'000, 21'450'000}, {10, 28'000'000, 29'700'000},
        {6, 50'000'000, 54'000'000},   {2, 144'000'000, 148'000'000},
    };
    for (const Edge& e : edges) {
        SCOPED_TRACE(e.metres);
        EXPECT_EQ(radio::contestBand(e.low - 1), 0);
        EXPECT_EQ(radio::contestBand(e.low), e.metres);
        EXPECT_EQ(radio::contestBand((e.low + e.high) / 2), e.metres);
        EXPECT_EQ(radio::contestBand(e.high), e.metres);
        EXPECT_EQ(radio::contestBand(e.high + 1), 0);
    }
    // The bands between, which the contest does not use: 60, 30, 17 and 12 m, 1.25 m, 70 cm.
    for (int64_t hz : {5'357'000LL, 10'110'000LL, 18'100'000LL, 24'900'000LL, 222'100'000LL, 432'100'000LL, 0LL})
        EXPECT_EQ(radio::contestBand(hz), 0) << hz;
}

// The whole name has to match, in capitals. PKTUSB contains USB and is still not phone, and "cw"
// is not CW.
TEST(RigModes, VoiceIsPhoneCwIsCwAndDataIsNeither) {
    struct Case {
        const char* mode;
        ContestMode meaning;
    };
    const Case cases[] = {
        {"USB", ContestMode::phone},  {"LSB", ContestMode::phone},    {"AM", ContestMode::phone},
        {"FM", ContestMode::phone},   {"FMN", ContestMode::phone},    {"CW", ContestMode::cw},
        {"CWR", ContestMode::cw},     {"CWN", ContestMode::cw},       {"RTTY", ContestMode::none},
        {"RTTYR", ContestMode::none}, {"PKTUSB", ContestMode::none},  {"PKTLSB", ContestMode::none},
        {"PSK", ContestMode::none},   {"D-STAR", ContestMode::none},  {"", ContestMode::none},
        {"cw", ContestMode::none},
    };
    for (const Case& c : cases) EXPECT_EQ(radio::contestMode(c.mode), c.meaning) << c.mode;
}

// Band and mode are judged separately, so one can be known while the other is not: 10'110'000 with
// CW keeps the mode cw beside band 0. A placement is complete only with both.
TEST(RigPlacement, BandAndModeTogether) {
    EXPECT_EQ(radio::place(14'025'000, "CW"), (Placement{20, ContestMode::cw}));
    EXPECT_EQ(radio::place(7'150'000, "LSB"), (Placement{40, ContestMode::phone}));
    EXPECT_EQ(radio::place(144'200'000, "USB"), (Placement{2, ContestMode::phone}));
    EXPECT_TRUE(radio::place(3'525'000, "CWR").complete());

    Placement warc = radio::place(10'110'000, "CW");
    EXPECT_EQ(warc, (Placement{0, ContestMode::cw}));
    EXPECT_FALSE(warc.complete());
    Placement data = radio::place(14'070'000, "PKTUSB");
    EXPECT_EQ(data, (Placement{20, ContestMode::none}));
    EXPECT_FALSE(data.complete());
}

TEST(RigContactFrequency, OnlyFromAnAnsweringRadio) {
    EXPECT_EQ(radio::contactFrequency({Link::answering, 21'025'000, "CW"}), "21025.0");
    // The reading itself is good here; the link alone makes the text empty. This matters because a
    // snapshot keeps its last frequency after the radio goes away.
    EXPECT_EQ(radio::contactFrequency({Link::notAnswering, 21'025'000, "CW"}), "");
    EXPECT_EQ(radio::contactFrequency({Link::connecting, 0, ""}), "");
}

// With a limit of 2, news of a lost radio needs two failures in a row. One failure followed by an
// answer says nothing either way, a third failure does not repeat the news, and the answer after
// that tells of the return.
TEST(RigLinkTracker, ASingleLostAnswerPassesInSilence) {
    radio::LinkTracker t(2);
    EXPECT_EQ(t.failed(), "") << "the first attempt failing";
    // The link already reads notAnswering after the first failed attempt, though no news has been
    // given.
    EXPECT_EQ(t.link(), Link::notAnswering);
    EXPECT_EQ(t.answered(), "");
    EXPECT_EQ(t.failed(), "");
    EXPECT_EQ(t.failed(), radio::notAnsweringNews);
    EXPECT_EQ(t.failed(), "");
    EXPECT_EQ(t.answered(), radio::answeringNews);
    EXPECT_EQ(t.failed(), "") << "failures are counted anew after an answer";
    EXPECT_EQ(t.answered(), "");
}

// ---- The scripted radio -------------------------------------------------------------------

TEST(ScriptedRig, FollowsTuningAndTellsEachLinkChangeOnce) {
    radio::ScriptedRig rig("TS-850 on test");
    EXPECT_EQ(rig.snapshot().link, Link::connecting);
    EXPECT_EQ(rig.describe().last, "no reading yet");

    rig.tune(14'025'000, "CW");
    EXPECT_EQ(rig.snapshot().link, Link::answering);
    EXPECT_EQ(rig.snapshot().hz, 14'025'000);
    EXPECT_EQ(rig.takeNews(), "") << "a radio found at the start needs no message";

    rig.goAway();
    // The second call changes nothing, so it must not queue a second message; the empty takeNews
    // below proves it.
    rig.goAway();
    EXPECT_EQ(rig.takeNews(), radio::notAnsweringNews);
    EXPECT_EQ(rig.takeNews(), "");
    EXPECT_EQ(radio::contactFrequency(rig.snapshot()), "");

    // Tuned while away: the last reading stays until the radio answers again.
    rig.tune(7'012'000, "LSB");
    // The snapshot still holds the old 14'025'000, and describe goes on showing it as the last
    // reading.
    EXPECT_EQ(rig.snapshot().hz, 14'025'000);
    radio::Description away = rig.describe();
    EXPECT_EQ(away.radio, "TS-850 on test");
    EXPECT_EQ(away.link, "not answering (trying again)");
    EXPECT_EQ(away.last, "14025.0 kHz CW");

    // Coming back brings in the tuning done meanwhile, so the next snapshot has 7'012'000 and LSB.
    rig.comeBack();
    EXPECT_EQ(rig.takeNews(), radio::answeringNews);
    EXPECT_EQ(rig.snapshot().mode, "LSB");
    EXPECT_EQ(radio::contactFrequency(rig.snapshot()), "7012.0");
    EXPECT_EQ(rig.describe().link, "answering");
}

// Going from connecting straight to notAnswering is told at the first goAway, unlike a LinkTracker
// with a limit of 2, which lets the first failure pass in silence.
TEST(ScriptedRig, ARadioNeverFoundIsToldOnce) {
    radio::ScriptedRig rig;
    rig.goAway();
    EXPECT_EQ(rig.snapshot().link, Link::notAnswering);
    EXPECT_EQ(rig.takeNews(), radio::notAnsweringNews);
    rig.goAway();
    EXPECT_EQ(rig.takeNews(), "");
}

TEST(ScriptedRig, MorseOnlyToAnAnsweringRadio) {
    radio::ScriptedRig rig;
    // Still connecting, so the text is refused and not kept: morseSent below holds just the later
    // one.
    EXPECT_FALSE(rig.sendMorse("CQ"));
    rig.tune(7'025'000, "CW");
    EXPECT_TRUE(rig.sendMorse("CQ TEST"));
    rig.stopMorse();
    EXPECT_EQ(rig.morseSent, std::vector<std::string>{"CQ TEST"});
    EXPECT_EQ(rig.morseStops, 1);

    rig.takesMorse = false;
    // The call returns true even though the radio refuses the text. The refusal arrives later as
    // news, so a caller cannot read true as proof of sending.
    EXPECT_TRUE(rig.sendMorse("TU"));
    EXPECT_EQ(rig.takeNews(), radio::morseRefusedNews);
}

// ---- Which radio ----------------------------------------------------------------------------

struct SetupCase {
    const char* name;
    radio::RigInputs in;
    // Compared only when errorMentions is null; an empty value then means that no radio is wanted,
    // which is not an error.
    std::optional<radio::RadioChoice> radio;
    const char* errorMentions = nullptr;  // non-null: the setting is refused, naming this
};

const conf::Value unset;
conf::Value rigVar(const char* v) { return conf::environmentValue("radio.rig", v); }
conf::Value deviceVar(const char* v) { return conf::environmentValue("radio.device", v); }
conf::Value followVar(const char* v) { return conf::environmentValue("radio.follow", v); }

std::vector<SetupCase> setupCases() {
    using radio::RadioChoice;
    using radio::RigInputs;
    const RadioChoice none{};
    auto env = [](const char* v) { return RigInputs{rigVar(v), unset, unset, 0, 0}; };
    auto presband = [](double model, double com, const char* device = nullptr) {
        return RigInputs{unset, device ? deviceVar(device) : unset, unset, model, com};
    };
    return {
        {"no radio anywhere", presband(0, 1), std::nullopt},
        {"no radio, a device of no use", presband(0, 0, "/dev/ttyUSB0"), std::nullopt},
        {"rigctld alone", env("rigctld"), RadioChoice{2, "localhost:4532", 0, "KESTREL_RIG"}},
        {"rigctld elsewhere", env("rigctld:shack.local:4533"), RadioChoice{2, "shack.local:4533", 0, "KESTREL_RIG"}},
        {"rigctld on IPv6", env("rigctld:[::1]:4532"), RadioChoice{2, "[::1]:4532", 0, "KESTREL_RIG"}},
        {"rigctld without a port", env("rigctld:shack.local"), none, "rigctld:HOST:PORT"},
        {"rigctld port 0", env("rigctld:localhost:0"), none, "\"rigctld:localhost:0\""},
        {"rigctld port too big", env("rigctld:localhost:65536"), none, "65535"},
        {"rigctld without a host", env("rigctld::4532"), none, "KESTREL_RIG"},
        {"model and device", env("2009:/dev/ttyUSB0"), RadioChoice{2009, "/dev/ttyUSB0", 0, "KESTREL_RIG"}},
        {"model, device, baud", env("3073:/dev/ttyUSB1:19200"), RadioChoice{3073, "/dev/ttyUSB1", 19200, "KESTREL_RIG"}},
        {"not a baud rate", env("2009:/dev/ttyUSB0:4801"), none, "\"4801\" is not a serial speed"},
        {"not a model", env("ts850:/dev/ttyUSB0"), none, "\"ts850\" is not a hamlib model"},
        {"model 0", env("0:/dev/ttyUSB0"), none, "hamlib model"},
        {"model alone", env("2009"), none, "MODEL:DEVICE[:BAUD]"},
        {"empty device", env("2009:"), none, "MODEL:DEVICE[:BAUD]"},
        {"too many parts", env("2009:/dev/a:4800:8N1"), none, "MODEL:DEVICE[:BAUD]"},
        {"control bytes are not shown", env("\x1b[2J"), none, "\"?[2J\""},
        {"none overrides Presband.dat", RigInputs{rigVar("none"), unset, unset, 1, 1}, std::nullopt},
        {"KESTREL_RIG overrides Presband.dat", RigInputs{rigVar("rigctld"), unset, unset, 3, 2},
         RadioChoice{2, "localhost:4532", 0, "KESTREL_RIG"}},
        {"TS-850 on COM 1", presband(1, 1), RadioChoice{2009, "/dev/ttyS0", 0, "Presband.dat"}},
        {"IC-731 on COM 2", presband(2, 2), RadioChoice{3019, "/dev/ttyS1", 1200, "Presband.dat"}},
        {"FT-1000 on COM 4", presband(3, 4), RadioChoice{1003, "/dev/ttyS3", 0, "Presband.dat"}},
        {"device instead of COM", presband(1, 0, "/dev/ttyUSB0"), RadioChoice{2009, "/dev/ttyUSB0", 0, "Presband.dat"}},
        {"COM 0", presband(1, 0), none, "COM port 0"},
        {"COM 1.5", presband(1, 1.5), none, "COM port 1.5"},
        {"model 4", presband(4, 1), none, "radio model 4"},
        {"model -1", presband(-1, 1), none, "radio model -1"},
        {"model 2.5", presband(2.5, 1), none, "radio model 2.5"},
    };
}

TEST(RigSettings, WhichRadio) {
    for (const SetupCase& c : setupCases()) {
        SCOPED_TRACE(c.name);
        std::string error;
        radio::RigSetup s = radio::chooseRig(c.in, error);
        // A refused setting must leave the radio empty as well as give an error, so callers cannot
        // open half a choice.
        if (c.errorMentions != nullptr) {
            EXPECT_NE(error.find(c.errorMentions), std::string::npos) << error;
            EXPECT_FALSE(s.radio.has_value());
        } else {
            EXPECT_EQ(error, "");
            EXPECT_EQ(s.radio, c.radio);
        }
    }
}

TEST(RigSettings, Following) {
    auto withFollow = [](const char* v, std::string& error) {
        return radio::chooseRig(radio::RigInputs{rigVar("rigctld"), unset, v ? followVar(v) : unset, 0, 0}, error);
    };
    std::string error;
    EXPECT_TRUE(withFollow(nullptr, error).follow);
    EXPECT_TRUE(withFollow("on", error).follow);
    EXPECT_FALSE(withFollow("off", error).follow);
    EXPECT_FALSE(withFollow("OFF", error).follow);
    EXPECT_EQ(error, "");
    radio::RigSetup bad = withFollow("sometimes", error);
    EXPECT_EQ(error, "KESTREL_RIG_FOLLOW=\"sometimes\": expected on or off");
    EXPECT_FALSE(bad.radio.has_value());
}

TEST(RigSettings, AFileLineIsNamedByItsFileAndLine) {
    std::string error;
    auto choose = [&](const char* text) {
        conf::Settings settings;
        settings.readText(text, conf::Source::contestFile, "kestrel.conf");
        return radio::chooseRig(radio::rigInputs(settings), error);
    };
    choose("[radio]\nfollow = sometimes\nrig = rigctld\n");
    EXPECT_EQ(error, "kestrel.conf line 2: follow=\"sometimes\": expected on or off");
    EXPECT_FALSE(choose("# the shack\n[radio]\nrig = 2009\n").radio.has_value());
    EXPECT_NE(error.find("kestrel.conf line 3: rig=\"2009\": expected"), std::string::npos) << error;
    radio::RigSetup s = choose("[radio]\nrig = rigctld:shack:4532\n");
    ASSERT_TRUE(s.radio.has_value()) << error;
    EXPECT_EQ(s.radio->origin, "kestrel.conf line 2");
}

}  // namespace
