// The radio in the logger, through the scripted radio: the log follows its band and mode
// between contacts, its frequency goes into the record, the point file and the printouts, and
// a radio that goes away costs the contacts only their frequency.
#include <gtest/gtest.h>

#include "logger/startup.h"
#include "prep/adif.h"
#include "prep/cabrillo3.h"
#include "prep/exportdata.h"
#include "tests/logger/harness.h"

using namespace testing_support;

namespace {

constexpr const char* noAnswer = "Radio not answering: logging without frequency";

// A contest directory whose radio the settings name (KESTREL_RIG=rigctld), run over a key
// script ended by ALT Q, Y.
struct Station : LoggerRig {
    explicit Station(const std::string& current = "40PH.BND") {
        writeFreshFileSet(dir, current);
        io.settings.set("radio.rig", "rigctld");
    }
    logger::ExitStatus run() {
        io.press(kb::altQ);
        io.type("Y");
        return logger::startLogger(io);
    }
    // The radio moves on while the program runs.
    void tune(int64_t hz, std::string mode) {
        io.check([hz, mode](plat::ScriptedPlatform& p) { p.scriptedRig.tune(hz, mode); });
    }
    std::string currentFile() { return logfiles::readPresentBand(dir.path()).value.currentFile; }
    std::string value21(const std::string& base) {
        return logfiles::readPointTally(dir.path(), base + ".PNT").value.frequency;
    }
    logfiles::ContactRecord rec(const std::string& file, int n) {
        return logfiles::readContact(dir.path(), file, n).value;
    }
    std::string row10() { return io.row(10, 2, 52); }
};

// A Canadian contact on a CW log: call, the default report accepted, the default sent report.
constexpr const char* cwContact = "\r\r\r\r\r";

}  // namespace

TEST(RadioFollowing, TheLogTakesTheRadiosBandAndMode) {
    struct Case {
        const char* from;
        int64_t hz;
        const char* mode;
        const char* to;
    } cases[] = {
        {"40PH.BND", 14'025'000, "CW", "20CW.BND"},     // another band and mode at once
        {"20CW.BND", 14'250'000, "USB", "20PH.BND"},    // the mode alone
        {"20PH.BND", 7'150'000, "LSB", "40PH.BND"},     // the band alone
        {"160CW.BND", 144'200'000, "FM", "2PH.BND"},    // VHF
        {"20CW.BND", 21'070'000, "PKTUSB", "15CW.BND"}, // a data mode: the band, in the log's mode
        {"40PH.BND", 7'300'000, "AM", "40PH.BND"},      // the band's upper edge: already there
        {"40PH.BND", 10'110'000, "CW", "40PH.BND"},     // outside the contest bands
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " to " + c.to);
        Station s(c.from);
        s.io.scriptedRig.tune(c.hz, c.mode);
        s.io.idle(3);
        s.io.check([&](plat::ScriptedPlatform&) { EXPECT_EQ(s.currentFile(), c.to); });
        s.run();
        EXPECT_EQ(s.currentFile(), c.to);
    }
}

TEST(RadioFollowing, WritesAsBandSteppingDoesAndTellsOutsideTheBandsOnce) {
    Station s("40PH.BND");
    s.io.scriptedRig.tune(7'150'000, "LSB");
    s.io.press(kb::altP);  // the printer on: the band change is noted
    s.io.idle(2);
    s.tune(14'025'000, "CW");
    s.io.idle(3);
    s.io.check([&](plat::ScriptedPlatform& p) {
        EXPECT_EQ(s.currentFile(), "20CW.BND");
        EXPECT_EQ(s.value21("40PH"), "7150.0");  // the frequency last used on the log left
        std::vector<std::string> lines = p.printedLines();
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "Band Changed to 20CW at 18:00:00 by VE3OP"), 1);
        EXPECT_EQ(p.row(6, 35, 51), "    2 0    C W   ");
    });
    s.tune(10'110'000, "CW");
    s.io.idle(3);
    s.io.check([&](plat::ScriptedPlatform&) {
        EXPECT_EQ(s.row10(), std::string("Radio on 10110.0 kHz: outside the contest bands    "));
    });
    s.tune(14'030'000, "CW");  // back on the log's band: the notice goes
    s.io.idle(3);
    s.io.check([&](plat::ScriptedPlatform&) { EXPECT_EQ(s.row10(), std::string(51, ' ')); });
    s.io.advance(4);  // the notice before has had its time
    s.tune(10'110'000, "CW");
    s.io.idle(3);
    s.io.check([&](plat::ScriptedPlatform&) {
        EXPECT_EQ(s.row10(), std::string("Radio on 10110.0 kHz: outside the contest bands    "));
    });
    s.io.press(kb::altW);  // row 10 cleared; another frequency outside the bands says nothing new
    s.tune(10'120'000, "CW");
    s.io.idle(3);
    s.io.check([&](plat::ScriptedPlatform&) {
        EXPECT_EQ(s.row10().find("outside"), std::string::npos);
        EXPECT_EQ(s.currentFile(), "20CW.BND");
    });
    s.tune(7'030'000, "CW");  // back in a band: followed again
    s.io.idle(3);
    s.run();
    EXPECT_EQ(s.currentFile(), "40CW.BND");
}

