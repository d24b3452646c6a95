#define NCURSES_WIDECHAR 1
#include "platform/terminal.h"

#include <curses.h>
#include <langinfo.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace term {
namespace {

// What a dying process needs to give the terminal back, prepared while all is well, since
// a signal handler may only use it, not build it.
struct Rescue {
    std::atomic<int> fd{-1};
    struct termios saved {};
    char reset[512]{};
    size_t resetLength = 0;
};
Rescue rescue;
std::atomic<bool> inUse{false};

// Appends a terminfo string without its padding marks ("$<5>"), which only ncurses reads.
void appendCapability(const char* name, const char* fallback) {
    const char* s = tigetstr(name);
    if (s == nullptr || s == reinterpret_cast<const char*>(-1)) s = fallback;
    for (; *s; ++s) {
        if (s[0] == '$' && s[1] == '<') {
            const char* close = std::strchr(s, '>');
            if (close) {
                s = close;
                continue;
            }
        }
        if (rescue.resetLength + 1 < sizeof rescue.reset) rescue.reset[rescue.resetLength++] = *s;
    }
}

void prepareRescue(int fd) {
    rescue.resetLength = 0;
    appendCapability("sgr0", "\033[0m");
    appendCapability("cnorm", "\033[?25h");
    appendCapability("rmkx", "");
    appendCapability("BD", "");
    appendCapability("rmcup", "");
    rescue.fd.store(fd);
}

// A terminfo string the terminal's description has; null when it has none.
const char* capability(const char* name) {
    const char* s = tigetstr(name);
    return s == nullptr || s == reinterpret_cast<const char*>(-1) ? nullptr : s;
}

// A terminal that is not the process's controlling terminal has no job control: it is ours.
bool foregroundOf(int fd) {
    pid_t group = tcgetpgrp(fd);
    return group < 0 || group == getpgrp();
}

// While a terminal is given back or taken again, SIGTTOU must not stop the process half-way.
class HoldTtou {
public:
    HoldTtou() {
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, SIGTTOU);
        sigprocmask(SIG_BLOCK, &set, &old_);
    }
    ~HoldTtou() { sigprocmask(SIG_SETMASK, &old_, nullptr); }

private:
    sigset_t old_;
};

void restoreAtExit() { emergencyRestore(); }

struct KeyCapability {
    const char* name;
    kb::Key key;
};

// Only the keys whose capability means the same on every terminal: the numbering of the
// function keys above F12 (where the Ctrl ones live) differs between xterm and rxvt.
constexpr KeyCapability keyCapabilities[] = {
    {"kf1", kb::f1}, {"kf2", kb::f2}, {"kf3", kb::f3}, {"kf4", kb::f4}, {"kf5", kb::f5},
    {"kf6", kb::f6}, {"kf7", kb::f7}, {"kf8", kb::f8}, {"kf9", kb::f9}, {"kf10", kb::f10},
    {"khome", kb::home}, {"kend", kb::end}, {"kpp", kb::pgUp}, {"knp", kb::pgDn},
    {"kich1", kb::ins}, {"kdch1", kb::del}, {"kcuu1", kb::up}, {"kcud1", kb::down},
    {"kcub1", kb::left}, {"kcuf1", kb::right}, {"kent", kb::enter},
    {"kHOM5", kb::ctrlHome}, {"kEND5", kb::ctrlEnd},
};

// Pair numbers leave pair 0 to white on black, the colours ncurses clears with.
int pairNumber(int fg, int bg, int colours) { return (fg ^ 7) * colours + bg; }

int colourCount(glyph::Palette p) { return p == glyph::Palette::sixteen ? 16 : 8; }

}  // namespace

struct Terminal::Curses {
    SCREEN* screen = nullptr;
    FILE* out = nullptr;
    FILE* in = nullptr;
};

