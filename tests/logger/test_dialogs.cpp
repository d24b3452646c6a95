// The sign-in and the clock dialog: their screens, their keys and what they write.
#include <gtest/gtest.h>

#include <algorithm>

#include "logger/startup.h"
#include "tests/logger/harness.h"

using namespace testing_support;

namespace {

void quit(plat::ScriptedPlatform& io) {
    io.press(kb::altQ);
    io.type("Y");
}

int tonesAt(const plat::ScriptedPlatform& io, double hz) {
    int n = 0;
    for (const auto& t : io.tones) n += t.hz == hz;
    return n;
}

}  // namespace

TEST(SignIn, EmptyFieldChangesNothingAndAltOSignsIn) {
    LoggerRig r;
    writeFreshFileSet(r.dir, "40PH.BND", "");
    r.dir.write("Operator.dat", "");  // unreadable: written anew, and nobody is known
    r.io.check([](plat::ScriptedPlatform& io) {
        EXPECT_EQ(io.row(10, 2, 47), "OPERATOR | 18:00:00   Enter YOUR CALL for log.");
    });
    r.io.type("\r");
    r.io.check([&r](plat::ScriptedPlatform&) {
        EXPECT_EQ(r.dir.read("Operator.dat"), "\"18:00:00\",\"OPERATOR\",\"FIRST-OP\"\r\n");
        EXPECT_EQ(logfiles::readPresentBand(r.dir.path()).value.operatorCall, "");
    });
    r.io.press(kb::altO);
    r.io.type("va7zz\r");
    quit(r.io);
    logger::startLogger(r.io);
    EXPECT_EQ(logfiles::readPresentBand(r.dir.path()).value.operatorCall, "VA7ZZ");
    EXPECT_EQ(r.dir.read("Operator.dat"),
              "\"18:00:00\",\"OPERATOR\",\"FIRST-OP\"\r\n\"18:00:00\",\"VA7ZZ\",\"40PH.BND\"\r\n");
}

TEST(ClockDialog, DigitsSetTheProgramsClock) {
    LoggerRig r;
    writeFreshFileSet(r.dir);
    r.io.press(kb::altT);
    r.io.type("123456");
    r.io.check([](plat::ScriptedPlatform& io) {
        EXPECT_EQ(io.row(11, 20, 27), "12:34:56");
        EXPECT_EQ(io.row(10, 12, 42), "Press <ENTER> or ALT W to erase");
    });
    r.io.type("\r");
    quit(r.io);
    logger::startLogger(r.io);
    EXPECT_EQ(plat::timeOfDay(r.io), "12:34:56");
    EXPECT_TRUE(r.io.tones.empty());  // sound off: silent throughout
}

TEST(ClockDialog, RefusalsBackspaceAndLeaving) {
    LoggerRig r;
    writeFreshFileSet(r.dir);
    r.io.press(kb::altS);
    r.io.press(kb::altT);
    r.io.type("240000\r");  // no hour 24: the error tone and a new attempt
    r.io.type("12");
    r.io.press(kb::backspace);  // the colon goes, so the text can no longer be a time
    r.io.type("34567\r");
    r.io.type("1");
    r.io.press(kb::backspace);
    r.io.type("0800");
    r.io.press(kb::altW);  // ALT W among the digits leaves the dialog
    r.io.press(kb::altT);
    r.io.type("075959");
    r.io.press(kb::altW);  // at the confirmation: start again
    r.io.type("080000\r");
    r.io.press(kb::altT);
    r.io.press(kb::esc);  // leaves the clock as it is
    quit(r.io);
    logger::startLogger(r.io);
    EXPECT_EQ(plat::timeOfDay(r.io), "08:00:00");
    EXPECT_EQ(tonesAt(r.io, 1000) - 1, 2);  // two refusals (the chime's first step is 1000 Hz too)
}

TEST(ClockDialog, TheFieldTakesItsOwnCharactersAgainAfterwards) {
    LoggerRig r;
    writeFreshFileSet(r.dir, "40CW.BND");
    r.io.type("VE");
    r.io.press(kb::altT);
    r.io.press(kb::esc);
    r.io.type("VE3XYZ\r\r\r\r\r");
    quit(r.io);
    logger::startLogger(r.io);
    EXPECT_EQ(logfiles::readContact(r.dir.path(), "40CW.BND", 1).value.call, "VE3XYZ");
}

