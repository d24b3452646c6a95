// The current band and mode: loading, band stepping, the mode switch and their printer notes.
#include <gtest/gtest.h>

#include "logger/bandmode.h"
#include "logger/startup.h"
#include "tests/logger/harness.h"

using namespace testing_support;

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

// The band title changes with the band: the terminal shows the new one on its first update after
// the key, not the old one until the entry line's next pass. A log beyond the titled places
// leaves no old title behind.
TEST(BandMode, TheTitleChangesWithTheKey) {
    struct Case {
        kb::Key key;
        std::string title;
    } cases[] = {
        {kb::pgUp, "    4 0    C W   "}, {kb::pgDn, "    7 5    C W   "}, {kb::home, "    4 0    C W   "},
        {kb::end, "    4 0    C W   "},
    };
    for (const Case& c : cases) {
        LoggerRig r;
        writeFreshFileSet(r.dir, "40PH.BND");
        r.io.press(c.key);
        r.io.check([&](plat::ScriptedPlatform& io) { EXPECT_EQ(io.row(6, 35, 51), c.title); });
        r.io.press(kb::altQ);
        r.io.type("Y");
        ASSERT_EQ(logger::startLogger(r.io).code, 0);
    }
    LoggerRig r;
    writeFreshFileSet(r.dir, "40PH.BND");
    std::string list = r.dir.read("BandList.dat");
    r.dir.write("BandList.dat", list + "\"X1PH.BND\"\r\n");  // position 17, which has no title
    ASSERT_EQ(logfiles::writePointTally(r.dir.path(), "X1PH.PNT", logfiles::newPointTally()), FileError::none);
    auto pb = logfiles::readPresentBand(r.dir.path()).value;
    pb.currentFile = "2CW.BND";
    ASSERT_EQ(logfiles::writePresentBand(r.dir.path(), pb), FileError::none);
    r.io.press(kb::pgUp);
    r.io.check([](plat::ScriptedPlatform& io) { EXPECT_EQ(io.row(6, 35, 51), std::string(17, ' ')); });
    r.io.press(kb::altQ);
    r.io.type("Y");
    ASSERT_EQ(logger::startLogger(r.io).code, 0);
    EXPECT_EQ(logfiles::readPresentBand(r.dir.path()).value.currentFile, "X1PH.BND");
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

// The band change says so while it runs: the terminal is shown the notice before the new log
// is read, with no key in between.
TEST(BandMode, ChangingBandsIsShownWhileItRuns) {
    LoggerRig r;
    writeFreshFileSet(r.dir, "20PH.BND");
    auto st = loadState(r.io);
    std::vector<std::string> shown;
    r.io.onPresent = [&](const plat::ScriptedPlatform& io) {
        shown.push_back(io.row(10, 12, 46) + "|" + logfiles::readPresentBand(r.dir.path()).value.currentFile);
    };
    ASSERT_EQ(logger::stepBand(*st, +1), FileError::none);
    EXPECT_EQ(shown, std::vector<std::string>{"Changing bands....please standby...|20PH.BND"});
}
