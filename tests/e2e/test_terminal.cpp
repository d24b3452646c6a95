// The terminal around the programs: a pane too small for the screen, a resize back, and a
// terminal as it was before once a program has quit or been hung up on.
#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <regex>
#include <thread>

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
// shell's own lines (its word for the signal that ended the program, then "exit=").
void expectCleanTerminal(Pane& p, const std::string& shellSays) {
    EXPECT_EQ(p.format("#{alternate_on} #{cursor_flag}"), "0 1");
    std::string left = p.leftover();
    left.erase(left.find_last_not_of(" \n") + 1);
    EXPECT_TRUE(left.find('\n') == std::string::npos && left.find(shellSays) != std::string::npos) << left;
}

TEST_P(Terminal, TooSmallThenResizedAndQuit) {
    Pane p(GetParam(), 60, 20);
    p.run(KESTREL_PATH, "off", {classicFlow});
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
    ASSERT_TRUE(p.waitShown("Quit and Exit to the shell Y/N"));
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
        EXPECT_EQ(status, "129");
        expectCleanTerminal(p, "Hangup");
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
        EXPECT_EQ(status, "129");
        expectCleanTerminal(p, "Hangup");
    }
}

// ---- Job control ----------------------------------------------------------------------------

// The state letter of a process (R, S, T, ...); 0 once it is gone.
char processState(pid_t pid) {
    std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat");
    size_t close = stat.rfind(')');
    return close == std::string::npos || close + 2 >= stat.size() ? 0 : stat[close + 2];
}