void emergencyRestore() {
    int fd = rescue.fd.load();
    if (fd < 0 || !foregroundOf(fd)) return;
    tcsetattr(fd, TCSANOW, &rescue.saved);
    ssize_t ignored = write(fd, rescue.reset, rescue.resetLength);
    (void)ignored;
}

std::unique_ptr<Terminal> Terminal::open(int inFd, int outFd, std::string& error) {
    if (inUse.exchange(true)) {
        error = "the terminal is already in use";
        return nullptr;
    }
    std::unique_ptr<Terminal> t(new Terminal);
    if (!t->start(inFd, outFd, error)) {
        t.reset();
        inUse = false;
        return nullptr;
    }
    t->owner_ = true;
    return t;
}

bool Terminal::start(int inFd, int outFd, std::string& error) {
    if (!isatty(inFd) || !isatty(outFd)) {
        error = "the input and output must be a terminal";
        return false;
    }
    if (tcgetattr(outFd, &rescue.saved) != 0) {
        error = std::string("cannot read the terminal's modes: ") + std::strerror(errno);
        return false;
    }
    // The locale decides whether the terminal takes UTF-8; numbers in files stay in the C form.
    std::setlocale(LC_ALL, "");
    std::setlocale(LC_NUMERIC, "C");
    const char* codeset = nl_langinfo(CODESET);
    utf8_ = codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
    if (!startCurses(inFd, outFd, error)) return false;
    setModes();
    bracketedPaste(true);
    setUpColours();
    prepareRescue(outFd);
    static bool atExitSet = false;
    if (!atExitSet) atExitSet = std::atexit(restoreAtExit) == 0;
    getmaxyx(stdscr, lines_, columns_);
    return true;
}

// A screen of its own on streams of its own, so that the platform can be opened again later.
bool Terminal::startCurses(int inFd, int outFd, std::string& error) {
    const char* type = std::getenv("TERM");
    if (type == nullptr || *type == '\0') {
        error = "TERM is not set";
        return false;
    }
    curses_ = std::make_unique<Curses>();
    int out = dup(outFd), in = dup(inFd);
    curses_->out = out >= 0 ? fdopen(out, "w") : nullptr;
    curses_->in = in >= 0 ? fdopen(in, "r") : nullptr;
    if (curses_->out == nullptr || curses_->in == nullptr) {
        if (curses_->out == nullptr && out >= 0) close(out);
        if (curses_->in == nullptr && in >= 0) close(in);
        error = "cannot open the terminal's streams";
        return false;
    }
    // The size from the terminal itself, not from LINES and COLUMNS left in the environment.
    use_tioctl(TRUE);
    curses_->screen = newterm(type, curses_->out, curses_->in);
    if (curses_->screen == nullptr) {
        error = std::string("the terminal type \"") + type + "\" is not known here";
        return false;
    }
    set_term(curses_->screen);
    // A terminal that cannot place the cursor (TERM=dumb) would show a blank screen.
    if (capability("cup") == nullptr) {
        error = std::string("the terminal type \"") + type + "\" cannot place the cursor, so it cannot show the screen";
        return false;
    }
    // Until its first endwin ncurses flushes at every cursor move, so one update reached the
    // terminal in several writes, each costly on a pty; leaving and resuming once, before
    // anything is drawn, makes every update a single write.
    endwin();
    doupdate();
    outFd_ = outFd;
    return true;
}

void Terminal::setModes() {
    raw();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    // Keypad-transmit mode, so the cursor keys send what the terminal's description says;
    // the keys themselves are read and decoded by the platform, never by ncurses.
    keypad(stdscr, TRUE);
    // ncurses would cut an update short whenever a key is waiting; the shadow needs it whole.
    typeahead(-1);
    leaveok(stdscr, FALSE);
    scrollok(stdscr, FALSE);
}

