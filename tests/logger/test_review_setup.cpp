// The shared screen pieces and the start-up dialogs, cell by cell: the named tones, the box and
// the frame junctions, the sound switch, the sign-in dialog and the clock dialog's template.
#include <gtest/gtest.h>

#include <vector>

#include "logger/screen.h"
#include "logger/startup.h"
#include "tests/logger/harness.h"

using namespace testing_support;
using plat::ToneRecord;

namespace {

// Queues the keys that end a run: ALT Q, then the Y that confirms it. The script plays in order,
// so a test calls this after its last key and check and before startLogger.
void quit(plat::ScriptedPlatform& io) {
    io.press(kb::altQ);
    io.type("Y");
}

// Builds the tones a sweep should leave in the record, each lasting its own frequency over
// divisor: sweep(1000, 1500, 100, 1000) gives six, from 1000 for 1.0 to 1500 for 1.5. divisor is a
// double because 999 / 10000 in whole numbers would be 0.
std::vector<ToneRecord> sweep(int from, int to, int step, double divisor) {
    std::vector<ToneRecord> out;
    // The sign of step picks the end test, so a falling sweep runs too: 2599 down to 999 by -100
    // takes in both ends, 17 tones. A step of 0 would never move hz, so callers must not pass it.
    for (int hz = from; step > 0 ? hz <= to : hz >= to; hz += step) out.push_back({double(hz), hz / divisor});
    return out;
}

// Puts the parts end to end, so that one comparison covers the whole recorded run and a stray,
// missing or misplaced tone fails it.
std::vector<ToneRecord> joined(std::vector<std::vector<ToneRecord>> parts) {
    std::vector<ToneRecord> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The colours of columns from..to of a row, as "fg/bg" per cell.
std::vector<std::pair<int, int>> coloursOf(const plat::ScriptedPlatform& io, int row, int from, int to) {
    std::vector<std::pair<int, int>> out;
    // Both end columns are read, giving to - from + 1 pairs.
    for (int c = from; c <= to; ++c) out.emplace_back(io.cell(row, c).fg, io.cell(row, c).bg);
    return out;
}

// The expected side of a coloursOf check. n must equal the number of cells read, as vectors of
// different length are never equal: columns 28 to 49 need 22.
std::vector<std::pair<int, int>> same(int n, int fg, int bg) { return std::vector<std::pair<int, int>>(n, {fg, bg}); }

}  // namespace

TEST(ScreenTones, EachNamedToneHasItsFrequenciesAndDurationsAndFallsSilentWithTheSound) {
    LoggerRig r;
    // The state is built on the rig's platform, so what the tone functions play can be read back
    // from r.io without starting the logger.
    logger::LoggerState st(r.io);
    st.soundFlag = 1;
    logger::risingSweep(st, 1);
    logger::fallingSweep(st);
    logger::soundOnChime(st);
    logger::twoToneAlert(st);
    logger::dupeTones(st);
    logger::errorTone(st);
    logger::entryClick(st);
    logger::fullFieldClick(st);
    logger::badKeyTone(st);
    logger::ve1RefusalTone(st);
    // The sweeps and the chime give 17, 17 and 6 tones; the nine single ones come from the seven
    // calls after them. The list follows the order of the calls above, so moving a call means
    // moving its tones.
    EXPECT_EQ(r.io.tones, joined({sweep(999, 2599, 100, 10000), sweep(2599, 999, -100, 10000),
                                  sweep(1000, 1500, 100, 1000),
                                  {{600, 3}, {350, 5}, {2700, 5}, {2500, 5}, {1000, 4}, {3000, 1}, {300, 0.1},
                                   {400, 3}, {300, 6}}}));
    EXPECT_EQ(r.io.bells, 0);

    // Sound off: every muted tone is silent; the VE1 refusal and the bell sound all the same.
    r.io.tones.clear();
    // Only the tones were cleared. The bell count carries over from the first half, where it was
    // checked to be 0, so the 1 expected at the end belongs to the bell call below.
    st.soundFlag = 0;
    logger::risingSweep(st, 0);
    logger::fallingSweep(st);
    logger::soundOnChime(st);
    logger::twoToneAlert(st);
    logger::dupeTones(st);
    logger::errorTone(st);
    logger::entryClick(st);
    logger::fullFieldClick(st);
    logger::badKeyTone(st);
    logger::ve1RefusalTone(st);
    logger::bell(st);
    // The extra round brackets keep the macro from splitting its argument at the comma inside the
    // braces.
    EXPECT_EQ(r.io.tones, (std::vector<ToneRecord>{{300, 6}}));
    EXPECT_EQ(r.io.bells, 1);
}

TEST(ScreenBoxes, BoxesAndFrameJunctionsSitOnTheirCells) {
    LoggerRig r;
    logger::LoggerState st(r.io);
    // The palette comes before any drawing, because the colour checks below expect its first
    // background, 1.
    logger::applyColourPalette(st.palette);
    text::Screen& s = r.io.screen;
    logger::setColour(st, 0);
    text::clear(s);

    // Top 3, left 5, width 4, height 2: rows 3 to 5, columns 5 to 9, in BrightWhite.
    logger::drawBox(st, logger::BoxParams{3, 5, 4, 2});
    // Reads one column beyond each side, so a box drawn too wide or shifted shows up. Width counts
    // from the left edge to the right one: 5 + 4 puts the right side in column 9.
    EXPECT_EQ(r.io.row(3, 4, 10), " \xDA\xC4\xC4\xC4\xBF ");
    EXPECT_EQ(r.io.row(4, 4, 10), " \xB3   \xB3 ");
    EXPECT_EQ(r.io.row(5, 4, 10), " \xC0\xC4\xC4\xC4\xD9 ");
    EXPECT_EQ(r.io.row(6, 4, 10), "       ");
    EXPECT_EQ(coloursOf(r.io, 5, 5, 9), same(5, 15, 1));

    // A bottom line that would fall on row 26 is left out; the sides run down to row 25.
    logger::drawBox(st, logger::BoxParams{20, 30, 10, 6});
    EXPECT_EQ(r.io.row(20, 30, 40), "\xDA\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF");
    EXPECT_EQ(r.io.row(25, 30, 40), "\xB3         \xB3");

    // clearBoxInterior blanks rows top+1 .. top+height-1 from the column it is given.
    text::put(s, 4, 6, 14, "abc");
    // The column given is 6, just inside the left side at 5, and the width is one less than the
    // box's. Only row 4 lies between the edges, so "abc" goes while both sides stay.
    logger::clearBoxInterior(st, logger::BoxParams{3, 6, 3, 2});
    EXPECT_EQ(r.io.row(3, 5, 9), "\xDA\xC4\xC4\xC4\xBF");
    EXPECT_EQ(r.io.row(4, 5, 9), "\xB3   \xB3");
    EXPECT_EQ(r.io.row(5, 5, 9), "\xC0\xC4\xC4\xC4\xD9");

    // The main frame's junctions, and the credit panel blanked inside rows 16 to 24.
    logger::setColour(st, 0);
    text::clear(s);
    // X and Y mark two opposite corners of the area to be blanked; Z sits one row below it and has
    // to survive.
    text::put(s, 16, 54, 14, "X");
    text::put(s, 24, 78, 14, "Y");
    text::put(s, 25, 54, 14, "Z");
    logger::drawFrameJunctions(st);
    struct Junction {
        int row, col, ch;
    } junctions[] = {{15, 53, 197}, {15, 79, 180}, {15, 1, 195}, {9, 1, 195},  {9, 33, 193}, {9, 53, 180},
                     {1, 33, 194},  {1, 53, 194},  {5, 33, 195}, {5, 53, 180}, {7, 33, 195}, {7, 53, 180}};
    for (const Junction& j : junctions) {
        EXPECT_EQ(r.io.cell(j.row, j.col).ch, j.ch) << j.row << "," << j.col;
        EXPECT_EQ(r.io.cell(j.row, j.col).fg, 15) << j.row << "," << j.col;
        EXPECT_EQ(r.io.cell(j.row, j.col).bg, 1) << j.row << "," << j.col;
    }
    for (int row : {1, 5, 7}) {
        EXPECT_EQ(r.io.row(row, 34, 52), std::string(19, '\xC4')) << row;
        // Column 32 is still blank, so the lines start at the junction in column 33 and do not run
        // past it to the left.
        EXPECT_EQ(r.io.cell(row, 32).ch, ' ') << row;
    }
    EXPECT_EQ(r.io.cell(16, 54).ch, ' ');
    EXPECT_EQ(r.io.cell(24, 78).ch, ' ');
    EXPECT_EQ(r.io.cell(25, 54).ch, 'Z');
    for (int row : {18, 19, 20}) {
        // Looks for the first column of the panel that holds text. On an empty row the search
        // stops at 79, which matches none of the expected columns.
        int first = 54;
        while (first <= 78 && r.io.cell(row, first).ch == ' ') ++first;
        EXPECT_EQ(first, row == 18 ? 58 : row == 19 ? 56 : 57) << row;
        EXPECT_EQ(r.io.cell(row, first).fg, 15) << row;
    }
}

TEST(SoundKey, AltSChimesOnceTurningTheSoundOnAndIsSilentTurningItOff) {
    LoggerRig r;
    writeFreshFileSet(r.dir, "40CW.BND");
    r.io.press(kb::altS);
    r.io.check([](plat::ScriptedPlatform& io) {
        EXPECT_EQ(io.row(11, 40, 48), "Sound ON ");
        // The whole record is compared, so this also shows that nothing sounded between the start
        // and the first ALT S.
        EXPECT_EQ(io.tones, sweep(1000, 1500, 100, 1000));
    });
    r.io.press(kb::altS);
    r.io.check([](plat::ScriptedPlatform& io) {
        EXPECT_EQ(io.row(11, 40, 48), "Sound OFF");
        // The record is not cleared between the checks: the six tones are still those of the
        // chime, and switching off added none.
        EXPECT_EQ(io.tones.size(), 6u);
    });
    quit(r.io);
    EXPECT_EQ(logger::startLogger(r.io).code, 0);
    // The checks are part of the script. Without this line a run that ended early could pass with
    // some of them never made.
    EXPECT_TRUE(r.io.scriptDone());
}

TEST(SignIn, TheDialogShowsTheLastLineOfOperatorDatWhileLoadingTookTheFirst) {
    LoggerRig r;
    writeFreshFileSet(r.dir, "40CW.BND");
    ASSERT_EQ(logfiles::appendSignIn(r.dir.path(), {"18:10:00", "VE3MID", "40CW.BND"}), FileError::none);
    ASSERT_EQ(logfiles::appendSignIn(r.dir.path(), {"19:45:10", "VA7LST", "20PH.BND"}), FileError::none);
    {
        // A second platform on the same directory does the loading, so the script of r.io is left
        // for the dialog.
        plat::ScriptedPlatform io(r.dir.path());
        EXPECT_EQ(loadState(io)->lastSignedIn, "OPERATOR");
    }
    r.io.press(kb::altO);
    r.io.check([](plat::ScriptedPlatform& io) {
        const std::string shown = "VA7LST | 19:45:10";
        const std::string prompt = "   Enter YOUR CALL for log.";
        // A text starting in column 2 ends in column 1 + its length: the 17 characters of the
        // sign-in fill 2 to 18 and the 27 of the prompt 19 to 45.
        EXPECT_EQ(io.row(10, 2, 1 + int(shown.size() + prompt.size())), shown + prompt);
        EXPECT_EQ(coloursOf(io, 10, 2, 1 + int(shown.size())), same(int(shown.size()), 0, 1));
        EXPECT_EQ(coloursOf(io, 10, 2 + int(shown.size()), 1 + int(shown.size() + prompt.size())),
                  same(int(prompt.size()), 30, 1));
        EXPECT_EQ(io.cell(11, 23).ch, 16);  // the field marker where the call is typed
        EXPECT_EQ(io.cell(11, 23).fg, 31);
    });
    r.io.type("ve3new\r");
    quit(r.io);
    logger::startLogger(r.io);
    // The call was typed in small letters and is kept in capitals, both as a new last sign-in and
    // as the current operator.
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
        EXPECT_EQ(coloursOf(io, 10, 12, 17), same(6, 0, 1));
        EXPECT_EQ(coloursOf(io, 10, 23, 30), same(8, 0, 1));
        EXPECT_EQ(io.row(11, 11, 49), "18:00:00 00:00:00 <<Enter correct time.");
        EXPECT_EQ(coloursOf(io, 11, 11, 18), same(8, 15, 1));
        EXPECT_EQ(coloursOf(io, 11, 20, 27), same(8, 31, 1));
        // These 22 cells are the blank after the template and the 21 characters of the prompt.
        EXPECT_EQ(coloursOf(io, 11, 28, 49), same(22, 0, 1));
    });
    // Only digits are typed; they step over the colons of the template, and the places not yet
    // reached keep their zeros.
    r.io.type("0930");
    r.io.check([](plat::ScriptedPlatform& io) {
        EXPECT_EQ(io.row(11, 20, 27), "09:30:00");  // the typed digits over the template
    });
    r.io.type("15");
    r.io.check([](plat::ScriptedPlatform& io) {
        // The sixth digit fills the field, and this prompt then takes the place of the Zulu
        // heading on row 10.
        EXPECT_EQ(io.row(10, 12, 42), "Press <ENTER> or ALT W to erase");
        EXPECT_EQ(coloursOf(io, 10, 12, 42), same(31, 15, 1));
    });
    r.io.type("\r");
    quit(r.io);
    logger::startLogger(r.io);
    EXPECT_TRUE(r.io.scriptDone());
    // Read from the platform after the logger has returned, so the entered time was really set on
    // the clock and not just shown.
    EXPECT_EQ(plat::timeOfDay(r.io), "09:30:15");
}