TEST(RadioFollowing, WaitsWhileAContactIsTypedAndCanBeTurnedOff) {
    Station s("20CW.BND");
    s.io.scriptedRig.tune(14'025'000, "CW");
    s.io.idle(2);
    s.io.type("VE3AB");
    s.tune(7'030'000, "CW");
    s.io.idle(3);
    s.io.check([&](plat::ScriptedPlatform& p) {
        EXPECT_EQ(s.currentFile(), "20CW.BND");
        EXPECT_EQ(p.row(11, 20, 24), "VE3AB");  // the call being typed is left alone
    });
    s.io.type(std::string("C") + cwContact);
    s.io.idle(3);  // the contact saved: now the log follows
    s.run();
    EXPECT_EQ(s.rec("20CW.BND", 1).call, "VE3ABC");
    // Tuned away before the save: the contact keeps the radio's last frequency on its band.
    EXPECT_EQ(s.rec("20CW.BND", 1).frequency, "14025.0 ");
    EXPECT_EQ(s.currentFile(), "40CW.BND");

    Station off("20CW.BND");
    off.io.settings.set("radio.follow", "off");
    off.io.scriptedRig.tune(7'030'000, "CW");
    off.io.idle(3);
    off.io.press(kb::pgUp);  // the operator's own band keys still work
    off.io.idle(2);
    off.run();
    EXPECT_EQ(off.currentFile(), "15PH.BND");
}

TEST(RadioFrequency, InTheRecordThePointFileThePrintoutAndTheLastContactRows) {
    Station s("20CW.BND");
    s.io.scriptedRig.tune(14'025'040, "CW");
    s.io.idle(2);
    s.io.press(kb::altP);
    s.io.type(std::string("VE3ABC") + cwContact);
    s.io.idle(2);
    s.io.check([&](plat::ScriptedPlatform& p) {
        EXPECT_EQ(p.row(12, 42, 52), "599 14025k ");
        EXPECT_EQ(s.value21("20CW"), "14025.0");
        EXPECT_TRUE(p.printedLines().back().ends_with("10          14025.0 kHz")) << p.printedLines().back();
    });
    s.io.type("PRINTLOG\r");
    s.run();
    logfiles::ContactRecord r = s.rec("20CW.BND", 1);
    EXPECT_EQ(r.frequency, "14025.0 ");
    std::vector<std::string> lines = s.io.printedLines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.ends_with("14025.0 kHz."); }), 1);
}