// True while the terminal takes lines (canonical input), as a shell leaves it; false in raw mode.
bool lineMode(const std::string& tty) {
    int fd = open(tty.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    struct termios t {};
    bool ok = fd >= 0 && tcgetattr(fd, &t) == 0;
    if (fd >= 0) close(fd);
    return ok && (t.c_lflag & ICANON) && (t.c_lflag & ECHO);
}

// What a shell does to the terminal of a job it stopped: its own modes, the normal screen, text.
void scribbleOn(const std::string& tty) {
    int fd = open(tty.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    struct termios t {};
    ASSERT_EQ(tcgetattr(fd, &t), 0);
    t.c_lflag |= ICANON | ECHO;
    ASSERT_EQ(tcsetattr(fd, TCSANOW, &t), 0);
    const std::string text = "\x1b[?1049l\x1b[2J\x1b[H$ SCRIBBLE";
    ASSERT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    close(fd);
}

std::string clockShown(Pane& p) { return p.at(11, 12, 8); }

// The logger's entry screen back as it was: the full screen, raw mode, the clock running and
// the field taking keys where it was left.
::testing::AssertionResult backAsBefore(Pane& p, const std::vector<std::string>& before, const std::string& what) {
    if (auto r = p.waitFor([&] { return p.format("#{alternate_on}") == "1" && withoutClock(p.screen()) == before; },
                           "the whole screen back " + what);
        !r)
        return r;
    if (lineMode(p.tty())) return ::testing::AssertionFailure() << "the terminal is not in raw mode " << what;
    const std::string shown = clockShown(p);
    return p.waitFor([&] { return clockShown(p) != shown; }, "the clock to run " + what, 3000);
}

// The logger's first start, past the sign-in, with "VE3X" typed into the call field: its
// screen (the clock masked) and its process.
struct AtEntry {
    std::vector<std::string> screen;
    pid_t pid = 0;
};
::testing::AssertionResult callTyped(Pane& p, AtEntry& at) {
    if (auto r = p.waitShown("Press SPACE BAR"); !r) return r;
    if (auto r = p.passFirstStart("VE3ABC"); !r) return r;
    p.type("VE3X");
    if (auto r = p.waitAt(11, 20, "VE3X►"); !r) return r;
    at.screen = withoutClock(p.screen());
    at.pid = p.programPid();
    if (at.pid <= 0) return ::testing::AssertionFailure() << "no logger process";
    return ::testing::AssertionSuccess();
}

TEST_P(Terminal, StoppedAndContinuedTheLoggerTakesTheTerminalBack) {
    Pane p(GetParam());
    p.run(KESTREL_PATH);
    AtEntry at;
    ASSERT_TRUE(callTyped(p, at));
    const auto& before = at.screen;
    const pid_t pid = at.pid;

    // Asked to stop: the terminal as it was found, then the stop.
    kill(pid, SIGTSTP);
    ASSERT_TRUE(p.waitFor([&] { return processState(pid) == 'T'; }, "the logger to stop"));
    EXPECT_EQ(p.format("#{alternate_on} #{cursor_flag}"), "0 1");
    EXPECT_TRUE(lineMode(p.tty()));
    kill(pid, SIGCONT);
    ASSERT_TRUE(backAsBefore(p, before, "after SIGTSTP and SIGCONT"));

    // Stopped where it cannot act, and the terminal changed meanwhile as a shell changes it.
    kill(pid, SIGSTOP);
    ASSERT_TRUE(p.waitFor([&] { return processState(pid) == 'T'; }, "the logger to stop"));
    scribbleOn(p.tty());
    ASSERT_TRUE(p.waitShown("SCRIBBLE"));
    kill(pid, SIGCONT);
    ASSERT_TRUE(backAsBefore(p, before, "after SIGSTOP and SIGCONT"));
    p.type("YZ");
    ASSERT_TRUE(p.waitAt(11, 20, "VE3XYZ►"));

    // A terminate signal then ends it at once, by that signal, the terminal clean.
    kill(pid, SIGTERM);
    std::string status;
    ASSERT_TRUE(p.waitExit(status, 1500));
    EXPECT_EQ(status, "143");
    expectCleanTerminal(p, "Terminated");
    EXPECT_EQ(readFile(p.file("Presband.dat")), "\"40PH.BND\",\"VE3ABC\",1\r\n2,10,10\r\n0,0,0,0,0\r\n\"\",\"\",\"\",\"\",\"\"\r\n");
}

// Under an operator's shell: stopped from outside, the shell takes the terminal; "fg" gives it
// back and the logger takes it up again. Continued in the background, it leaves the shell's
// terminal alone and still ends at once on a terminate signal.
TEST_P(Terminal, UnderAShellsJobControl) {
    Pane p(GetParam());
    p.runShell();
    ASSERT_TRUE(p.waitShown("$ "));
    p.type(tmux_support::quote(KESTREL_PATH));
    p.keys("Enter");
    AtEntry at;
    ASSERT_TRUE(callTyped(p, at));
    const auto& before = at.screen;
    const pid_t pid = at.pid;

    kill(pid, SIGSTOP);
    ASSERT_TRUE(p.waitShown("Stopped"));
    p.type("fg");
    p.keys("Enter");
    ASSERT_TRUE(backAsBefore(p, before, "after fg"));

    // Ctrl-Z typed in raw mode means what it means to the shell: the job stops, the shell has
    // the terminal, and "fg" gives the logger its whole screen back.
    p.keys("C-z");
    ASSERT_TRUE(p.waitFor([&] { return processState(pid) == 'T'; }, "the logger to stop for Ctrl-Z"));
    ASSERT_TRUE(p.waitFor([&] { return p.format("#{alternate_on}") == "0"; }, "the shell's screen"));
    p.type("fg");
    p.keys("Enter");
    ASSERT_TRUE(backAsBefore(p, before, "after Ctrl-Z and fg"));

    kill(pid, SIGSTOP);
    ASSERT_TRUE(p.waitShown("Stopped"));
    kill(pid, SIGCONT);  // running again, but in the background
    ASSERT_TRUE(p.waitFor([&] { return processState(pid) == 'S'; }, "the logger to run"));
    const std::string shell = p.dump();
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    EXPECT_EQ(p.dump(), shell) << "the logger drew over the shell's terminal";
    EXPECT_TRUE(lineMode(p.tty()) || p.format("#{alternate_on}") == "1");
    const auto start = std::chrono::steady_clock::now();
    kill(pid, SIGTERM);
    ASSERT_TRUE(p.waitFor([&] { return processState(pid) == 0; }, "the logger to end", 1500));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
}

// A terminal type that cannot place the cursor is refused as an unknown one is, before the
// screen is touched: no blank screen, status 1 and the reason.
TEST(DumbTerminal, IsRefusedWithTheReason) {
    for (const char* program : {KESTREL_PATH, TALLYUP_PATH}) {
        SCOPED_TRACE(program);
        Pane p("tmux-256color", 200, 25);
        p.runArgs("env", {"TERM=dumb", program});
        std::string status;
        ASSERT_TRUE(p.waitExit(status));
        EXPECT_EQ(status, "1");
        EXPECT_NE(p.leftover().find("the terminal type \"dumb\" cannot place the cursor"), std::string::npos) << p.dump();
    }
}

INSTANTIATE_TEST_SUITE_P(Terms, Terminal, ::testing::Values("tmux-256color", "xterm-256color"),
                         [](const auto& info) { return info.param == "tmux-256color" ? std::string("tmux") : std::string("xterm"); });

}  // namespace
}  // namespace e2e
