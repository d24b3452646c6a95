// The hot-key help, the report help and the title screen with its news file.
#include <gtest/gtest.h>

#include "logger/displays.h"
#include "logger/help.h"
#include "logger/screen.h"
#include "logger/startup.h"
#include "tests/logger/harness.h"

using namespace testing_support;

namespace {

std::string rep(int n, char c = ' ') { return std::string(n, c); }

// The help panel's inside, columns 55 to 78.
std::string panel(const plat::ScriptedPlatform& io, int row) { return screenRow(io, row, 55, 78); }

void writeContacts(const TempDir& dir, const std::string& file, int n) {
    std::vector<logfiles::ContactRecord> rs;
    for (int i = 1; i <= n; ++i) rs.push_back(record("VE3A" + std::string(1, char('A' + i)), "599-ONT", "599", "18:00", 10));
    writeLog(dir, file, rs);
}

// The region the help panel covers, rows 1 to 25, columns 53 to 80, as the operator sees
// it: a blank's foreground does not show.
std::vector<text::Cell> rightColumn(const text::Screen& s) {
    std::vector<text::Cell> out;
    for (int r = 1; r <= 25; ++r)
        for (int c = 53; c <= 80; ++c) {
            text::Cell cell = s.at(r, c);
            if (cell.ch == ' ' || cell.ch == 255) cell.fg = 0;
            out.push_back(cell);
        }
    return out;
}

}  // namespace

// F1 from the call-sign field of the running program: live values, the running clocks, and
// the main screen as it was once a key closes the panel.
TEST(HotKeyHelp, FewContactsShowsThePromptNote) {
    LoggerRig rig;
    rig.io.setClock(2026, 7, 1, 18, 12, 34);
    writeFreshFileSet(rig.dir, "20PH.BND", "VE3OP");
    writeContacts(rig.dir, "20PH.BND", 3);
    std::vector<text::Cell> before;
    rig.io.idle(2);
    rig.io.check([&](plat::ScriptedPlatform& io) { before = rightColumn(io.screen); });
    rig.io.press(kb::f1);
    rig.io.idle(1);
    rig.io.advance(5);
    rig.io.check([](plat::ScriptedPlatform& io) {
        const std::string blank = rep(24);
        const std::string expected[] = {
            "HOME   Chk 4 CW<>PH dupe", "PG UP  Move UP a band   ", "PG DN  Move DOWN a band ",
            "--+F8  WildCard Search  ", "ALT C  Toggle Background", "ALT M  MONO Palette     ",
            "ALT W  Wipe Field       ", "CTR W  Wipe Line        ", "ALT T  Set 18:12:39     ",
            "ALT I  HF interfaces    ", "ALT L  List 20PH LOG    ", "ALT S  Sound.. Now OFF  ",
            "ALT Q  Exit to the shell", "ALT K  Kills VE3AD      ", "ALT O  Chief OP VE3OP   ",
            "ALT P  Printer. Now OFF ", "F2-F7  Voice messages   ", "ESC    Stop the message ",
            " Most prompts disappear ", "   after 10 contacts.   ", "ALT V  Record a message ", "F1     Page 2: more keys",
            ">Press any key to exit< "};
        for (int row = 2; row <= 24; ++row) EXPECT_EQ(panel(io, row), expected[row - 2]) << "row " << row;
        EXPECT_EQ(io.row(11, 12, 19), "18:12:39");  // the entry line's clock runs too
        EXPECT_EQ(io.cell(10, 66).fg, 14);
        EXPECT_EQ(io.cell(11, 55).fg, 9);
        EXPECT_EQ(io.cell(12, 67).fg, 14);
        EXPECT_EQ(io.cell(7, 55).fg, 0);
        EXPECT_EQ(io.cell(7, 55).bg, 15);
        EXPECT_EQ(io.cell(24, 55).fg, 30);
        EXPECT_EQ(io.cell(20, 56).fg, 14);
        EXPECT_EQ(io.row(25, 53, 53), "\xc0");
    });
    rig.io.type("q");
    rig.io.idle(2);
    rig.io.check([&](plat::ScriptedPlatform& io) {
        EXPECT_TRUE(rightColumn(io.screen) == before) << "the right column is not restored";
        EXPECT_EQ(io.row(11, 20, 20), "\x10");  // back in the empty call-sign field
    });
    logger::startLogger(rig.io);
}