TEST(RadioFrequency, ARadioThatGoesAwayCostsTheContactsOnlyTheirFrequency) {
    Station s("20CW.BND");
    s.io.scriptedRig.tune(14'025'000, "CW");
    s.io.idle(2);
    s.io.type(std::string("VE3AAA") + cwContact);
    s.io.type("VE3BB");
    s.io.check([](plat::ScriptedPlatform& p) { p.scriptedRig.goAway(); });
    s.io.type(std::string("B") + cwContact);
    s.io.idle(2);
    s.io.check([&](plat::ScriptedPlatform& p) {
        EXPECT_EQ(s.row10(), std::string(noAnswer) + "     ");
        EXPECT_EQ(p.row(22, 55, 78), "Radio not answering     ");
    });
    s.io.type(std::string("VE3CCC") + cwContact);
    s.io.check([](plat::ScriptedPlatform& p) { p.scriptedRig.comeBack(); });
    s.io.advance(4);  // the notice before has had its time
    s.io.idle(2);
    s.io.check([&](plat::ScriptedPlatform&) { EXPECT_EQ(s.row10(), "Radio answering again" + std::string(30, ' ')); });
    s.run();
    EXPECT_EQ(s.rec("20CW.BND", 1).frequency, "14025.0 ");
    EXPECT_EQ(s.rec("20CW.BND", 2).frequency, "        ");
    EXPECT_EQ(s.rec("20CW.BND", 3).frequency, "        ");
    EXPECT_EQ(s.rec("20CW.BND", 3).call, "VE3CCC");
    EXPECT_EQ(s.value21("20CW"), "14025.0");  // the last frequency used there
}

// A contact takes a frequency read during this stay on its log, never one kept from an earlier.
TEST(RadioFrequency, NeverOneFromAnEarlierStayOnTheLog) {
    Station s("20CW.BND");
    s.io.settings.set("radio.follow", "off");
    s.io.scriptedRig.tune(14'025'000, "CW");
    s.io.idle(2);
    s.io.press(kb::pgUp);  // to 15PH, and the radio to 40 m
    s.io.idle(2);
    s.tune(7'030'000, "CW");
    s.io.idle(2);
    s.io.press(kb::pgDn);  // back on 20CW; the radio has not been on 20 m since
    s.io.idle(2);
    s.io.type(std::string("VE3ABC") + cwContact);
    s.io.idle(2);
    s.run();
    EXPECT_EQ(s.rec("20CW.BND", 1).call, "VE3ABC");
    EXPECT_EQ(s.rec("20CW.BND", 1).frequency, "        ");
}