Terminal::~Terminal() {
    // Closing the streams must come after endwin, which still writes through them. A job in
    // the background leaves the terminal to the shell that has it.
    HoldTtou hold;
    if (curses_ && curses_->screen) {
        rescue.fd.store(-1);
        if (foreground()) {
            if (!suspended_) {
                curs_set(1);
                keypad(stdscr, FALSE);
                bracketedPaste(false);
                endwin();
            }
            tcsetattr(outFd_, TCSANOW, &rescue.saved);
        }
        delscreen(curses_->screen);
    }
    if (curses_ && curses_->out) std::fclose(curses_->out);
    if (curses_ && curses_->in) std::fclose(curses_->in);
    if (owner_) inUse = false;
}

void Terminal::setUpColours() {
    palette_ = glyph::Palette::mono;
    if (!has_colors() || start_color() == ERR) return;
    assume_default_colors(COLOR_WHITE, COLOR_BLACK);
    if (COLORS >= 16 && COLOR_PAIRS >= 256)
        palette_ = glyph::Palette::sixteen;
    else if (COLORS >= 8 && COLOR_PAIRS >= 64)
        palette_ = glyph::Palette::eight;
    else
        return;
    int n = colourCount(palette_);
    for (int fg = 0; fg < n; ++fg)
        for (int bg = 0; bg < n; ++bg)
            if (int p = pairNumber(fg, bg, n)) init_pair(static_cast<short>(p), static_cast<short>(fg), static_cast<short>(bg));
}

// One cell through the glyph tables: never a raw byte of the model.
void Terminal::drawCell(int row, int col, const text::Cell& c) {
    glyph::Look lk = glyph::look(c.fg, c.bg, palette_);
    attr_t attrs = A_NORMAL;
    if (lk.bold) attrs |= A_BOLD;
    if (lk.blink) attrs |= A_BLINK;
    if (lk.reverse) attrs |= A_REVERSE;
    int pair = palette_ == glyph::Palette::mono ? 0 : pairNumber(lk.fg, lk.bg, colourCount(palette_));
    wchar_t wc[2] = {L' ', L'\0'};
    if (utf8_) {
        wc[0] = static_cast<wchar_t>(glyph::unicode(c.ch));
    } else {
        glyph::Narrow n = glyph::narrow(c.ch);
        chtype line = n.lineDrawing ? NCURSES_ACS(n.lineDrawing) : 0;
        if ((line & A_CHARTEXT) != 0) {
            wc[0] = static_cast<wchar_t>(line & A_CHARTEXT);
            attrs |= line & A_ALTCHARSET;
        } else {
            wc[0] = static_cast<wchar_t>(n.ascii);
        }
    }
    cchar_t cc;
    setcchar(&cc, wc, attrs, static_cast<short>(pair), nullptr);
    // The bottom right cell reports an error (the cursor cannot move on) but is drawn.
    mvwadd_wch(stdscr, row, col, &cc);
}

void Terminal::drawAll(const text::Screen& s) {
    werase(stdscr);
    clearok(curscr, TRUE);
    for (int r = 0; r < text::rows; ++r)
        for (int c = 0; c < text::cols; ++c) drawCell(r, c, s.cells[r * text::cols + c]);
    drawn_ = s.cells;
}

void Terminal::showTooSmall() {
    char msg[160];
    std::snprintf(msg, sizeof msg, "Please make this terminal at least 80 x 25 (it is %d x %d).", columns_, lines_);
    if (static_cast<int>(std::strlen(msg)) > columns_) std::snprintf(msg, sizeof msg, "Need 80 x 25");
    werase(stdscr);
    clearok(curscr, TRUE);
    attr_set(A_BOLD, 0, nullptr);
    mvwaddnstr(stdscr, 0, 0, msg, columns_);
    attr_set(A_NORMAL, 0, nullptr);
    if (cursesCursor_ != 0) {
        curs_set(0);
        cursesCursor_ = 0;
    }
    wnoutrefresh(stdscr);
    doupdate();
    shown_ = Shown::tooSmall;
    cursor_ = unknownCursor;
}