// F1 again: the second page, with the entry style in force and the call files, then any key
// closes the panel.
TEST(HotKeyHelp, SecondPageHasTheKeysPerContactAndTheCallHelp) {
    LoggerRig rig;
    writeFreshFileSet(rig.dir, "40CW.BND", "VE3OP");
    rig.dir.write("MASTER.SCP", "VE3ABC\nW1AW\n");
    rig.io.press(kb::altR);
    rig.io.press(kb::f1);
    rig.io.press(kb::f1);
    rig.io.check([](plat::ScriptedPlatform& io) {
        const std::string blank = rep(24);
        const std::string expected[] = {
            "    KEYS PER CONTACT    ", "Flow.. CLASSIC          ", "ENTER  Twice a report:  ",
            "       fill in, accept  ", "TAB    Other report     ", "ALT R  Run/S&P.. Now RUN",
            "ENTER sends.. ON        ", " Run: empty F2 (CQ),    ", "  call F3, save F4      ",
            " S&P: call F6, save F3  ", blank,                      "     CALL-SIGN HELP     ",
            "From 3 chars: the calls ", " that hold them, logs'  ", " first, then MASTER.SCP ",
            "?      Any one char     ", "CALL*  A dupe here      ", "VE3ABC One char away    ",
            blank,                      "MASTER.SCP 2 calls      ", "No history.csv          ",
            blank,                      ">Press any key to exit< "};
        for (int row = 2; row <= 24; ++row) EXPECT_EQ(panel(io, row), expected[row - 2]) << "row " << row;
        EXPECT_EQ(io.cell(19, 60).bg, 15);  // the marked character, in reverse
    });
    rig.io.type("x");
    rig.io.idle(1);
    rig.io.check([](plat::ScriptedPlatform& io) {
        EXPECT_EQ(panel(io, 2), "VO1/2 Nfld/Labrador     ");
        EXPECT_EQ(panel(io, 17), "MASTER.SCP 2 calls      ");
        EXPECT_EQ(io.row(11, 20, 20), "\x10");
    });
    logger::startLogger(rig.io);
}

TEST(HotKeyHelp, TenContactsAndARadioChangeTheLines) {
    LoggerRig rig;
    writeFreshFileSet(rig.dir, "40CW.BND", "VA3OP");
    writeContacts(rig.dir, "40CW.BND", 6);
    writeContacts(rig.dir, "20CW.BND", 4);
    auto st = loadState(rig.io);
    st->presband.radioModel = 3;
    st->presband.comPort = 2;
    st->soundFlag = 1;
    st->timeEntryFlag = 1;  // row 11 holds a typed contact time, not the clock
    text::put(rig.io.screen, 11, 11, 15, "17:45");
    rig.io.idle(1);
    rig.io.check([](plat::ScriptedPlatform& io) {
        EXPECT_EQ(panel(io, 11), "ALT I  FT-1000 on COM 2 ");
        EXPECT_EQ(io.cell(11, 62).fg, 14);
        EXPECT_EQ(panel(io, 13), "ALT S  Sound.. Now ON   ");
        EXPECT_EQ(panel(io, 16), "ALT O  Chief OP VA3OP   ");
        EXPECT_EQ(panel(io, 20), rep(24));
        EXPECT_EQ(panel(io, 21), rep(24));
        EXPECT_EQ(io.row(11, 11, 18), "17:45   ");
    });
    rig.io.type(" ");
    EXPECT_EQ(logger::showHotKeyHelp(*st), logger::Flow::done);
    ASSERT_FALSE(rig.io.tones.empty());
    EXPECT_EQ(rig.io.tones.front().hz, 999);  // opened with the rising sweep
    EXPECT_EQ(rig.io.tones.back().hz, 999);   // and closed with the falling one
}

