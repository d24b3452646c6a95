// Start-up, file-set creation, resuming, band and mode stepping, sign-in and the clock dialog.
#include <gtest/gtest.h>

#include "logger/bandmode.h"
#include "logger/screen.h"
#include "logger/startup.h"
#include "tests/logger/harness.h"

using namespace testing_support;

namespace {

const std::string newPointFile = "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,\"1\",\"2\",\"3\"\r\n";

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

TEST(Startup, FirstStartCreatesTheFileSetAndAsksForTheOperator) {
    LoggerRig r;
    r.io.setClock(2026, 7, 1, 18, 0, 30);  // clear of the half-hour CW reminder on phone
    r.io.type("NN");  // past the title screen and the title page
    r.io.check([](plat::ScriptedPlatform& io) {
        EXPECT_NE(io.row(10).find("Enter YOUR CALL for log."), std::string::npos) << io.row(10);
    });
    r.io.type("VE3ABC\r");
    quit(r.io);
    logger::ExitStatus status = logger::startLogger(r.io);
    EXPECT_EQ(status.code, 0);

    std::string expectedList;
    for (std::string_view base : logfiles::standardBases) {
        EXPECT_EQ(r.dir.read(std::string(base) + ".PNT"), newPointFile) << base;
        expectedList += "\"" + std::string(base) + ".BND\"\r\n";
    }
    EXPECT_EQ(r.dir.read("BandList.dat"), expectedList);
    EXPECT_EQ(r.dir.read("Presband.dat"), "\"40PH.BND\",\"VE3ABC\",1\r\n2,10,10\r\n0,0,0,0,0\r\n\"\",\"\",\"\",\"\",\"\"\r\n");
    EXPECT_EQ(r.dir.read("Operator.dat"),
              "\"18:00:30\",\"OPERATOR\",\"FIRST-OP\"\r\n\"18:00:30\",\"VE3ABC\",\"40PH.BND\"\r\n");
    EXPECT_TRUE(r.dir.has("Bonus.Dat"));
    EXPECT_EQ(r.dir.read("Bonus.Dat"), "");
    EXPECT_TRUE(r.dir.has("40PH.BND"));  // loading opened it
    EXPECT_EQ(r.dir.size("40PH.BND"), 0u);
    EXPECT_FALSE(r.dir.has("40CW.BND"));
}

TEST(Startup, SecondStartAsksNothingAndResumesWhereItWas) {
    LoggerRig first;
    first.io.setClock(2026, 7, 1, 18, 0, 30);
    first.io.type("NNVE3ABC\r");
    first.io.press(kb::pgUp, 2);  // 40PH -> 40CW -> 20PH
    quit(first.io);
    logger::startLogger(first.io);

    plat::ScriptedPlatform again(first.dir.path());
    again.setClock(2026, 7, 1, 18, 0, 30);
    again.check([](plat::ScriptedPlatform& io) {
        EXPECT_EQ(io.row(10).find("Enter YOUR CALL"), std::string::npos);
        EXPECT_EQ(io.row(10, 12, 38), "> 20PH Contact Data Entry <");
    });
    quit(again);
    EXPECT_EQ(logger::startLogger(again).code, 0);
    EXPECT_EQ(logfiles::readPresentBand(first.dir.path()).value.currentFile, "20PH.BND");
    EXPECT_EQ(logfiles::readPresentBand(first.dir.path()).value.operatorCall, "VE3ABC");
}

TEST(BandMode, StepsWrapAndTheModeSwitchPairsTheBand) {
    struct Case {
        const char* from;
        int direction;  // +1 PgUp, -1 PgDn, 0 HOME
        const char* to;
    } cases[] = {
        {"40PH.BND", +1, "40CW.BND"}, {"40CW.BND", -1, "40PH.BND"}, {"2CW.BND", +1, "160PH.BND"},
        {"160PH.BND", -1, "2CW.BND"}, {"80PH.BND", 0, "80CW.BND"},  {"80CW.BND", 0, "80PH.BND"},
        {"160CW.BND", 0, "160PH.BND"},
    };
    for (const Case& c : cases) {
        LoggerRig r;
        writeFreshFileSet(r.dir, c.from);
        auto st = loadState(r.io);
        if (c.direction == 0) {
            ASSERT_EQ(logger::switchMode(*st), FileError::none);
        } else {
            ASSERT_EQ(logger::stepBand(*st, c.direction), FileError::none);
            ASSERT_EQ(logger::loadBandMode(*st), FileError::none);
        }
        EXPECT_EQ(st->currentFile, c.to) << c.from;
        EXPECT_EQ(logfiles::readPresentBand(r.dir.path()).value.currentFile, c.to) << c.from;
    }
}

TEST(BandMode, EightyMetresIsTitledSeventyFive) {
    LoggerRig r;
    writeFreshFileSet(r.dir, "80CW.BND");
    auto st = loadState(r.io);
    EXPECT_EQ(st->bandPosition, 4);
    EXPECT_EQ(logger::BandTitles[st->bandPosition], "    7 5    C W   ");
}

TEST(BandMode, PrinterNoteOnlyWhenThePrinterIsOn) {
    LoggerRig r;
    writeFreshFileSet(r.dir, "20PH.BND");
    auto st = loadState(r.io);
    logger::stepBand(*st, +1);
    EXPECT_EQ(r.io.printed, "");
    st->printerFlag = 1;
    logger::stepBand(*st, +1);
    EXPECT_EQ(r.io.printed, "\r\nBand Changed to 15PH at 18:00:00 by VE3OP\r\n\r\n");
    EXPECT_EQ(st->printedLines, 3);
}

TEST(Palette, ColourAndMonoCycles) {
    logger::ScreenPalette p;
    logger::applyColourPalette(p);
    EXPECT_EQ(p.background, 1);
    std::vector<int> seen;
    for (int i = 0; i < 5; ++i) {
        logger::applyColourPalette(p);
        seen.push_back(p.background);
    }
    EXPECT_EQ(seen, (std::vector<int>{8, 5, 6, 4, 1}));
    logger::toggleMonoPalette(p);
    EXPECT_EQ(p.background, 0);  // A: white on black
    EXPECT_EQ(p.cyan, 7);
    logger::toggleMonoPalette(p);
    EXPECT_EQ(p.background, 15);  // B: black on white
    EXPECT_EQ(p.blinkYellow, 16);
    logger::toggleMonoPalette(p);
    EXPECT_EQ(p.background, 0);
    logger::applyColourPalette(p);  // colour again, on blue, never grey
    EXPECT_EQ(p.background, 1);
    EXPECT_EQ(p.lightGreen, 10);
}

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

TEST(Startup, LoadingFailuresEndWithTheErrorCode) {
    struct Case {
        const char* name;
        const char* file;
        const char* content;  // nullptr: delete the file
        const char* message;
    } cases[] = {
        {"missing BandList", "BandList.dat", nullptr, "Error 53"},
        {"missing point file", "40PH.PNT", nullptr, "Error 53"},
        {"short Presband", "Presband.dat", "\"40PH.BND\"\r\n", "Error 62"},
        {"short point file", "40PH.PNT", "1,2,3\r\n", "Error 62"},
        {"words for numbers", "40PH.PNT", "a,b,c,d,e,f,g,h,i,j,k,l,m,n,o,p,q,r,s,t,\"\",\"\",\"\"\r\n", "Error 13"},
        {"a path in Presband", "Presband.dat", "\"../40PH.BND\",\"\",1\r\n2,10,10\r\n0,0,0,0,0\r\n\"\",\"\",\"\",\"\",\"\"\r\n",
         "Error 52"},
        {"a path in BandList", "BandList.dat", "\"40PH.BND\"\r\n\"/etc/passwd\"\r\n", "Error 52"},
        {"empty BandList", "BandList.dat", "", "Error 62"},
    };
    for (const Case& c : cases) {
        LoggerRig r;
        writeFreshFileSet(r.dir);
        if (c.content)
            r.dir.write(c.file, c.content);
        else
            std::remove(r.dir.file(c.file).c_str());
        logger::ExitStatus status = logger::startLogger(r.io);
        EXPECT_NE(status.code, 0) << c.name;
        EXPECT_EQ(status.message, c.message) << c.name;
        EXPECT_EQ(r.io.row(1, 1, 8), c.message) << c.name;
    }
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
