// keyecho inside a private tmux server: the keys tmux sends under each TERM, the glyphs and
// colours the pane ends up showing, a too small pane, and a clean terminal after signals.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/glyphs.h"
#include "platform/keys.h"
#include "tests/support/tmux.h"

namespace {

using tmux_support::Cell;
using tmux_support::Clock;
using tmux_support::haveTmux;
using tmux_support::parseCells;
using tmux_support::quote;
using tmux_support::waitFor;

// keyecho in a private tmux server, logging the keys it reads to a file of the test's own.
class Tmux {
public:
    explicit Tmux(const std::string& term) : server_(term), log_(server_.dir() / "keys.log") {}

    std::string tmux(const std::string& args) { return server_.tmux(args); }
    // keyecho under a shell that stays, so that after keyecho ends the pane shows what it left.
    void start(const std::string& options = "", const std::string& lang = "C.UTF-8", int w = 80, int h = 25) {
        tmux_support::PaneStart s;
        s.command = tmux_support::underShell(quote(KEYECHO_PATH) + " --log " + quote(log_.string()) + " " + options);
        s.width = w;
        s.height = h;
        s.lang = lang;
        if (!server_.run(s)) ADD_FAILURE() << server_.startError();
    }
    std::vector<std::string> rows(bool escapes = false) { return server_.rows(escapes); }
    std::string row(int n) {
        auto r = rows();
        return n - 1 < static_cast<int>(r.size()) ? r[static_cast<size_t>(n - 1)] : std::string();
    }
    // Columns from, from + count - 1 (1-based) of a row, by characters.
    std::string cells(int rowNo, int from, int count) { return tmux_support::columns(tmux_support::decodeUtf8(row(rowNo)), from, count); }
    std::string format(const std::string& f) { return server_.format(f); }
    bool ready() {
        return waitFor([&] { return row(22).find("last key:") != std::string::npos; }, 3000);
    }
    std::vector<std::string> keys() {
        std::ifstream f(log_);
        std::vector<std::string> k;
        std::string line;
        while (std::getline(f, line)) k.push_back(line);
        return k;
    }
    // Sends tmux key names and waits until the program has logged count more keys.
    std::vector<std::string> press(const std::string& names, size_t count = 1, bool literal = false) {
        size_t before = keys().size();
        tmux(std::string("send-keys -t k ") + (literal ? "-l " : "") + names);  // names already shell words
        waitFor([&] { return keys().size() >= before + count; }, 2000);
        std::this_thread::sleep_for(std::chrono::milliseconds(keysSettle));
        auto all = keys();
        return std::vector<std::string>(all.begin() + static_cast<long>(std::min(before, all.size())), all.end());
    }
    void paste(const std::string& bytes) { server_.paste(bytes); }
    std::string dir() const { return server_.dir().string(); }
    // The bytes waiting in the pane's terminal for the program to read them; -1 when unknown.
    int waitingInput() {
        int fd = open(format("#{pane_tty}").c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) return -1;
        int n = -1;
        if (ioctl(fd, FIONREAD, &n) != 0) n = -1;
        close(fd);
        return n;
    }
    // Waits until the program has logged count keys (or other lines) in all.
    std::vector<std::string> logged(size_t count, int ms = 3000) {
        waitFor([&] { return keys().size() >= count; }, ms);
        return keys();
    }
    // keyecho itself: the child of the pane's shell.
    pid_t pid() { return server_.shellChild(); }
    // keyecho has ended: the shell printed its exit status. Empty while it runs.
    std::string exitStatus() { return tmux_support::shellExitStatus(rows()); }

