// The CW keyer on the entry line, through the scripted keyer: F2-F7 send the messages with
// their macros filled in, Esc and a call begun during the CQ stop the sending, F9/F10 set the
// speed for this run and the next, and none of it touches the log.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/cwfiles.h"
#include "logger/startup.h"
#include "tests/logger/harness.h"

using namespace testing_support;

namespace {

struct Operator : LoggerRig {
    TempDir home;
    explicit Operator(const std::string& current = "40CW.BND", const std::string& call = "VE3OP") {
        writeFreshFileSet(dir, current, call);
        io.configDir = home.path() + "/config";
        io.stateDir = home.path() + "/state";
        io.settings.set("entry.enter_sends", "off");  // the F-keys alone; Enter's messages are tested apart
    }
    logger::ExitStatus run() {
        io.press(kb::altQ);
        io.type("Y");
        return logger::startLogger(io);
    }
    const std::vector<std::string>& sent() const { return io.cwKeyer.sent; }
    std::string records() { return dir.read("40CW.BND"); }
};

}  // namespace

TEST(CwKeys, FunctionKeysSendTheirMessagesWithTheContactFilledIn) {
    Operator o;
    o.io.press(kb::f2);
    o.io.type("ve3ab");
    o.io.press(kb::f5);  // the call as typed so far
    o.io.type("c\r");
    o.io.press(kb::f3);  // in the report field: the call being entered
    o.io.press(kb::f4);
    o.io.press(kb::f6);
    o.io.press(kb::f7);
    o.io.type("\r\r\r\r");
    o.run();
    EXPECT_EQ(o.sent(), (std::vector<std::string>{"CQ TEST VE3OP VE3OP TEST", "VE3AB", "VE3ABC 5NN ON", "TU VE3OP",
                                                  "VE3OP", "?"}));
    // The log holds what the same keys without the F-keys give.
    Operator plain;
    plain.io.type("VE3ABC\r\r\r\r\r");
    plain.run();
    EXPECT_EQ(o.records(), plain.records());
    EXPECT_EQ(o.io.printed, plain.io.printed);
}

TEST(CwKeys, NothingInAPhoneLogNorWithoutAKeyer) {
    struct Case {
        const char* log;
        cw::Link link;
    } cases[] = {{"40PH.BND", cw::Link::up}, {"40CW.BND", cw::Link::none}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.log);
        Operator o(c.log);
        o.io.cwKeyer.state = c.link;
        o.io.press(kb::altS);  // sound on, to hear the keys without meaning
        o.io.press(kb::f2);
        o.io.press(kb::f10);
        o.io.press(kb::esc);
        o.run();
        EXPECT_TRUE(o.sent().empty());
        EXPECT_LE(o.io.cwKeyer.speeds.size(), 1u);  // the start's speed alone
        EXPECT_EQ(o.io.cwKeyer.aborts, 0);
        EXPECT_EQ(std::count(o.io.tones.begin(), o.io.tones.end(), plat::ToneRecord{400, 3}), 3);
    }
}

TEST(CwKeys, EscStopsAtOnceAndTypingGoesOn) {
    Operator o;
    o.io.press(kb::f2);
    o.io.press(kb::esc);
    o.io.check([](plat::ScriptedPlatform& p) {
        EXPECT_EQ(p.cwKeyer.aborts, 1);
        EXPECT_FALSE(p.cwKeyer.keying);
    });
    o.io.type("VE3A");
    o.io.press(kb::f5);
    o.io.press(kb::esc);  // mid-call: the field keeps what was typed
    o.io.type("BC");
    o.io.check([](plat::ScriptedPlatform& p) {
        EXPECT_EQ(p.row(11, 20, 25), "VE3ABC");
        EXPECT_EQ(p.cwKeyer.aborts, 2);
    });
    o.io.type("\r");
    o.io.press(kb::f3);
    o.io.press(kb::f4);  // a key pressed while a message goes out replaces it
    o.io.check([](plat::ScriptedPlatform& p) { EXPECT_EQ(p.cwKeyer.aborts, 3); });
    o.io.type("\r\r\r\r");
    o.run();
    EXPECT_EQ(logfiles::readContact(o.dir.path(), "40CW.BND", 1).value.call, "VE3ABC");
}

TEST(CwKeys, ACallBegunDuringTheCqStopsIt) {
    Operator o;
    o.io.press(kb::f2);
    o.io.type("K");
    o.io.check([](plat::ScriptedPlatform& p) { EXPECT_EQ(p.cwKeyer.aborts, 1); });
    o.io.type("1");
    o.io.press(kb::f5);
    o.io.type("ABC");  // typing on while another message goes out leaves it alone
    o.io.check([](plat::ScriptedPlatform& p) {
        EXPECT_EQ(p.cwKeyer.aborts, 1);
        EXPECT_TRUE(p.cwKeyer.keying);
    });
    o.run();
    EXPECT_EQ(o.sent(), (std::vector<std::string>{"CQ TEST VE3OP VE3OP TEST", "K1"}));
}

TEST(CwKeys, APaddleThatBreaksInEndsTheMessageAsEscDoes) {
    Operator o;
    o.io.press(kb::f2);
    o.io.check([](plat::ScriptedPlatform& p) { p.cwKeyer.brokeIn = true; });
    o.io.idle();
    o.io.check([](plat::ScriptedPlatform& p) {
        EXPECT_EQ(p.cwKeyer.aborts, 1);
        EXPECT_FALSE(p.cwKeyer.keying);
    });
    o.io.type("K");  // the CQ is over already: the first letter stops nothing more
    o.io.check([](plat::ScriptedPlatform& p) { EXPECT_EQ(p.cwKeyer.aborts, 1); });
    o.run();
}

