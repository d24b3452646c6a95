// The real platform on a pseudo-terminal: what it writes for a model, a keystroke, a bell,
// a resize and a crash, and what it reads back as keys.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/realplatform.h"

namespace {

namespace fs = std::filesystem;

int64_t threadCpuNs() {
    struct timespec ts {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

// A pseudo-terminal of 80 x 25 (or another size) with the platform on its slave side.
class Pty {
public:
    explicit Pty(const char* term = "xterm-256color", unsigned short rows = 25, unsigned short cols = 80) {
        struct winsize ws {};
        ws.ws_row = rows;
        ws.ws_col = cols;
        if (openpty(&master_, &slave_, nullptr, nullptr, &ws) != 0) {
            ADD_FAILURE() << "no pseudo-terminal for the test: " << std::strerror(errno);
            return;
        }
        fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
        setenv("TERM", term, 1);
        setenv("LANG", "C.UTF-8", 1);
        unsetenv("LC_ALL");
        unsetenv("LC_CTYPE");
    }
    ~Pty() {
        platform.reset();
        if (master_ >= 0) close(master_);
        if (slave_ >= 0) close(slave_);
    }
    bool open() {
        std::string error;
        platform = plat::openTerminalPlatform(error, plat::TerminalFds{slave_, slave_});
        if (!platform) ADD_FAILURE() << error;
        return platform != nullptr;
    }
    // Everything the platform wrote since the last call; waits a little for stragglers
    // unless told not to.
    std::string output(int graceMs = 5) {
        std::string out;
        char buf[4096];
        // A platform that never stops writing would keep this loop going: two seconds at most.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (std::chrono::steady_clock::now() < end) {
            ssize_t n = read(master_, buf, sizeof buf);
            if (n > 0) {
                out.append(buf, static_cast<size_t>(n));
                continue;
            }
            struct pollfd p{master_, POLLIN, 0};
            if (graceMs == 0 || poll(&p, 1, graceMs) <= 0) break;
        }
        return out;
    }
    void type(std::string_view bytes) { ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size())); }
    void resize(unsigned short rows, unsigned short cols) {
        struct winsize ws {};
        ws.ws_row = rows;
        ws.ws_col = cols;
        ioctl(master_, TIOCSWINSZ, &ws);
        // The pty is not this process's controlling terminal, so the signal is not sent by itself.
        raise(SIGWINCH);
    }
    int slave() const { return slave_; }

    std::unique_ptr<plat::Platform> platform;

private:
    int master_ = -1, slave_ = -1;
};

size_t countByte(const std::string& s, char c) { return static_cast<size_t>(std::count(s.begin(), s.end(), c)); }

// A screen like the programs': boxes, coloured text, a highlighted line.
void drawBusyScreen(text::Screen& s) {
    text::colours(s, 15, 1);
    text::clear(s);
    for (int r = 1; r <= 25; ++r) {
        text::colours(s, r % 16, (r * 3) % 8);
        text::put(s, r, 1, 14, std::string(1, static_cast<char>(179)) + "Contest log row " + std::to_string(r));
        text::put(s, r, 30, 11, "VE3ABC   59 ON   599  12:34:56  14025.5 ");
        text::put(s, r, 79, 15, std::string(1, static_cast<char>(179)));
    }
}

std::vector<double> sorted(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v;
}