    static constexpr int keysSettle = 0;

private:
    tmux_support::Server server_;
    std::filesystem::path log_;
};

std::string scanText(kb::Key k) { return k.extended() ? "scan=" + std::to_string(k.scan) : "ch=" + std::to_string(k.ch); }

struct KeyCase {
    std::string name;  // tmux's name of the key
    std::string want;
};

std::vector<KeyCase> everyKey() {
    std::vector<KeyCase> v;
    for (int i = 1; i <= 10; ++i) v.push_back({"F" + std::to_string(i), "scan=" + std::to_string(58 + i)});
    for (int i = 3; i <= 10; ++i) v.push_back({"C-F" + std::to_string(i), "scan=" + std::to_string(93 + i)});
    const KeyCase named[] = {
        {"Home", "scan=71"}, {"Up", "scan=72"}, {"PPage", "scan=73"}, {"Left", "scan=75"},
        {"Right", "scan=77"}, {"End", "scan=79"}, {"Down", "scan=80"}, {"NPage", "scan=81"},
        {"IC", "scan=82"}, {"DC", "scan=83"}, {"C-End", "scan=117"}, {"C-Home", "scan=119"},
        {"Enter", "ch=13"}, {"BSpace", "ch=8"}, {"C-h", "ch=8"}, {"Tab", "ch=9"},
        {"C-w", "ch=23"}, {"C-x", "ch=24"}, {"C-d", "ch=4"}, {"C-s", "ch=19"}, {"C-e", "ch=5"},
        {"C-c", "ch=3"}, {"Escape", "ch=27"}, {"a", "ch=97"}, {"Z", "ch=90"}, {"5", "ch=53"},
        {"KPEnter", "ch=13"}, {"KP0", "ch=48"}, {"KP7", "ch=55"}, {"M-Q", "scan=16"},
    };
    v.insert(v.end(), std::begin(named), std::end(named));
    for (char c = 'a'; c <= 'z'; ++c)
        if (c != 'x') v.push_back({std::string("M-") + c, scanText(kb::altLetter(c))});
    return v;
}

class TerminalTmux : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
    }
};

TEST_P(TerminalTmux, EveryKeyArrivesAsThePcKey) {
    Tmux t(GetParam());
    t.start();
    ASSERT_TRUE(t.ready());
    EXPECT_EQ(t.format("#{pane_width}x#{pane_height}"), "80x25");
    for (const KeyCase& k : everyKey()) {
        auto got = t.press(k.name);
        EXPECT_EQ(got, std::vector<std::string>{k.want}) << k.name;
    }
    // Esc and a letter in one read are ALT; Esc, a pause, a letter are two keys.
    EXPECT_EQ(t.press("Escape q"), std::vector<std::string>{"scan=16"});
    EXPECT_EQ(t.press("Escape"), std::vector<std::string>{"ch=27"});
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(t.press("q"), std::vector<std::string>{"ch=113"});
    EXPECT_EQ(t.press("Escape Escape", 2), (std::vector<std::string>{"ch=27", "ch=27"}));
    // A character outside ASCII is one key without meaning.
    EXPECT_EQ(t.press(quote("\u00e9"), 1, true), std::vector<std::string>{"scan=0"});
    EXPECT_NE(t.row(22).find("last key:  scan=0"), std::string::npos);

    // ALT-X ends the program, which leaves the terminal as it found it.
    t.press("M-x");
    ASSERT_TRUE(waitFor([&] { return !t.exitStatus().empty(); }, 3000));
    EXPECT_EQ(t.exitStatus(), "0");
    EXPECT_EQ(t.format("#{alternate_on} #{cursor_flag} #{keypad_cursor_flag} #{keypad_flag}"), "0 1 0 0");
}