// The ALT C line names what the key does from the palette in force.
TEST(HotKeyHelp, ColourLinesFollowTheBackground) {
    struct Case {
        int background;  // set through the palette operations
        std::string line6;
        int line6Fg, line6Bg, line7Fg, line7Bg;
    };
    const Case cases[] = {
        {1, "ALT C  Toggle Background", 7, 1, 0, 15},
        {0, "ALT C  COLOR Palette    ", 14, 1, 7, 0},
        {15, "ALT C  COLOR Palette    ", 14, 1, 8, 15},
        {8, "ALT C                   ", 7, 8, 7, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.background);
        LoggerRig rig;
        writeFreshFileSet(rig.dir);
        auto st = loadState(rig.io);
        if (c.background == 0) logger::toggleMonoPalette(st->palette);
        if (c.background == 15) logger::toggleMonoPalette(st->palette), logger::toggleMonoPalette(st->palette);
        if (c.background == 8) logger::applyColourPalette(st->palette);
        ASSERT_EQ(st->palette.background, c.background);
        rig.io.check([&](plat::ScriptedPlatform& io) {
            EXPECT_EQ(panel(io, 6), c.line6);
            EXPECT_EQ(io.cell(6, 62).fg, c.line6Fg);
            EXPECT_EQ(io.cell(6, 62).bg, c.line6Bg);
            EXPECT_EQ(io.cell(7, 55).fg, c.line7Fg);
            EXPECT_EQ(io.cell(7, 55).bg, c.line7Bg);
        });
        rig.io.type("x");
        EXPECT_EQ(logger::showHotKeyHelp(*st), logger::Flow::done);
    }
}

// Every screen that waits gives up when the program is stopping.
TEST(HelpScreens, EndWhenNoKeyWillCome) {
    using Screen = logger::Flow (*)(logger::LoggerState&);
    for (Screen screen : {&logger::showHotKeyHelp, &logger::showReportHelp, &logger::showTitleScreen,
                          &logger::pressAnyKey}) {
        LoggerRig rig;
        writeFreshFileSet(rig.dir);
        auto st = loadState(rig.io);
        EXPECT_EQ(screen(*st), logger::Flow::quit);
    }
}

TEST(ReportHelp, CoversTheGridAndGivesItBack) {
    LoggerRig rig;
    writeFreshFileSet(rig.dir, "20PH.BND");
    logfiles::PointTally t;
    t.points = 10;
    t.province[logfiles::NF] = 1;
    ASSERT_EQ(logfiles::writePointTally(rig.dir.path(), "20PH.PNT", t), FileError::none);
    auto st = loadState(rig.io);
    logger::refreshMainScreen(*st);
    logger::drawScorePanel(*st);
    logger::drawMultiplierGrid(*st);
    const std::string top = rig.io.row(14);
    rig.io.check([](plat::ScriptedPlatform& io) {
        EXPECT_EQ(io.screen.windowTop, 15);
        EXPECT_EQ(screenRow(io, 16, 25, 55), "Report/Section HELP information");
        EXPECT_EQ(io.cell(16, 25).fg, 0);
        EXPECT_EQ(screenRow(io, 19, 5, 76), "The Program will auto insert the provice on Canadian contacts as soon as");
        EXPECT_EQ(screenRow(io, 22, 5, 77), "VE1 contacts MUST have VALID maritime province.  NB, NS or PEI are valid.");
        EXPECT_EQ(screenRow(io, 24, 25, 53), "< Press any key to continue >");
        EXPECT_EQ(screenRow(io, 24, 79, 80), "\xd9 ");  // the help box ends on row 24; row 25 is clear
        EXPECT_EQ(screenRow(io, 25, 1, 80), rep(80));
    });
    rig.io.type("x");
    EXPECT_EQ(logger::showReportHelp(*st), logger::Flow::done);
    EXPECT_EQ(rig.io.screen.windowTop, 1);
    EXPECT_EQ(rig.io.screen.windowBottom, 25);
    EXPECT_EQ(rig.io.row(14), top);
    EXPECT_EQ(screenRow(rig.io, 16, 2, 6), "PH/CW");
    EXPECT_EQ(screenRow(rig.io, 21, 2, 9), " 20*  X_");
    EXPECT_EQ(screenRow(rig.io, 19, 54, 78), rep(25));  // the box is the call help's again
}