TEST(TerminalPty, KeystrokeAndFullScreenCost) {
    Pty pty;
    ASSERT_TRUE(pty.open());
    text::Screen& s = pty.platform->screen;
    drawBusyScreen(s);
    pty.platform->pollKey(0);
    std::string first = pty.output();
    drawBusyScreen(s);
    text::colours(s, 0, 7);
    text::put(s, 11, 2, 0, std::string(50, ' '));  // the entry line
    pty.platform->pollKey(0);
    pty.output();

    // Nothing changed: nothing is sent.
    pty.platform->pollKey(0);
    EXPECT_EQ(pty.output().size(), 0u);

    // A changed screen: every cell recoloured.
    for (text::Cell& c : s.cells) c.bg = static_cast<uint8_t>((c.bg + 1) % 8);
    int64_t t0 = threadCpuNs();
    pty.platform->pollKey(0);
    int64_t fullNs = threadCpuNs() - t0;
    size_t fullBytes = pty.output().size();

    // Typing a call sign into the entry line, a character at a time with the cursor after it:
    // once with a pause before each key as a typist makes, once back to back as a paste.
    s.cursorVisible = true;
    std::vector<double> bytes, micros[2];
    std::string call = "VE3ABCVA7XYZ/P";
    for (int round = 0; round < 10; ++round) {
        bool paused = round % 2 == 0;
        text::put(s, 11, 2, 0, std::string(call.size(), ' '));
        text::locate(s, 11, 2);
        pty.platform->pollKey(0);
        pty.output();
        for (size_t i = 0; i < call.size(); ++i) {
            text::put(s, 11, 2 + static_cast<int>(i), 0, std::string(1, call[i]));
            int64_t a = threadCpuNs();
            pty.platform->pollKey(0);
            micros[paused].push_back(static_cast<double>(threadCpuNs() - a) / 1000.0);
            bytes.push_back(static_cast<double>(pty.output(paused ? 5 : 0).size()));
        }
    }
    double medianBytes = sorted(bytes)[bytes.size() / 2];
    double pausedMicros = sorted(micros[1])[micros[1].size() / 2];
    double pastedMicros = sorted(micros[0])[micros[0].size() / 2];
    std::printf("first screen %zu bytes; changed screen %zu bytes, %.0f us CPU; keystroke median %.0f bytes "
                "(max %.0f), CPU median %.1f us after a pause, %.1f us back to back\n",
                first.size(), fullBytes, static_cast<double>(fullNs) / 1000.0, medianBytes, sorted(bytes).back(),
                pausedMicros, pastedMicros);
    RecordProperty("keystroke_median_bytes", std::to_string(medianBytes));
    RecordProperty("keystroke_median_us_after_pause", std::to_string(pausedMicros));
    RecordProperty("keystroke_median_us_back_to_back", std::to_string(pastedMicros));
    EXPECT_LE(medianBytes, 64);
    EXPECT_GT(medianBytes, 0);
    EXPECT_LE(fullBytes, 16384u);
    EXPECT_LE(first.size(), 16384u);
}

// Every code 0-255 in the model: the terminal gets glyphs and well-formed sequences only.
TEST(TerminalPty, NoModelByteReachesTheTerminalRaw) {
    Pty pty;
    ASSERT_TRUE(pty.open());
    text::Screen& s = pty.platform->screen;
    for (size_t i = 0; i < s.cells.size(); ++i) s.cells[i] = text::Cell{static_cast<uint8_t>(i % 256), 7, 0};
    pty.platform->pollKey(0);
    std::string out = pty.output();
    ASSERT_FALSE(out.empty());

    size_t i = 0;
    auto at = [&](size_t k) { return k < out.size() ? static_cast<uint8_t>(out[k]) : 0; };
    while (i < out.size()) {
        uint8_t b = at(i);
        if (b == 0x1b) {
            uint8_t n = at(i + 1);
            if (n == '[') {
                size_t j = i + 2;
                while (at(j) >= 0x20 && at(j) <= 0x3f) ++j;
                ASSERT_TRUE(at(j) >= 0x40 && at(j) <= 0x7e) << "broken CSI at " << i;
                i = j + 1;
            } else if (n == '(' || n == ')') {
                i += 3;
            } else {
                ASSERT_NE(std::string("=>78Mc").find(static_cast<char>(n)), std::string::npos) << "stray Esc at " << i;
                i += 2;
            }
            continue;
        }
        if (b < 0x20) {
            // Cursor motion is all ncurses sends of the C0 set.
            ASSERT_NE(std::string("\r\n\b\t").find(static_cast<char>(b)), std::string::npos) << "raw control " << int(b);
            ++i;
            continue;
        }
        ASSERT_NE(b, 0x7f);
        if (b < 0x80) {
            ++i;
            continue;
        }
        // UTF-8: decode and refuse C1 control characters.
        int len = b >= 0xf0 ? 4 : b >= 0xe0 ? 3 : b >= 0xc0 ? 2 : 0;
        ASSERT_GT(len, 0) << "stray byte " << int(b) << " at " << i;
        uint32_t cp = b & (0x7f >> len);
        for (int k = 1; k < len; ++k) {
            ASSERT_EQ(at(i + k) & 0xc0, 0x80);
            cp = (cp << 6) | (at(i + k) & 0x3f);
        }
        ASSERT_FALSE(cp >= 0x80 && cp < 0xa0) << "C1 control " << cp;
        i += static_cast<size_t>(len);
    }
    // The glyphs arrive: the field markers and the box corner, as UTF-8.
    EXPECT_NE(out.find("\u25ba"), std::string::npos);
    EXPECT_NE(out.find("\u25c4"), std::string::npos);
    EXPECT_NE(out.find("\u2554"), std::string::npos);
    EXPECT_NE(out.find("\u00a0"), std::string::npos);
}