TEST(SignIn, TheDialogShowsTheLastLineOfOperatorDatWhileLoadingTookTheFirst) {
    LoggerRig r;
    writeFreshFileSet(r.dir, "40CW.BND");
    ASSERT_EQ(logfiles::appendSignIn(r.dir.path(), {"18:10:00", "VE3MID", "40CW.BND"}), FileError::none);
    ASSERT_EQ(logfiles::appendSignIn(r.dir.path(), {"19:45:10", "VA7LST", "20PH.BND"}), FileError::none);
    {
        plat::ScriptedPlatform io(r.dir.path());
        EXPECT_EQ(loadState(io)->lastSignedIn, "OPERATOR");
    }
    r.io.press(kb::altO);
    r.io.check([](plat::ScriptedPlatform& io) {
        const std::string shown = "VA7LST | 19:45:10";
        const std::string prompt = "   Enter YOUR CALL for log.";
        EXPECT_EQ(io.row(10, 2, 1 + int(shown.size() + prompt.size())), shown + prompt);
        EXPECT_EQ(coloursOf(io, 10, 2, 1 + int(shown.size())), sameColours(int(shown.size()), 0, 1));
        EXPECT_EQ(coloursOf(io, 10, 2 + int(shown.size()), 1 + int(shown.size() + prompt.size())),
                  sameColours(int(prompt.size()), 30, 1));
        EXPECT_EQ(io.cell(11, 23).ch, 16);  // the field marker where the call is typed
        EXPECT_EQ(io.cell(11, 23).fg, 31);
    });
    r.io.type("ve3new\r");
    quit(r.io);
    logger::startLogger(r.io);
    EXPECT_EQ(logfiles::readSignIns(r.dir.path()).value.back().operatorCall, "VE3NEW");
    EXPECT_EQ(logfiles::readPresentBand(r.dir.path()).value.operatorCall, "VE3NEW");
}

TEST(ClockDialog, TemplateAndPromptSitOnTheirCells) {
    LoggerRig r;
    writeFreshFileSet(r.dir, "40CW.BND");
    writeLog(r.dir, "40CW.BND", {record("VE3AAA", "599-ONT", "599", "17:00", 10)});
    r.io.press(kb::altT);
    r.io.idle();
    r.io.check([](plat::ScriptedPlatform& io) {
        EXPECT_EQ(io.row(10, 12, 30), "  Zulu     HH:MM:SS");
        EXPECT_EQ(coloursOf(io, 10, 12, 17), sameColours(6, 0, 1));
        EXPECT_EQ(coloursOf(io, 10, 23, 30), sameColours(8, 0, 1));
        EXPECT_EQ(io.row(11, 12, 49), "18:00:0000:00:00 <<Enter correct time.");
        EXPECT_EQ(coloursOf(io, 11, 12, 19), sameColours(8, 15, 1));
        EXPECT_EQ(coloursOf(io, 11, 20, 27), sameColours(8, 31, 1));
        EXPECT_EQ(coloursOf(io, 11, 28, 49), sameColours(22, 0, 1));
    });
    r.io.type("0930");
    r.io.check([](plat::ScriptedPlatform& io) {
        EXPECT_EQ(io.row(11, 20, 27), "09:30:00");  // the typed digits over the template
    });
    r.io.type("15");
    r.io.check([](plat::ScriptedPlatform& io) {
        EXPECT_EQ(io.row(10, 12, 42), "Press <ENTER> or ALT W to erase");
        EXPECT_EQ(coloursOf(io, 10, 12, 42), sameColours(31, 15, 1));
    });
    r.io.type("\r");
    quit(r.io);
    logger::startLogger(r.io);
    EXPECT_TRUE(r.io.scriptDone());
    EXPECT_EQ(plat::timeOfDay(r.io), "09:30:15");
}

// The sign-in sets the operator and nothing else: the entry line's commands for logs, bands and
// modes mean nothing in its field.
TEST(SignIn, EntryLineCommandsMeanNothingInTheField) {
    LoggerRig r;
    writeFreshFileSet(r.dir, "40CW.BND");
    writeLog(r.dir, "40CW.BND", {record("VE3AAA", "599-ONT", "599", "17:00", 10)});
    const std::string records = r.dir.read("40CW.BND");
    r.io.press(kb::altS);  // sound on, so that the keys without meaning are heard
    r.io.press(kb::altO);
    for (kb::Key k : {kb::pgUp, kb::pgDn, kb::home, kb::altK, kb::altL, kb::f8}) r.io.press(k);
    r.io.type("ve7op\r");
    quit(r.io);
    ASSERT_EQ(logger::startLogger(r.io).code, 0);
    const logfiles::PresentBandState pb = logfiles::readPresentBand(r.dir.path()).value;
    EXPECT_EQ(pb.operatorCall, "VE7OP");
    EXPECT_EQ(pb.currentFile, "40CW.BND");
    EXPECT_EQ(r.dir.read("40CW.BND"), records);
    EXPECT_EQ(std::count(r.io.tones.begin(), r.io.tones.end(), plat::ToneRecord{400, 3}), 6);  // six keys without meaning
}