TEST_P(TerminalTmux, GlyphsAndColoursComeOut) {
    Tmux t(GetParam());
    t.start();
    ASSERT_TRUE(t.ready());
    EXPECT_EQ(t.cells(3, 56, 23), "┌──────────┬──────────┐");
    EXPECT_EQ(t.cells(5, 56, 23), "├──────────┼──────────┤");
    EXPECT_EQ(t.cells(7, 56, 23), "└──────────┴──────────┘");
    EXPECT_EQ(t.cells(9, 56, 23), "╔═════════════════════╗");
    EXPECT_EQ(t.cells(10, 56, 23), "║ double lines        ║");
    EXPECT_EQ(t.cells(11, 56, 23), "╚═════════════════════╝");
    EXPECT_EQ(t.cells(13, 56, 8), "►marker◄");
    EXPECT_EQ(t.cells(14, 56, 7), "nbsp[\u00a0]");
    EXPECT_EQ(t.cells(15, 56, 19), "ctl ☺☻♥♦♣♠•◘○◙♂♀♪♫☼");
    EXPECT_EQ(t.cells(16, 56, 21), "ctl ►◄↕‼¶§▬↨↑↓→←∟↔▲▼⌂");

    std::string raw;
    for (const std::string& r : t.rows(true)) raw += r + "\n";
    // Bright colours as the sixteen-colour SGR codes, not as bold.
    EXPECT_TRUE(std::regex_search(raw, std::regex("\x1b\\[([0-9;]*;)?9[0-7][;m]")));
    EXPECT_TRUE(std::regex_search(raw, std::regex("\x1b\\[([0-9;]*;)?10[0-7][;m]")));
    auto cells = parseCells(raw);
    ASSERT_GE(cells.size(), 19u);
    auto colour = [](int c, int dflt) { return c < 0 ? dflt : c; };
    for (int bg = 0; bg < 16; ++bg) {
        for (int fg = 0; fg < 16; ++fg) {
            const Cell& c = cells[static_cast<size_t>(2 + bg)][static_cast<size_t>(6 + 3 * fg)];
            glyph::Look want = glyph::look(static_cast<uint8_t>(fg), static_cast<uint8_t>(bg), glyph::Palette::sixteen);
            EXPECT_EQ(colour(c.fg, 7), want.fg) << "fg " << fg << " on " << bg;
            EXPECT_EQ(colour(c.bg, 0), want.bg) << "fg " << fg << " on " << bg;
            EXPECT_FALSE(c.blink);
        }
    }
    for (int fg = 0; fg < 16; ++fg) {
        const Cell& c = cells[18][static_cast<size_t>(6 + 3 * fg)];
        EXPECT_TRUE(c.blink) << fg;
        EXPECT_EQ(colour(c.fg, 7), glyph::look(static_cast<uint8_t>(fg), 0, glyph::Palette::sixteen).fg);
    }
}

TEST_P(TerminalTmux, SmallPaneShowsTheMessageAndResizeRedraws) {
    Tmux t(GetParam());
    t.start();
    ASSERT_TRUE(t.ready());
    t.tmux("resize-window -t k -x 60 -y 20");
    EXPECT_TRUE(waitFor([&] { return t.row(1).find("at least 80 x 25") != std::string::npos; }, 3000)) << t.row(1);
    EXPECT_EQ(t.row(3), "");
    t.tmux("resize-window -t k -x 100 -y 30");
    ASSERT_TRUE(waitFor([&] { return t.row(1).find("keyecho:") != std::string::npos; }, 3000)) << t.row(1);
    EXPECT_EQ(t.cells(3, 56, 23), "┌──────────┬──────────┐");
    auto rows = t.rows();
    for (size_t r = 25; r < rows.size(); ++r) EXPECT_EQ(rows[r], "") << r;
    EXPECT_EQ(t.cells(25, 81, 20), "");
    // Still reading keys after it all.
    EXPECT_EQ(t.press("F2"), std::vector<std::string>{"scan=60"});
}

