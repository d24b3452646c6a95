// The palettes, the boxes and frame junctions, the named tones and the sound switch, cell by cell
// and tone by tone.
#include <gtest/gtest.h>

#include <vector>

#include "logger/screen.h"
#include "logger/startup.h"
#include "tests/logger/harness.h"

using namespace testing_support;
using plat::ToneRecord;

namespace {

// Ends a scripted run. It has to be queued last, since keys and checks are taken in the order they
// were added.
void quit(plat::ScriptedPlatform& io) {
    io.press(kb::altQ);
    io.type("Y");
}

// Expected tones from one frequency to another, both included when step divides the distance. The
// duration is the frequency over divisor, so 999 over 10000 lasts 0.0999 and each tone differs in
// length from the one before it.
std::vector<ToneRecord> sweep(int from, int to, int step, double divisor) {
    std::vector<ToneRecord> out;
    // A negative step needs the opposite end test, or a falling sweep would stop before its first
    // tone. step must not be 0.
    for (int hz = from; step > 0 ? hz <= to : hz >= to; hz += step) out.push_back({double(hz), hz / divisor});
    return out;
}

// Flattens the parts in the order given, so the expected run can mix computed sweeps with tones
// written out by hand.
std::vector<ToneRecord> joined(std::vector<std::vector<ToneRecord>> parts) {
    std::vector<ToneRecord> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

}  // namespace

// Follows one palette through both kinds of change. The steps build on each other, since what a
// call sets depends on the background the call before it left behind.
TEST(Palette, ColourAndMonoCycles) {
    logger::ScreenPalette p;
    logger::applyColourPalette(p);
    EXPECT_EQ(p.background, 1);
    std::vector<int> seen;
    // The first call on a fresh palette gave 1; each further call moves one place on. The fifth
    // comes back to 1, which shows that the cycle has five backgrounds.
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
    // The third switch returns to the first mono form, so there are just two of them.
    logger::toggleMonoPalette(p);
    EXPECT_EQ(p.background, 0);
    // Coming from mono, the call starts again at 1 and does not move on to 8 as it would from a
    // colour background of 1.
    logger::applyColourPalette(p);  // colour again, on blue, never grey
    EXPECT_EQ(p.background, 1);
    EXPECT_EQ(p.lightGreen, 10);
}

TEST(ScreenTones, EachNamedToneHasItsFrequenciesAndDurationsAndFallsSilentWithTheSound) {
    LoggerRig r;
    logger::LoggerState st(r.io);
    // Set by hand, as no logger run is there to switch the sound on.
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
    // The order of this list is the order of the calls above; a tone function that plays several
    // tones has them side by side. The last entry, 300 for 6, is the VE1 refusal, the one tone
    // expected again with the sound off.
    EXPECT_EQ(r.io.tones, joined({sweep(999, 2599, 100, 10000), sweep(2599, 999, -100, 10000),
                                  sweep(1000, 1500, 100, 1000),
                                  {{600, 3}, {350, 5}, {2700, 5}, {2500, 5}, {1000, 4}, {3000, 1}, {300, 0.1},
                                   {400, 3}, {300, 6}}}));
    // The bell is counted apart from the tones, and none of the functions called so far may ring
    // it.
    EXPECT_EQ(r.io.bells, 0);

    // Sound off: every muted tone is silent; the VE1 refusal and the bell sound all the same.
    r.io.tones.clear();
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
    // Brackets around the vector are needed because the macro would take the comma in {300, 6} for
    // the end of its argument.
    EXPECT_EQ(r.io.tones, (std::vector<ToneRecord>{{300, 6}}));
    EXPECT_EQ(r.io.bells, 1);
}

TEST(ScreenBoxes, BoxesAndFrameJunctionsSitOnTheirCells) {
    LoggerRig r;
    logger::LoggerState st(r.io);
    logger::applyColourPalette(st.palette);
    text::Screen& s = r.io.screen;
    logger::setColour(st, 0);
    text::clear(s);

    // Top 3, left 5, width 4, height 2: rows 3 to 5, columns 5 to 9, in BrightWhite.
    logger::drawBox(st, logger::BoxParams{3, 5, 4, 2});
    EXPECT_EQ(r.io.row(3, 4, 10), " \xDA\xC4\xC4\xC4\xBF ");
    EXPECT_EQ(r.io.row(4, 4, 10), " \xB3   \xB3 ");
    EXPECT_EQ(r.io.row(5, 4, 10), " \xC0\xC4\xC4\xC4\xD9 ");
    EXPECT_EQ(r.io.row(6, 4, 10), "       ");
    EXPECT_EQ(coloursOf(r.io, 5, 5, 9), sameColours(5, 15, 1));

    // A bottom line that would fall on row 26 is left out; the sides run down to row 25.
    logger::drawBox(st, logger::BoxParams{20, 30, 10, 6});
    EXPECT_EQ(r.io.row(20, 30, 40), "\xDA\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF");
    EXPECT_EQ(r.io.row(25, 30, 40), "\xB3         \xB3");

    // clearBoxInterior blanks rows top+1 .. top+height-1 from the column it is given.
    text::put(s, 4, 6, 14, "abc");
    logger::clearBoxInterior(st, logger::BoxParams{3, 6, 3, 2});
    EXPECT_EQ(r.io.row(3, 5, 9), "\xDA\xC4\xC4\xC4\xBF");
    EXPECT_EQ(r.io.row(4, 5, 9), "\xB3   \xB3");
    EXPECT_EQ(r.io.row(5, 5, 9), "\xC0\xC4\xC4\xC4\xD9");

    // The main frame's junctions, and the lower right box blanked inside rows 16 to 24.
    logger::setColour(st, 0);
    text::clear(s);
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
        EXPECT_EQ(r.io.cell(row, 32).ch, ' ') << row;
    }
    EXPECT_EQ(r.io.cell(16, 54).ch, ' ');
    EXPECT_EQ(r.io.cell(24, 78).ch, ' ');
    EXPECT_EQ(r.io.cell(25, 54).ch, 'Z');
    // The lower right box is left clear for the call-sign help.
    for (int row = 16; row <= 24; ++row) EXPECT_EQ(r.io.row(row, 54, 78), std::string(25, ' ')) << row;
}

TEST(SoundKey, AltSChimesOnceTurningTheSoundOnAndIsSilentTurningItOff) {
    LoggerRig r;
    writeFreshFileSet(r.dir, "40CW.BND");
    r.io.press(kb::altS);
    r.io.check([](plat::ScriptedPlatform& io) {
        EXPECT_EQ(io.row(11, 40, 48), "Sound ON ");
        // Equal to the chime alone, so starting the logger made no sound before the key.
        EXPECT_EQ(io.tones, sweep(1000, 1500, 100, 1000));
    });
    r.io.press(kb::altS);
    r.io.check([](plat::ScriptedPlatform& io) {
        EXPECT_EQ(io.row(11, 40, 48), "Sound OFF");
        // Still the six tones from 1000 to 1500; the second press adds nothing to the record.
        EXPECT_EQ(io.tones.size(), 6u);
    });
    quit(r.io);
    EXPECT_EQ(logger::startLogger(r.io).code, 0);
    // Shows that the run went through every queued key and check, and did not leave before the
    // second ALT S was looked at.
    EXPECT_TRUE(r.io.scriptDone());
}