TEST(TerminalPty, BellsAreRateLimitedAndShortTonesSilent) {
    setenv("KESTREL_SOUND", "bell", 1);  // unset, a machine with a sound card would play them there
    {
        Pty pty;
        ASSERT_TRUE(pty.open());
        plat::Platform& p = *pty.platform;
        p.pollKey(0);
        pty.output();
        for (int i = 0; i < 5; ++i) p.tone(3000, 1);  // clicks
        p.tone(1000, 0);
        EXPECT_EQ(countByte(pty.output(), '\a'), 0u);
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < 20; ++i) p.tone(1000, 4);  // a burst of error tones
        p.bell();
        EXPECT_EQ(countByte(pty.output(), '\a'), 1u);
        while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(450)) usleep(10'000);
        p.bell();
        p.tone(600, 3);
        EXPECT_EQ(countByte(pty.output(), '\a'), 1u);
    }
    setenv("KESTREL_SOUND", "off", 1);
    {
        Pty pty;
        ASSERT_TRUE(pty.open());
        pty.platform->pollKey(0);
        pty.output();
        pty.platform->bell();
        pty.platform->tone(1000, 10);
        EXPECT_EQ(countByte(pty.output(), '\a'), 0u);
    }
    unsetenv("KESTREL_SOUND");
}

TEST(TerminalPty, KeysThroughTheTerminal) {
    Pty pty;
    ASSERT_TRUE(pty.open());
    plat::Platform& p = *pty.platform;
    struct Case {
        std::string bytes;
        kb::Key key;
    };
    const Case cases[] = {
        {"\x1b[15~", kb::f5}, {"\x1bOP", kb::f1}, {"\x1b[1;5H", kb::ctrlHome}, {"\x1bq", kb::altQ},
        {"\x7f", kb::backspace}, {"\r", kb::enter}, {"\x1b[1~", kb::home}, {"\x1bOF", kb::end},
    };
    for (const Case& c : cases) {
        pty.type(c.bytes);
        auto k = p.pollKey(1000);
        ASSERT_TRUE(k.has_value());
        EXPECT_EQ(*k, c.key) << c.bytes.substr(1);
    }
    // A lone Esc comes once the settle time has passed, well within the wait.
    pty.type("\x1b");
    auto start = std::chrono::steady_clock::now();
    auto k = p.pollKey(500);
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(k, std::optional<kb::Key>(kb::esc));
    EXPECT_GE(ms, 20);
    EXPECT_LT(ms, 200);
    // No key: the wait lasts its time and no longer.
    start = std::chrono::steady_clock::now();
    EXPECT_EQ(p.pollKey(60), std::nullopt);
    ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(ms, 55);
    EXPECT_LT(ms, 200);
}