// A paste is text: under bracketed paste (which the program turns on) every pasted byte that is
// a character arrives as a pasted character, and nothing else does: no Enter, no ALT key, no
// function key, no Esc. Keys typed after it are keys again.
TEST_P(TerminalTmux, APasteArrivesAsPastedCharactersOnly) {
    Tmux t(GetParam());
    t.start();
    ASSERT_TRUE(t.ready());
    const std::string pasted = "ERASEALL\rY\x1bkY\x1bP1$qm\x1b\\\x1b[15~\nZ\t";
    const std::string text = "ERASEALLYkYP1$qm\\[15~Z";
    t.paste(pasted);
    std::vector<std::string> want;
    for (char c : text) want.push_back("ch=" + std::to_string(static_cast<unsigned char>(c)) + " pasted");
    EXPECT_EQ(t.logged(want.size()), want);
    want.push_back("ch=13");
    want.push_back("scan=37");
    EXPECT_EQ(t.press("Enter M-k", 2), (std::vector<std::string>{"ch=13", "scan=37"}));
    EXPECT_EQ(t.keys(), want);
}

// Keys typed while the program is busy before a question are thrown away when it asks: only a
// key pressed after that answers. The program stays busy until the keys wait in the terminal.
TEST_P(TerminalTmux, TypeAheadIsThrownAwayBeforeAQuestion) {
    Tmux t(GetParam());
    const std::string ready = t.dir() + "/typed";
    t.start("--busy-question " + quote(ready));
    ASSERT_TRUE(t.ready());
    t.tmux("send-keys -t k M-k");
    ASSERT_EQ(t.logged(1), std::vector<std::string>{"scan=37"});
    t.tmux("send-keys -t k y Enter");
    t.paste("Y");
    EXPECT_TRUE(waitFor([&] { return t.waitingInput() >= 3; }, 3000)) << t.waitingInput();
    std::ofstream(ready).put('x');
    ASSERT_EQ(t.logged(2).back(), "discarded");
    EXPECT_EQ(t.press("n"), (std::vector<std::string>{"ch=110"}));
    EXPECT_EQ(t.keys(), (std::vector<std::string>{"scan=37", "discarded", "ch=110"}));
}

INSTANTIATE_TEST_SUITE_P(Terms, TerminalTmux, ::testing::Values("tmux-256color", "xterm-256color"),
                         [](const auto& info) { return info.param == "tmux-256color" ? std::string("tmux") : std::string("xterm"); });

class TerminalTmuxOnce : public ::testing::Test {
protected:
    void SetUp() override {
        if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
    }
};

// Eight colours: bright text is bold, the highlighted background stays white, nothing vanishes.
TEST_F(TerminalTmuxOnce, EightColourTerminal) {
    Tmux t("xterm");
    t.start();
    ASSERT_TRUE(t.ready());
    std::string raw;
    for (const std::string& r : t.rows(true)) raw += r + "\n";
    EXPECT_FALSE(std::regex_search(raw, std::regex("\x1b\\[([0-9;]*;)?(9[0-7]|10[0-7])[;m]")));
    auto cells = parseCells(raw);
    ASSERT_GE(cells.size(), 18u);
    for (int bg = 0; bg < 16; ++bg) {
        for (int fg = 0; fg < 16; ++fg) {
            const Cell& c = cells[static_cast<size_t>(2 + bg)][static_cast<size_t>(6 + 3 * fg)];
            glyph::Look want = glyph::look(static_cast<uint8_t>(fg), static_cast<uint8_t>(bg), glyph::Palette::eight);
            int cfg = c.fg < 0 ? 7 : c.fg, cbg = c.bg < 0 ? 0 : c.bg;
            EXPECT_EQ(cfg, want.fg) << "fg " << fg << " on " << bg;
            EXPECT_EQ(cbg, want.bg) << "fg " << fg << " on " << bg;
            EXPECT_EQ(c.bold, want.bold) << "fg " << fg << " on " << bg;
            if (fg != bg) {
                EXPECT_NE(cfg, cbg) << "fg " << fg << " on " << bg;
            }
        }
    }
}