namespace {

// A news file of 40 CR LF lines; one is wider than the screen, one carries a terminal
// escape sequence that must end up as plain characters.
std::string longNews() {
    std::string s;
    for (int i = 1; i <= 40; ++i) {
        s += "news line " + std::to_string(i);
        if (i == 30) s += " \x1b[2J\x07";
        if (i == 38) s += " " + rep(100, 'w');
        s += "\r\n";
    }
    return s;
}

}  // namespace

TEST(TitleScreen, LongNewsScrollsAboveThePrompt) {
    LoggerRig rig;
    writeFreshFileSet(rig.dir);
    rig.dir.write("read.me", longNews());
    auto st = loadState(rig.io);
    rig.io.check([](plat::ScriptedPlatform& io) {
        EXPECT_EQ(screenRow(io, 12, 15, 60), "Press SPACE BAR for latest Version update news");
        EXPECT_EQ(io.cell(12, 15).fg, 15);
        EXPECT_EQ(io.cell(12, 15).bg, 1);
    });
    rig.io.type(" ");
    rig.io.check([](plat::ScriptedPlatform& io) {
        for (int row = 1; row <= 23; ++row) {  // lines 18 to 40: the last ones stay in view
            std::string want = "news line " + std::to_string(row + 17);
            EXPECT_EQ(screenRow(io, row, 1, static_cast<int>(want.size())), want) << "row " << row;
        }
        EXPECT_EQ(io.row(13, 13, 17), " \x1b[2J");
        EXPECT_EQ(io.cell(13, 18).ch, 7);
        EXPECT_EQ(io.cell(13, 19).ch, ' ');
        EXPECT_EQ(screenRow(io, 21, 1, 80), "news line 38 " + rep(67, 'w'));  // cut, not wrapped
        EXPECT_EQ(screenRow(io, 22, 1, 12), "news line 39");
        for (int row = 1; row <= 25; ++row)
            for (int col = 1; col <= 80; ++col) ASSERT_NE(io.cell(row, col).ch, '\r') << row << "," << col;
        EXPECT_EQ(screenRow(io, 24, 25, 53), "< Press any key to continue >");
        EXPECT_EQ(io.cell(14, 1).fg, 14);
    });
    rig.io.type("x");
    rig.io.check([](plat::ScriptedPlatform& io) {
        EXPECT_EQ(screenRow(io, 3, 34, 46), "K E S T R E L");
        EXPECT_EQ(io.cell(3, 34).fg, 12);
        EXPECT_EQ(screenRow(io, 5, 24, 55), "Version 2.03-G  20 December 2026");
        EXPECT_EQ(screenRow(io, 6, 30, 51), "Canada Day Contest Log");
        EXPECT_EQ(io.cell(8, 25).fg, 30);
        EXPECT_EQ(screenRow(io, 24, 10, 72), " > Press M for MONO/LCD screen or any other key to continue. < ");
        EXPECT_EQ(io.cell(24, 10).fg, 15);
        EXPECT_EQ(io.cell(24, 10).bg, 0);
        EXPECT_EQ(io.screen.windowTop, 1);
        EXPECT_EQ(io.screen.windowBottom, 25);
    });
    rig.io.type("z");
    EXPECT_EQ(logger::showTitleScreen(*st), logger::Flow::done);
    EXPECT_EQ(st->palette.background, 1);
}

TEST(TitleScreen, MissingNewsFileIsSaid) {
    LoggerRig rig;
    writeFreshFileSet(rig.dir);
    auto st = loadState(rig.io);
    rig.io.type(" ");
    rig.io.check([](plat::ScriptedPlatform& io) {
        EXPECT_EQ(screenRow(io, 14, 25, 50), "No READ.ME file available.");
        EXPECT_EQ(screenRow(io, 24, 25, 53), "< Press any key to continue >");
        EXPECT_EQ(screenRow(io, 1, 1, 80), rep(80));
    });
    rig.io.type("xx");
    EXPECT_EQ(logger::showTitleScreen(*st), logger::Flow::done);
}

