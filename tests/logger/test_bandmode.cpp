// The current band and mode: loading, band stepping, the mode switch and their printer notes.
#include <gtest/gtest.h>

#include "logger/bandmode.h"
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
