// keyecho inside a private tmux server: the keys tmux sends under each TERM, the glyphs and
// colours the pane ends up showing, a too small pane, and a clean terminal after signals.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/glyphs.h"
#include "platform/keys.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Runs a shell command, its output back; every command is bounded by `timeout`.
std::string shell(const std::string& cmd, int* status = nullptr) {
    std::string out;
    FILE* f = popen(cmd.c_str(), "r");
    if (!f) return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    int st = pclose(f);
    if (status) *status = st;
    return out;
}

bool haveTmux() {
    int st = -1;
    shell("timeout 5 tmux -V >/dev/null 2>&1", &st);
    return st == 0;
}

bool waitFor(const std::function<bool()>& done, int ms) {
    auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < end) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
}

std::u32string decode(const std::string& s) {
    std::u32string out;
    for (size_t i = 0; i < s.size();) {
        auto b = static_cast<unsigned char>(s[i]);
        int len = b >= 0xf0 ? 4 : b >= 0xe0 ? 3 : b >= 0xc0 ? 2 : 1;
        char32_t cp = len == 1 ? b : b & (0x7f >> len);
        for (int k = 1; k < len && i + k < s.size(); ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3f);
        out.push_back(cp);
        i += static_cast<size_t>(len);
    }
    return out;
}

std::string encode(const std::u32string& s) {
    std::string out;
    for (char32_t c : s) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xc0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3f));
        } else {
            out += static_cast<char>(0xe0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
            out += static_cast<char>(0x80 | (c & 0x3f));
        }
    }
    return out;
}

// One pane cell as capture-pane -e shows it; -1 is the pane's default colour.
struct PaneCell {
    char32_t ch = U' ';
    int fg = -1, bg = -1;
    bool bold = false, blink = false;
};

// Applies one SGR parameter list to the drawing state.
void applySgr(const std::string& params, PaneCell& st) {
    std::vector<int> p;
    std::stringstream ss(params);
    std::string item;
    while (std::getline(ss, item, ';')) p.push_back(item.empty() ? 0 : std::stoi(item));
    if (p.empty()) p.push_back(0);
    for (size_t i = 0; i < p.size(); ++i) {
        int v = p[i];
        if (v == 0) st = PaneCell{};
        else if (v == 1) st.bold = true;
        else if (v == 5) st.blink = true;
        else if (v == 22) st.bold = false;
        else if (v == 25) st.blink = false;
        else if (v >= 30 && v <= 37) st.fg = v - 30;
        else if (v == 39) st.fg = -1;
        else if (v >= 40 && v <= 47) st.bg = v - 40;
        else if (v == 49) st.bg = -1;
        else if (v >= 90 && v <= 97) st.fg = v - 90 + 8;
        else if (v >= 100 && v <= 107) st.bg = v - 100 + 8;
        else if ((v == 38 || v == 48) && i + 2 < p.size() && p[i + 1] == 5) {
            (v == 38 ? st.fg : st.bg) = p[i + 2];
            i += 2;
        }
    }
}

// The rows of a capture-pane -e, as cells. tmux carries the attributes from row to row.
std::vector<std::vector<PaneCell>> parseCells(const std::string& capture) {
    std::vector<std::vector<PaneCell>> rows(1);
    PaneCell st;
    std::u32string text = decode(capture);
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c == U'\x1b' && i + 1 < text.size() && text[i + 1] == U'[') {
            size_t j = i + 2;
            std::string params;
            while (j < text.size() && ((text[j] >= U'0' && text[j] <= U'9') || text[j] == U';')) params += static_cast<char>(text[j++]);
            if (j < text.size() && text[j] == U'm') applySgr(params, st);
            i = j;
        } else if (c == U'\x1b') {
            ++i;  // a charset designation or similar: two bytes, no cell
        } else if (c == U'\n') {
            rows.emplace_back();
        } else if (c >= 0x20) {
            PaneCell cell = st;
            cell.ch = c;
            rows.back().push_back(cell);
        }
    }
    return rows;
}