// Without UTF-8 the glyphs fall back to ASCII and line drawing, never to garbage.
TEST_F(TerminalTmuxOnce, CLocaleFallsBackToAscii) {
    for (const char* term : {"tmux-256color", "xterm-256color"}) {
        SCOPED_TRACE(term);
        Tmux t(term);
        t.start("", "C");
        ASSERT_TRUE(t.ready());
        EXPECT_EQ(t.cells(13, 56, 8), ">marker<");
        EXPECT_EQ(t.cells(14, 56, 7), "nbsp[ ]");
        EXPECT_EQ(t.cells(15, 56, 19), "ctl oo****.#o#oodd*");
        // The line-drawing set: tmux shows it as the box characters or as its letters.
        std::string corner = t.cells(3, 56, 1), line = t.cells(3, 57, 1);
        EXPECT_TRUE(corner == "┌" || corner == "l") << corner;
        EXPECT_TRUE(line == "─" || line == "q") << line;
        EXPECT_EQ(t.press("F1"), std::vector<std::string>{"scan=59"});
    }
}

struct SignalCase {
    int sig;
    const char* options;
    bool cleanedUp;  // the program itself ended, once it had put everything right
};

// After a hang-up, a terminate signal, a crash, or a program stuck after a terminate signal,
// the pane is back on the normal screen with a visible cursor and the keypad reset, and the
// exit status says the signal.
TEST_F(TerminalTmuxOnce, SignalsLeaveTheTerminalClean) {
    const SignalCase cases[] = {
        {SIGHUP, "", true},
        {SIGTERM, "", true},
        {SIGINT, "", true},
        {SIGSEGV, "", false},
        {SIGTERM, "--ignore-stop", false},
    };
    for (const SignalCase& c : cases) {
        SCOPED_TRACE(std::string(strsignal(c.sig)) + " " + c.options);
        Tmux t("tmux-256color");
        t.start(c.options);
        ASSERT_TRUE(t.ready());
        ASSERT_EQ(t.format("#{alternate_on} #{keypad_cursor_flag}"), "1 1");
        pid_t pid = t.pid();
        ASSERT_GT(pid, 0);
        auto start = Clock::now();
        kill(pid, c.sig);
        ASSERT_TRUE(waitFor([&] { return !t.exitStatus().empty(); }, 6000));
        auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
        EXPECT_EQ(t.format("#{alternate_on} #{cursor_flag} #{keypad_cursor_flag} #{keypad_flag}"), "0 1 0 0");
        EXPECT_EQ(t.exitStatus(), std::to_string(128 + c.sig));
        if (std::string(c.options) == "--ignore-stop") {
            EXPECT_GE(ms, 2500);  // the safety net gives the program its time first
            EXPECT_LT(ms, 5000);
        } else {
            EXPECT_LT(ms, 1000);
            if (c.cleanedUp) {
                EXPECT_NE(t.row(1).find("stopped by a signal"), std::string::npos) << t.row(1);
            }
        }
    }
}

long cpuTicks(pid_t pid) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
    std::string s((std::istreambuf_iterator<char>(f)), {});
    size_t close = s.rfind(')');
    if (close == std::string::npos) return -1;
    std::stringstream ss(s.substr(close + 2));
    std::string field;
    long utime = 0, stime = 0;
    for (int i = 3; ss >> field; ++i) {
        if (i == 14) utime = std::stol(field);
        if (i == 15) {
            stime = std::stol(field);
            break;
        }
    }
    return utime + stime;
}

TEST_F(TerminalTmuxOnce, IdleProgramUsesAlmostNoCpu) {
    Tmux t("tmux-256color");
    t.start();
    ASSERT_TRUE(t.ready());
    pid_t pid = t.pid();
    long before = cpuTicks(pid);
    ASSERT_GE(before, 0);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    long used = cpuTicks(pid) - before;
    double percent = 100.0 * static_cast<double>(used) / (2.0 * static_cast<double>(sysconf(_SC_CLK_TCK)));
    std::printf("idle keyecho: %ld ticks in 2 s (%.1f%% of one CPU)\n", used, percent);
    EXPECT_LE(percent, 2.0);
}

}  // namespace