// Moves the window's cursor to the model's and sets its look; true when anything changed.
bool Terminal::placeCursor(const text::Screen& s) {
    Cursor want;
    want.row = std::clamp(s.row, 1, text::rows) - 1;
    want.col = std::clamp(s.col, 1, text::cols) - 1;
    want.visible = s.cursorVisible;
    want.shape = s.cursorShape;
    if (!want.visible) want = Cursor{-1, -1, false, text::CursorShape::underline};
    if (want == cursor_) return false;
    int look = !want.visible ? 0 : want.shape == text::CursorShape::halfBlock ? 2 : 1;
    if (look != cursesCursor_) {
        curs_set(look);
        cursesCursor_ = look;
    }
    // A hidden cursor may stay wherever the output left it, which saves ncurses a move and
    // a write per update.
    leaveok(stdscr, want.visible ? FALSE : TRUE);
    cursor_ = want;
    return true;
}

void Terminal::present(const text::Screen& s) {
    if (lines_ < text::rows || columns_ < text::cols) {
        if (shown_ != Shown::tooSmall) showTooSmall();
        return;
    }
    bool cells = false;
    if (shown_ != Shown::model) {
        drawAll(s);
        shown_ = Shown::model;
        cursor_ = unknownCursor;
        cells = true;
    } else {
        static_assert(sizeof(text::Cell) == 3, "cells are compared as bytes, row by row");
        for (int r = 0; r < text::rows; ++r) {
            const text::Cell* want = &s.cells[r * text::cols];
            text::Cell* have = &drawn_[r * text::cols];
            if (std::memcmp(want, have, sizeof(text::Cell) * text::cols) == 0) continue;
            for (int c = 0; c < text::cols; ++c) {
                if (want[c] == have[c]) continue;
                drawCell(r, c, want[c]);
                have[c] = want[c];
                cells = true;
            }
        }
    }
    bool cursor = placeCursor(s);
    if (!cells && !cursor) return;
    // Drawing moved the window's cursor; it goes back to where the model has it.
    if (cursor_.visible) wmove(stdscr, cursor_.row, cursor_.col);
    wnoutrefresh(stdscr);
    doupdate();
}

void Terminal::resized() {
    struct winsize ws {};
    if (ioctl(outFd_, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
        resize_term(ws.ws_row, ws.ws_col);
        endwin();
        doupdate();
    }
    getmaxyx(stdscr, lines_, columns_);
    shown_ = Shown::unknown;
}

void Terminal::bell() { beep(); }

bool Terminal::foreground() const { return foregroundOf(outFd_); }

// Straight to the terminal: the mode is no part of the screen ncurses keeps.
void Terminal::bracketedPaste(bool on) {
    const char* s = capability(on ? "BE" : "BD");
    if (s == nullptr) return;
    if (!on) doupdate();  // whatever ncurses still holds goes out first
    ssize_t ignored = write(outFd_, s, std::strlen(s));
    (void)ignored;
}

void Terminal::suspend() {
    if (suspended_ || !foreground()) return;
    HoldTtou hold;
    curs_set(1);
    bracketedPaste(false);
    endwin();
    tcsetattr(outFd_, TCSANOW, &rescue.saved);
    suspended_ = true;
}

void Terminal::resume() {
    if (!foreground()) return;
    HoldTtou hold;
    // Leaving curses mode and coming back sends the program's terminal modes, the full-screen
    // and keypad strings again, as a shell may have changed any of them meanwhile.
    if (!suspended_) endwin();
    suspended_ = false;
    resized();
    doupdate();
    bracketedPaste(true);
    cursesCursor_ = -1;
}

void Terminal::addTerminfoKeys(keydec::Decoder& d) const {
    for (const KeyCapability& k : keyCapabilities) {
        const char* s = tigetstr(k.name);
        if (s != nullptr && s != reinterpret_cast<const char*>(-1)) d.addSequence(s, k.key);
    }
}

}  // namespace term
