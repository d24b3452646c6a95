// The entry line's passes and keystroke rules, driven through the keyboard.
#include <gtest/gtest.h>

#include "logger/startup.h"
#include "tests/logger/harness.h"

using namespace testing_support;

namespace {

// A prepared contest directory; the logger runs over the key script, ended by ALT Q, Y.
struct Entry : LoggerRig {
    std::string file;
    explicit Entry(std::string current) : file(std::move(current)) { writeFreshFileSet(dir, file); }
    logger::ExitStatus run() {
        io.press(kb::altQ);
        io.type("Y");
        return logger::startLogger(io);
    }
    logfiles::ContactRecord rec(int n) { return logfiles::readContact(dir.path(), file, n).value; }
    int records() { return static_cast<int>(dir.size(file) / logfiles::recordSize); }
};

}  // namespace

// Each pass prints the report prompt before the half-hour reminder, so on row 10, which both
// use, the reminder is what the operator sees.
TEST(ReviewEntry, HalfHourReminderStandsOverTheReportPrompt) {
    Entry s("20PH.BND");  // the rig's clock reads 18:00:00, inside the reminder's ten seconds
    s.io.type("VE3XYZ\r59");
    s.io.idle(2);
    s.io.check([](plat::ScriptedPlatform& io) {
        EXPECT_EQ(io.row(11, 30, 35), "59-ONT");  // past the report part: the prompt is due
        EXPECT_EQ(io.row(10, 5, 48), "Time to check for CW. Press <HOME> to switch");
        EXPECT_EQ(io.cell(10, 48).fg, 30);
        EXPECT_EQ(io.bells, 2);  // once in the call field, once in this one, with the sound off
    });
    s.io.type("\r\r\r");
    s.run();
    ASSERT_EQ(s.records(), 1);
    EXPECT_EQ(s.rec(1).report, "59-ONT     ");
}

// The sent report of a CW log is past its report part only when full: the prompt that says
// Enter will take it comes with the third character, not before.
TEST(ReviewEntry, SentReportPromptComesWithTheFullReport) {
    Entry s("40CW.BND");  // a CW log: no half-hour reminder on row 10
    s.io.type("VE3XYZ\r\r\r57");
    s.io.idle();
    s.io.check([](plat::ScriptedPlatform& io) {
        EXPECT_EQ(io.row(10, 10, 51), "SENT RST:<ENTER> for 599 or enter manually");
    });
    s.io.type("9");
    s.io.idle();
    s.io.check([](plat::ScriptedPlatform& io) {
        EXPECT_EQ(io.row(10, 10, 52), "   <ENTER> = OK    <CTR> W to wipe RST     ");
        EXPECT_EQ(io.cell(10, 13).fg, 15);
    });
    s.io.type("\r");
    s.run();
    ASSERT_EQ(s.records(), 1);
    EXPECT_EQ(s.rec(1).sent, "579");
}

// A wipe that leaves "#" behind asks the received report again; the report typed then is the
// one stored, not thrown away for the wipe before it.
TEST(ReviewEntry, ReportTypedAfterAWipedSerialMarkerIsKept) {
    Entry s("20CW.BND");
    s.io.type("DL1ABC\r599");
    s.io.idle(2);  // "-#" comes on the next pass
    s.io.press(kb::ctrlX);
    s.io.type("579");
    s.io.idle(2);
    s.io.type("12\r\r\r");
    s.run();
    ASSERT_EQ(s.records(), 1);
    EXPECT_EQ(s.rec(1).call, "DL1ABC");
    EXPECT_EQ(s.rec(1).report, "579-#12    ");
    EXPECT_EQ(s.rec(1).sent, "599");
}

// ALT O abandons the contact in progress; the sign-in field it opens takes a call as typed, free
// of the report field's rules (report help, serial marker, province) it was pressed in.
TEST(ReviewEntry, SignInFromAReportFieldTakesTheWholeCall) {
    for (const char* call : {"DL1ABC", "VE3XYZ"}) {
        SCOPED_TRACE(call);
        Entry s("20CW.BND");
        s.io.type(std::string(call) + "\r");
        s.io.press(kb::altO);
        s.io.type("VE7OP");
        s.io.idle(2);
        s.io.type("\r");
        s.run();
        EXPECT_EQ(logfiles::readPresentBand(s.dir.path()).value.operatorCall, "VE7OP");
        EXPECT_NE(s.dir.read("Operator.dat").find("\"VE7OP\""), std::string::npos);
        EXPECT_EQ(s.records(), 0);
    }
}

// A portable call refused for its short base call is gone: the call typed next is taken with all
// its letters, analysed and stored as itself.
TEST(ReviewEntry, CallAfterARefusedPortableCallStartsClean) {
    Entry s("20CW.BND");
    s.io.type("A1/W4\r");  // base call A1: shorter than 3, the call field again
    s.io.type("VE3XYZ");
    s.io.idle();
    s.io.check([](plat::ScriptedPlatform& io) { EXPECT_EQ(io.row(11, 20, 25), "VE3XYZ"); });
    s.io.type("\r\r\r\r\r");
    s.run();
    ASSERT_EQ(s.records(), 1);
    EXPECT_EQ(s.rec(1).call, "VE3XYZ");
    EXPECT_EQ(s.rec(1).report, "599-ONT    ");
    EXPECT_EQ(s.rec(1).points, 10);
}