TEST(CwKeys, SpeedKeysAreShownAndRememberedForTheNextRun) {
    Operator o;
    o.io.press(kb::f10, 3);
    o.io.press(kb::f9);
    o.io.idle(1);
    o.io.check([](plat::ScriptedPlatform& p) { EXPECT_EQ(p.row(23, 55, 78), "CW 29 WPM               "); });
    o.io.press(kb::f1);
    o.io.check([](plat::ScriptedPlatform& p) {
        EXPECT_EQ(p.row(18, 55, 78), "F2-F7  CW messages      ");
        EXPECT_EQ(p.row(19, 55, 78), "ESC    Stop sending CW  ");
        EXPECT_EQ(p.row(22, 55, 78), "F9/F10 CW speed.. 29 WPM");
    });
    o.io.type("x");
    o.run();
    EXPECT_EQ(o.io.cwKeyer.speeds, (std::vector<int>{25, 27, 29, 31, 29}));
    EXPECT_EQ(cwfiles::loadSpeed(o.io.stateDir), 29);

    Operator next;
    next.io.stateDir = o.io.stateDir;
    next.run();
    EXPECT_EQ(next.io.cwKeyer.speeds, (std::vector<int>{29}));
}

TEST(CwKeys, TheOperatorsMessagesAndTheContestsOwnAndABadLine) {
    Operator first;
    first.run();
    // The operator's file was written with the defaults for them to edit.
    EXPECT_EQ(first.home.read("config/cwmessages.txt"), cwfiles::defaultFileText());

    Operator o;
    ASSERT_EQ(cwfiles::makeDirectories(o.io.configDir), FileError::none);
    o.home.write("config/cwmessages.txt", "F3 = {CALL} {RST} {PROV} {PROV}\n");
    o.dir.write("cwmessages.txt", "F2 = TEST {MYCALL}\r\nPROVINCE = NU\r\n");  // over the operator's
    o.io.press(kb::f2);
    o.io.type("VE8AB");
    o.io.press(kb::f3);
    o.run();
    EXPECT_EQ(o.sent(), (std::vector<std::string>{"TEST VE3OP", "VE8AB 5NN NU NU"}));

    Operator bad;
    bad.dir.write("cwmessages.txt", "F2 = CQ\nF8 = TOO FAR\n");
    bad.io.idle(2);
    bad.io.check([](plat::ScriptedPlatform& p) {
        EXPECT_EQ(p.row(10, 2, 52), "CW messages: a file not used (see ALT I)           ");
    });
    bad.io.press(kb::altI);
    bad.io.check([](plat::ScriptedPlatform& p) {
        EXPECT_NE(p.row(23, 5, 78).find("cwmessages.txt line 2: unknown key F8"), std::string::npos) << p.row(23);
    });
    bad.io.type("x");
    bad.io.press(kb::f2);  // that file is not used at all: the default CQ
    bad.run();
    EXPECT_EQ(bad.sent(), (std::vector<std::string>{"CQ TEST VE3OP VE3OP TEST"}));
}

TEST(CwKeys, AMessageThatCannotBeFilledInIsToldAndNotSent) {
    Operator o("40CW.BND", "VE1OP");  // a VE1 station's call does not say its province
    o.io.press(kb::altS);
    o.io.press(kb::f3);
    o.io.check([](plat::ScriptedPlatform& p) {
        EXPECT_EQ(p.row(10, 2, 52), "F3: no province: set PROVINCE in cwmessages.txt    ");
        ASSERT_FALSE(p.tones.empty());
        EXPECT_EQ(p.tones.back().hz, 1000);  // ErrorTone
    });
    o.run();
    EXPECT_TRUE(o.sent().empty());
}

TEST(DeviceNews, EachNoticeOfTheDevicesComesUpOnRowTenInTurn) {
    Operator o;
    o.io.notice = "Sound card failed: tones on the bell";
    o.io.cwKeyer.changeLink(cw::Link::down, "CW keyer not answering: cwdaemon localhost:6789");
    o.io.idle(2);
    o.io.check([](plat::ScriptedPlatform& p) {
        EXPECT_EQ(p.row(10, 2, 37), "Sound card failed: tones on the bell");
        EXPECT_EQ(p.row(23, 55, 78), "CW 25 WPM  no answer    ");
    });
    o.io.idle(2);  // the first stays a while
    o.io.check([](plat::ScriptedPlatform& p) { EXPECT_EQ(p.row(10, 2, 5), "Soun"); });
    o.io.advance(3);
    o.io.idle(1);
    o.io.check([](plat::ScriptedPlatform& p) {
        EXPECT_EQ(p.row(10, 2, 52), "CW keyer not answering: cwdaemon localhost:6789    ");
    });
    o.run();
}

TEST(DeviceNews, ANoticeOfTheLoggerIsNotCutShortByTheDevices) {
    Operator o;
    o.io.idle(1);
    o.io.check([&](plat::ScriptedPlatform& p) {
        // A point file that cannot be read any more: the next redraw says so on row 10.
        std::filesystem::remove(o.dir.file("20PH.PNT"));
        std::filesystem::create_directory(o.dir.file("20PH.PNT"));
        p.cwKeyer.changeLink(cw::Link::down, "CW keyer not answering: cwdaemon localhost:6789");
    });
    o.io.press(kb::altW);
    o.io.idle(2);
    o.io.check([](plat::ScriptedPlatform& p) { EXPECT_EQ(p.row(10, 2, 25), "READ FAILED: 20PH.PNT, e"); });
    o.io.advance(3);
    o.io.idle(1);
    o.io.check([](plat::ScriptedPlatform& p) { EXPECT_EQ(p.row(10, 2, 24), "CW keyer not answering:"); });
    o.run();
}