TEST(TerminalPty, SmallTerminalShowsTheMessageAndRedrawsWhenBigEnough) {
    Pty pty("xterm-256color", 20, 60);
    ASSERT_TRUE(pty.open());
    text::Screen& s = pty.platform->screen;
    text::put(s, 1, 1, 15, "Contest title row");
    pty.platform->pollKey(0);
    std::string small = pty.output();
    EXPECT_NE(small.find("at least 80 x 25"), std::string::npos);
    EXPECT_EQ(small.find("Contest title row"), std::string::npos);
    pty.resize(25, 80);
    pty.platform->pollKey(0);
    EXPECT_NE(pty.output().find("Contest title row"), std::string::npos);
    pty.resize(24, 80);
    pty.platform->pollKey(0);
    EXPECT_NE(pty.output().find("at least 80 x 25"), std::string::npos);
    pty.resize(30, 100);
    pty.platform->pollKey(0);
    EXPECT_NE(pty.output().find("Contest title row"), std::string::npos);
}

TEST(TerminalPty, TerminateSignalStopsTheWaits) {
    Pty pty;
    ASSERT_TRUE(pty.open());
    EXPECT_FALSE(pty.platform->stopping());
    raise(SIGTERM);
    EXPECT_TRUE(pty.platform->stopping());
    pty.type("x");
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(pty.platform->pollKey(1000), std::nullopt);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
}

// Bracketed paste is on while the platform is open, where the terminal's description offers it,
// and off again afterwards; a paste comes as pasted characters.
TEST(TerminalPty, BracketedPasteWhileOpen) {
    for (const char* term : {"xterm-256color", "linux"}) {
        SCOPED_TRACE(term);
        const bool offered = std::string(term) != "linux";
        Pty pty(term);
        ASSERT_TRUE(pty.open());
        pty.platform->pollKey(0);
        EXPECT_EQ(pty.output().find("\x1b[?2004h") != std::string::npos, offered);
        pty.type("\x1b[200~A\rb\x1b[201~\r");
        std::vector<kb::Key> got;
        for (int i = 0; i < 3; ++i)
            if (auto k = pty.platform->pollKey(1000)) got.push_back(*k);
        EXPECT_EQ(got, (std::vector<kb::Key>{kb::pastedCharacter('A'), kb::pastedCharacter('b'), kb::enter}));
        pty.platform.reset();
        std::string after = pty.output();
        EXPECT_EQ(after.find("\x1b[?2004l") != std::string::npos, offered);
        EXPECT_EQ(after.find("\x1b[?2004h"), std::string::npos);
    }
}

// Type-ahead thrown away: what was read and not taken, and what still waits in the terminal.
TEST(TerminalPty, DiscardTypeaheadLeavesOnlyLaterKeys) {
    Pty pty;
    ASSERT_TRUE(pty.open());
    plat::Platform& p = *pty.platform;
    pty.type("ab");
    ASSERT_EQ(p.pollKey(1000), std::optional<kb::Key>(kb::character('a')));  // "b" read, not taken
    pty.type("cd\r");
    usleep(20'000);
    p.discardTypeahead();
    EXPECT_EQ(p.pollKey(50), std::nullopt);
    pty.type("e");
    EXPECT_EQ(p.pollKey(1000), std::optional<kb::Key>(kb::character('e')));
}

// A crash still gives the terminal back: its modes, the normal screen, a visible cursor.
TEST(TerminalPty, CrashRestoresTheTerminal) {
    Pty pty;
    struct termios before {};
    ASSERT_EQ(tcgetattr(pty.slave(), &before), 0);
    ASSERT_TRUE(before.c_lflag & ICANON);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::string error;
        auto p = plat::openTerminalPlatform(error, plat::TerminalFds{pty.slave(), pty.slave()});
        if (!p) _exit(3);
        p->pollKey(0);
        raise(SIGSEGV);
        _exit(4);
    }
    int status = 0;
    for (int i = 0; i < 500 && waitpid(child, &status, WNOHANG) == 0; ++i) usleep(10'000);
    ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);
    struct termios after {};
    ASSERT_EQ(tcgetattr(pty.slave(), &after), 0);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    std::string out = pty.output();
    ASSERT_GT(out.size(), 20u);
    std::string tail = out.substr(out.size() - std::min<size_t>(out.size(), 64));
    EXPECT_NE(tail.find("\x1b[?1049l"), std::string::npos);  // the normal screen back
    EXPECT_NE(tail.find("\x1b[?25h"), std::string::npos);    // the cursor visible
}