TEST(RadioSettings, ABadSettingIsToldAndNoRadioIsGuessed) {
    struct Case {
        const char* what;
        double model, com;
        const char* refusal;
        const char* notice;
    } cases[] = {
        {"model 7", 7, 1, "", "Presband.dat: radio model 7 is not 0 to 3; no radio"},
        {"COM 0", 1, 0, "", "Presband.dat: COM port 0 is not 1 to 256; no radio"},
        {"refused", 1, 1, "hamlib refused the radio's port /dev/ttyS0", "No radio: hamlib refused the radio's port /dev/tty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoggerRig r;
        writeFreshFileSet(r.dir, "40CW.BND");
        auto pb = logfiles::readPresentBand(r.dir.path()).value;
        pb.radioModel = c.model;
        pb.comPort = c.com;
        ASSERT_EQ(logfiles::writePresentBand(r.dir.path(), pb), FileError::none);
        r.io.rigRefusal = c.refusal;
        r.io.idle(2);
        r.io.check([&](plat::ScriptedPlatform& p) {
            EXPECT_EQ(p.row(10, 2, 52).substr(0, std::string(c.notice).size()), c.notice);
            EXPECT_EQ(p.rig(), nullptr);
        });
        r.io.press(kb::altQ);
        r.io.type("Y");
        logger::startLogger(r.io);
    }
    // The radio of Presband.dat, and none at all without one.
    LoggerRig ts850;
    writeFreshFileSet(ts850.dir, "40CW.BND");
    auto pb = logfiles::readPresentBand(ts850.dir.path()).value;
    pb.radioModel = 1;
    pb.comPort = 2;
    ASSERT_EQ(logfiles::writePresentBand(ts850.dir.path(), pb), FileError::none);
    ts850.io.press(kb::altQ);
    ts850.io.type("Y");
    logger::startLogger(ts850.io);
    ASSERT_TRUE(ts850.io.rigOpened);
    EXPECT_EQ(*ts850.io.rigOpened, (radio::RadioChoice{radio::hamlibTs850, "/dev/ttyS1", 0, "Presband.dat"}));

    LoggerRig none;
    writeFreshFileSet(none.dir, "40CW.BND");
    none.io.press(kb::altQ);
    none.io.type("Y");
    logger::startLogger(none.io);
    EXPECT_FALSE(none.io.rigOpened);
}

TEST(RadioScreens, AltIShowsTheRadioItsLinkAndItsLastReading) {
    Station s("20CW.BND");
    s.io.scriptedRig.tune(14'025'000, "CW");
    s.io.idle(2);
    s.io.press(kb::altI);
    s.io.idle(1);
    s.io.check([](plat::ScriptedPlatform& p) {
        EXPECT_EQ(p.row(18, 5, 60), "Radio:    scripted radio (KESTREL_RIG)" + std::string(18, ' '));
        EXPECT_EQ(p.row(19, 5, 30), "Link:     answering       ");
        EXPECT_EQ(p.row(20, 5, 35), "Last:     14025.0 kHz CW       ");
        EXPECT_EQ(p.row(21, 5, 18), "Follow:   on: ");
        EXPECT_EQ(p.row(22, 5, 30), "Keyer:    scripted keyer  ");
        p.scriptedRig.goAway();  // kept up to date while it is open
    });
    s.io.idle(1);
    s.io.check([](plat::ScriptedPlatform& p) { EXPECT_EQ(p.row(19, 15, 42), "not answering (trying again)"); });
    s.io.type("x");
    s.io.check([](plat::ScriptedPlatform& p) {
        EXPECT_EQ(p.row(18, 54, 78), " No history.csv          ");  // the main screen is back
        EXPECT_EQ(p.row(11, 20, 20), "\x10");                      // and the call field waits
    });
    s.io.press(kb::f1);
    s.io.check([](plat::ScriptedPlatform& p) { EXPECT_EQ(p.row(11, 55, 78), "ALT I  KESTREL_RIG radio"); });
    s.io.type("x");
    s.run();
}

// What the logger took from the radio reaches tallyup's Cabrillo 3.0 and ADIF files: kHz on
// the QSO line, MHz in FREQ; a contact without a radio frequency has its band's.
TEST(RadioFrequency, ReachesTallyupsMailInFiles) {
    Station s("20CW.BND");
    s.io.scriptedRig.tune(14'031'440, "CW");
    s.io.idle(2);
    s.io.type(std::string("VE3ABC") + cwContact);
    s.io.check([](plat::ScriptedPlatform& p) { p.scriptedRig.goAway(); });
    s.io.type(std::string("VE3XYZ") + cwContact);
    s.run();

    prep::ContactListReading list = prep::readLoggedContacts(s.dir.path());
    ASSERT_EQ(list.error, FileError::none);
    prep::EntryInfo e;
    e.contestDate = "2026-07-01";
    e.chiefCall = "VE3OP";
    e.province = "ON";
    const std::string cabrillo = prep::cabrillo3Text(e, 20, list.contacts);
    EXPECT_NE(cabrillo.find("QSO: 14031 CW 2026-07-01 1800 VE3OP"), std::string::npos) << cabrillo;
    EXPECT_NE(cabrillo.find("QSO: 14000 CW 2026-07-01 1800 VE3OP"), std::string::npos) << cabrillo;
    const std::string adif = prep::adifText(e, list.contacts, "20260702 000000");
    EXPECT_NE(adif.find("<FREQ:7>14.0314"), std::string::npos) << adif;
    EXPECT_EQ(adif.find("<FREQ:", adif.find("VE3XYZ")), std::string::npos);  // none without the radio's
}

// The radio's mode goes with the contact into its side line: an FM contact is FM in the ADIF
// file, and phone in the Cabrillo log.
TEST(RadioFrequency, TheModeAsWorkedReachesTheAdifFile) {
    Station s("2PH.BND");
    s.io.scriptedRig.tune(146'520'000, "FM");
    s.io.idle(2);
    s.io.type(std::string("VE3ABC") + cwContact);
    s.run();
    prep::ContactListReading list = prep::readLoggedContacts(s.dir.path());
    ASSERT_EQ(list.error, FileError::none);
    ASSERT_EQ(list.contacts.size(), 1u);
    prep::EntryInfo e;
    e.contestDate = "2026-07-01";
    e.chiefCall = "VE3OP";
    e.province = "ON";
    const std::string adif = prep::adifText(e, list.contacts, "20260702 000000");
    EXPECT_NE(adif.find("<MODE:2>FM <FREQ:7>146.520"), std::string::npos) << adif;
    EXPECT_NE(prep::cabrillo3Text(e, 10, list.contacts).find("QSO:   144 PH 2026-07-01"), std::string::npos);
}
