// The terminal around the programs: a pane too small for the screen, a resize back, and a
// terminal as it was before once a program has quit or been hung up on.
#include <signal.h>

#include <regex>

#include "tests/e2e/pane.h"

namespace e2e {
namespace {

class Terminal : public ::testing::TestWithParam<std::string> {};

// The clock on row 11 moves between two captures; everything else must come back the same.
std::vector<std::string> withoutClock(std::vector<std::string> rows) {
    static const std::regex time("[0-2][0-9]:[0-5][0-9]:[0-5][0-9]");
    for (auto& r : rows) r = std::regex_replace(r, time, "HH:MM:SS");
    return rows;
}

// After the program: the normal screen with the cursor shown, and nothing on it but the
// shell's own line.
void expectCleanTerminal(Pane& p) {
    EXPECT_EQ(p.format("#{alternate_on} #{cursor_flag}"), "0 1");
    EXPECT_EQ(p.leftover(), "");
}

TEST_P(Terminal, TooSmallThenResizedAndQuit) {
    Pane p(GetParam(), 60, 20);
    p.run(KESTREL_PATH);
    ASSERT_TRUE(p.waitShown("at least 80 x 25"));
    auto rows = p.screen();
    for (size_t r = 1; r < rows.size(); ++r) EXPECT_EQ(rows[r].find_first_not_of(' '), std::string::npos) << "row " << r + 1;

    // Large enough again: the title screen of a first start is drawn whole.
    p.resize(80, 25);
    ASSERT_TRUE(p.waitAt(12, 15, "Press SPACE BAR for latest Version update news"));
    EXPECT_EQ(p.screen()[0].find("at least"), std::string::npos);
    ASSERT_TRUE(p.passFirstStart("VE3ABC"));
    p.type("VE3X");
    ASSERT_TRUE(p.waitAt(11, 20, "VE3X►"));
    auto before = withoutClock(p.screen());

    // One column short in the middle of a contact, then back: the same screen, the same field.
    p.resize(79, 25);
    ASSERT_TRUE(p.waitShown("at least 80 x 25 (it is 79 x 25)"));
    p.resize(80, 25);
    ASSERT_TRUE(p.waitGone("at least 80 x 25"));
    ASSERT_TRUE(p.waitFor([&] { return withoutClock(p.screen()) == before; }, "the screen as it was before the resize"));
    p.type("YZ");
    p.keys("Enter");
    ASSERT_TRUE(p.waitShown("RCVD RST:<ENTER> for 59"));
    EXPECT_TRUE(p.waitAt(11, 20, "VE3XYZ"));

    p.keys("M-q");
    ASSERT_TRUE(p.waitShown("Quit and Exit to DOS Y/N"));
    p.keys("y");
    std::string status;
    ASSERT_TRUE(p.waitExit(status));
    EXPECT_EQ(status, "0");
    // Only the modes: a pane that grew while the full screen was up keeps some of its lines.
    EXPECT_EQ(p.format("#{alternate_on} #{cursor_flag}"), "0 1");
}

TEST_P(Terminal, HangUpLeavesTheTerminalClean) {
    {
        SCOPED_TRACE("kestrel");
        Pane p(GetParam());
        p.run(KESTREL_PATH);
        ASSERT_TRUE(p.waitShown("Press SPACE BAR"));
        ASSERT_TRUE(p.passFirstStart("VE3ABC"));
        p.type("VE3XY");
        ASSERT_TRUE(p.waitAt(11, 20, "VE3XY"));
        ASSERT_EQ(p.format("#{alternate_on} #{cursor_flag}"), "1 0");
        pid_t pid = p.programPid();
        ASSERT_GT(pid, 0);
        kill(pid, SIGHUP);
        std::string status;
        ASSERT_TRUE(p.waitExit(status, 3000));
        expectCleanTerminal(p);
        // The files were whole before the hang-up and stay so.
        EXPECT_EQ(readFile(p.file("Presband.dat")), "\"40PH.BND\",\"VE3ABC\",1\r\n2,10,10\r\n0,0,0,0,0\r\n\"\",\"\",\"\",\"\",\"\"\r\n");
    }
    {
        SCOPED_TRACE("tallyup");
        Pane p(GetParam());
        p.run(TALLYUP_PATH);
        ASSERT_TRUE(p.waitShown("[Contest Information]"));
        ASSERT_EQ(p.format("#{alternate_on}"), "1");
        pid_t pid = p.programPid();
        ASSERT_GT(pid, 0);
        kill(pid, SIGHUP);
        std::string status;
        ASSERT_TRUE(p.waitExit(status, 3000));
        expectCleanTerminal(p);
    }
}

INSTANTIATE_TEST_SUITE_P(Terms, Terminal, ::testing::Values("tmux-256color", "xterm-256color"),
                         [](const auto& info) { return info.param == "tmux-256color" ? std::string("tmux") : std::string("xterm"); });

}  // namespace
}  // namespace e2e