// The last key of the title page: C steps the colour background, M (which the prompt
// offers) selects the monochrome palette, anything else keeps the palette.
TEST(TitleScreen, LastKeyChoosesThePalette) {
    struct Case {
        char key;
        int background, cyan;
    };
    for (Case c : {Case{'c', 8, 3}, Case{'m', 0, 7}, Case{'q', 1, 3}}) {
        SCOPED_TRACE(c.key);
        LoggerRig rig;
        writeFreshFileSet(rig.dir);
        auto st = loadState(rig.io);
        rig.io.type(std::string("x") + c.key);
        EXPECT_EQ(logger::showTitleScreen(*st), logger::Flow::done);
        EXPECT_EQ(st->palette.background, c.background);
        EXPECT_EQ(st->palette.cyan, c.cyan);
    }
}

// The ALT I line names the radio whenever a model is set, the same test the printouts use
// for a selected radio; only model 0 reads "HF interfaces".
TEST(HotKeyHelp, RadioLineFollowsTheModelSetting) {
    struct Case {
        double model;
        std::string line;
        int valueFg;
    };
    const Case cases[] = {
        {0, "ALT I  HF interfaces    ", 9},
        {2, "ALT I  IC-731 on COM 2  ", 14},
        {5, "ALT I   on COM 2        ", 14},  // a model the table has no name for
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        LoggerRig rig;
        writeFreshFileSet(rig.dir, "40CW.BND");
        auto st = loadState(rig.io);
        st->presband.radioModel = c.model;
        st->presband.comPort = 2;
        rig.io.check([&c](plat::ScriptedPlatform& io) {
            EXPECT_EQ(screenRow(io, 11, 55, 78), c.line);
            EXPECT_EQ(io.cell(11, 55).fg, 9);
            EXPECT_EQ(io.cell(11, 63).fg, c.valueFg);
        });
        rig.io.type(" ");
        EXPECT_EQ(logger::showHotKeyHelp(*st), logger::Flow::done);
    }
}

// An operator call of nine characters, as long as a call gets, is shown whole inside the frame.
TEST(HotKeyHelp, ANineCharacterOperatorCallIsShownWhole) {
    for (const char* call : {"VA3OP", "VE3ABCDEF"}) {
        SCOPED_TRACE(call);
        LoggerRig rig;
        writeFreshFileSet(rig.dir, "40CW.BND", call);
        auto st = loadState(rig.io);
        rig.io.check([&](plat::ScriptedPlatform& io) {
            EXPECT_NE(panel(io, 16).find(std::string(" ") + call), std::string::npos) << panel(io, 16);
            EXPECT_EQ(panel(io, 16).rfind("ALT O  ", 0), 0u);
        });
        rig.io.type("x");
        EXPECT_EQ(logger::showHotKeyHelp(*st), logger::Flow::done);
    }
}

// The texts drawn in black (field dots, the sign-in line, the report help's title, the
// press-any-key prompt) stay black on the colour palette and never vanish into a black
// background.
TEST(BlackTexts, ReadableInEveryPalette) {
    for (int monoToggles : {0, 1, 2}) {
        SCOPED_TRACE(monoToggles);
        LoggerRig rig;
        writeFreshFileSet(rig.dir, "40CW.BND");
        std::vector<std::pair<std::string, text::Cell>> seen;
        auto look = [&](const char* what, int row, int col) {
            rig.io.check([&seen, what, row, col](plat::ScriptedPlatform& io) { seen.emplace_back(what, io.cell(row, col)); });
        };
        rig.io.press(kb::altM, monoToggles);
        rig.io.idle();
        look("field dots", 11, 22);
        rig.io.type("VE3XYZ\rA");  // a letter opens the report help
        look("report help title", 16, 25);
        look("press any key", 24, 25);
        rig.io.type(" ");
        rig.io.press(kb::ctrlW);
        rig.io.press(kb::altO);
        look("sign-in line", 10, 2);
        rig.io.press(kb::altW);
        rig.io.press(kb::altQ);
        rig.io.type("Y");
        ASSERT_EQ(logger::startLogger(rig.io).code, 0);
        ASSERT_EQ(seen.size(), 4u);
        for (const auto& [what, cell] : seen) {
            EXPECT_NE(cell.fg & 15, cell.bg) << what;
            if (monoToggles == 0) {
                EXPECT_EQ(cell.fg, 0) << what;
            }
        }
    }
}