// A private tmux server with one session running a command; killed at the end.
class Tmux {
public:
    explicit Tmux(const std::string& term) {
        static std::atomic<int> counter{0};
        socket_ = "kestrel-terminal-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
        char tmpl[] = "/tmp/kestrel-tmux-XXXXXX";
        dir_ = mkdtemp(tmpl);
        std::ofstream(dir_ / "tmux.conf") << "set -g default-terminal " << term << "\n"
                                           << "set -g status off\nset -g escape-time 10\n";
        log_ = dir_ / "keys.log";
    }
    ~Tmux() {
        tmux("kill-server");
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    std::string tmux(const std::string& args, int* status = nullptr) {
        // The server's socket lives in the test's own directory and goes with it.
        return shell("env -u LC_ALL -u LC_CTYPE LANG=C.UTF-8 TMUX_TMPDIR=" + quote(dir_.string()) +
                         " timeout 5 tmux -L " + socket_ + " -f " +
                         quote((dir_ / "tmux.conf").string()) + " " + args + " 2>/dev/null",
                     status);
    }
    // keyecho under a shell that stays, so that after keyecho ends the pane shows what it left.
    void start(const std::string& options = "", const std::string& lang = "C.UTF-8", int w = 80, int h = 25) {
        std::string cmd = quote(KEYECHO_PATH) + " --log " + quote(log_.string()) + " " + options +
                          "; echo exit=$?; exec sleep 60";
        tmux("new-session -d -s k -x " + std::to_string(w) + " -y " + std::to_string(h) + " -e LANG=" + lang + " " + quote(cmd));
    }
    std::vector<std::string> rows(bool escapes = false) {
        std::string out = tmux(std::string("capture-pane -p -t k") + (escapes ? " -e" : ""));
        std::vector<std::string> r;
        std::stringstream ss(out);
        std::string line;
        while (std::getline(ss, line)) r.push_back(line);
        return r;
    }
    std::string row(int n) {
        auto r = rows();
        return n - 1 < static_cast<int>(r.size()) ? r[static_cast<size_t>(n - 1)] : std::string();
    }
    // Columns from, from + count - 1 (1-based) of a row, by characters.
    std::string cells(int rowNo, int from, int count) {
        std::u32string r = decode(row(rowNo));
        if (static_cast<int>(r.size()) < from) return "";
        return encode(r.substr(static_cast<size_t>(from - 1), static_cast<size_t>(count)));
    }
    std::string format(const std::string& f) {
        std::string out = tmux("display -p -t k " + quote(f));
        while (!out.empty() && out.back() == '\n') out.pop_back();
        return out;
    }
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
        tmux(std::string("send-keys -t k ") + (literal ? "-l " : "") + names);
        waitFor([&] { return keys().size() >= before + count; }, 2000);
        std::this_thread::sleep_for(std::chrono::milliseconds(keysSettle));
        auto all = keys();
        return std::vector<std::string>(all.begin() + static_cast<long>(std::min(before, all.size())), all.end());
    }
    // keyecho itself: the child of the pane's shell.
    pid_t pid() {
        std::string shellPid = format("#{pane_pid}");
        std::ifstream f("/proc/" + shellPid + "/task/" + shellPid + "/children");
        pid_t child = 0;
        f >> child;
        return child;
    }
    // keyecho has ended: the shell printed its exit status. Empty while it runs.
    std::string exitStatus() {
        for (const std::string& r : rows())
            if (r.rfind("exit=", 0) == 0) return r.substr(5);
        return "";
    }

    static constexpr int keysSettle = 0;

private:
    std::string socket_;
    fs::path dir_;
    fs::path log_;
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
            const PaneCell& c = cells[static_cast<size_t>(2 + bg)][static_cast<size_t>(6 + 3 * fg)];
            glyph::Look want = glyph::look(static_cast<uint8_t>(fg), static_cast<uint8_t>(bg), glyph::Palette::sixteen);
            EXPECT_EQ(colour(c.fg, 7), want.fg) << "fg " << fg << " on " << bg;
            EXPECT_EQ(colour(c.bg, 0), want.bg) << "fg " << fg << " on " << bg;
            EXPECT_FALSE(c.blink);
        }
    }
    for (int fg = 0; fg < 16; ++fg) {
        const PaneCell& c = cells[18][static_cast<size_t>(6 + 3 * fg)];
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
            const PaneCell& c = cells[static_cast<size_t>(2 + bg)][static_cast<size_t>(6 + 3 * fg)];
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
    bool normalExit;
};

// After a hang-up, a terminate signal, a crash, or a program stuck after a terminate signal,
// the pane is back on the normal screen with a visible cursor and the keypad reset.
TEST_F(TerminalTmuxOnce, SignalsLeaveTheTerminalClean) {
    const SignalCase cases[] = {
        {SIGHUP, "", true},
        {SIGTERM, "", true},
        {SIGSEGV, "", false},
        {SIGTERM, "--ignore-stop", true},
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
        EXPECT_EQ(t.exitStatus(), c.normalExit ? "0" : std::to_string(128 + c.sig));
        if (std::string(c.options) == "--ignore-stop") {
            EXPECT_GE(ms, 2500);  // the safety net gives the program its time first
            EXPECT_LT(ms, 5000);
        } else {
            EXPECT_LT(ms, 1000);
            if (c.normalExit) {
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