class TempDir {
public:
    TempDir() {
        char tmpl[] = "/tmp/kestrel-pty-XXXXXX";
        path = mkdtemp(tmpl);
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    fs::path path;
};

std::string slurp(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

TEST(TerminalPty, PrinterAppendsAndFailsWithoutBlocking) {
    TempDir dir;
    fs::path file = dir.path / "printer.out";
    fs::path fifo = dir.path / "lp0";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::string target;
        bool ok;
    };
    const Case cases[] = {
        {file.string(), true},
        {(dir.path / "no" / "such").string(), false},
        {fifo.string(), false},  // a device nobody reads: not ready
    };
    for (const Case& c : cases) {
        setenv("KESTREL_PRINTER", c.target.c_str(), 1);
        Pty pty;
        ASSERT_TRUE(pty.open());
        auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(pty.platform->print("VE3ABC 59ON\r\n"), c.ok) << c.target;
        EXPECT_EQ(pty.platform->print("VA7XYZ 59BC\r\n"), c.ok) << c.target;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
    }
    EXPECT_EQ(slurp(file), "VE3ABC 59ON\r\nVA7XYZ 59BC\r\n");

    // Without the variable, a file in the current directory.
    unsetenv("KESTREL_PRINTER");
    fs::path old = fs::current_path();
    fs::current_path(dir.path);
    {
        Pty pty;
        ASSERT_TRUE(pty.open());
        EXPECT_TRUE(pty.platform->print("line\r\n"));
        EXPECT_EQ(pty.platform->currentDirectory(), fs::current_path().string());
    }
    fs::current_path(old);
    EXPECT_EQ(slurp(dir.path / "kestrel-print.txt"), "line\r\n");
}

// The printer gets no control byte but the line ends and form feeds of a printout. The default
// file in the data directory is not followed through a symbolic link; a printer the operator
// names may be one (a device link).
TEST(TerminalPty, PrinterTakesPlainTextAndFollowsOnlyANamedLink) {
    TempDir dir;
    const fs::path target = dir.path / "elsewhere.txt", contest = dir.path / "contest";
    fs::create_directory(contest);
    std::ofstream(target) << "before\n";
    fs::create_symlink(target, contest / "kestrel-print.txt");
    fs::create_symlink(target, dir.path / "lp");
    fs::path old = fs::current_path();
    fs::current_path(contest);
    unsetenv("KESTREL_PRINTER");
    {
        Pty pty;
        ASSERT_TRUE(pty.open());
        EXPECT_FALSE(pty.platform->print("VE3ABC\r\n"));
    }
    fs::current_path(old);
    EXPECT_EQ(slurp(target), "before\n");
    EXPECT_TRUE(fs::is_symlink(contest / "kestrel-print.txt"));

    setenv("KESTREL_PRINTER", (dir.path / "lp").c_str(), 1);
    {
        Pty pty;
        ASSERT_TRUE(pty.open());
        EXPECT_TRUE(pty.platform->print(std::string("A\x1b]0;T\x07\x9b" "2J\t\b\x7f") + '\0' + "Z\r\n\f\r\n\xe9"));
    }
    unsetenv("KESTREL_PRINTER");
    EXPECT_EQ(slurp(target), "before\nA?]0;T??2J????Z\r\n\f\r\n\xe9");
}

TEST(TerminalPty, OnlyOneTerminalAtATime) {
    Pty a, b;
    ASSERT_TRUE(a.open());
    std::string error;
    EXPECT_EQ(plat::openTerminalPlatform(error, plat::TerminalFds{b.slave(), b.slave()}), nullptr);
    EXPECT_FALSE(error.empty());
    a.platform.reset();
    EXPECT_TRUE(b.open());
}

}  // namespace
