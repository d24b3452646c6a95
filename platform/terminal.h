// The ncurses side of the real platform: draws the screen model on the terminal, changed
// cells only, and puts the terminal back as it was when done.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "platform/glyphs.h"
#include "platform/keydecode.h"
#include "platform/screen.h"

namespace term {

class Terminal {
public:
    // Starts ncurses on the terminal at inFd/outFd (both must be the same terminal): raw
    // input, no echo, keypad-transmit mode, bracketed paste where the terminal offers it,
    // colours. Null with the reason on failure.
    static std::unique_ptr<Terminal> open(int inFd, int outFd, std::string& error);
    ~Terminal();
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    // Brings the terminal up to date with the model; nothing is sent when nothing changed.
    void present(const text::Screen& s);
    // Reads the terminal's size again; the next present draws everything.
    void resized();
    // Rings the terminal bell at once.
    void bell();
    // True while this process is the terminal's foreground job; a job in the background must
    // neither draw nor read nor set the terminal's modes (the shell has them).
    bool foreground() const;
    // Gives the terminal back as it was found, for a stop; nothing is touched from the background.
    void suspend();
    // Takes the terminal again after a stop, whatever was done to it meanwhile: its modes, the
    // full screen, the keypad, bracketed paste; the next present draws everything.
    void resume();
    // Gives the decoder the key sequences the terminal's description names.
    void addTerminfoKeys(keydec::Decoder& d) const;

    bool utf8() const { return utf8_; }
    glyph::Palette palette() const { return palette_; }

private:
    Terminal() = default;
    bool start(int inFd, int outFd, std::string& error);
    bool startCurses(int inFd, int outFd, std::string& error);
    void setModes();
    void bracketedPaste(bool on);
    void setUpColours();
    void drawCell(int row, int col, const text::Cell& c);
    void drawAll(const text::Screen& s);
    void showTooSmall();
    bool placeCursor(const text::Screen& s);

    struct Cursor {
        int row = -1, col = -1;
        bool visible = false;
        text::CursorShape shape = text::CursorShape::underline;
        bool operator==(const Cursor&) const = default;
    };
    static constexpr Cursor unknownCursor{-2, -2, false, text::CursorShape::underline};
    enum class Shown { unknown, model, tooSmall };

    struct Curses;  // the ncurses screen and its streams, kept out of this header
    std::unique_ptr<Curses> curses_;
    bool owner_ = false;  // holds the one terminal a process may have open
    int outFd_ = -1;
    bool utf8_ = false;
    glyph::Palette palette_ = glyph::Palette::mono;
    Shown shown_ = Shown::unknown;
    int lines_ = 0, columns_ = 0;
    std::array<text::Cell, text::rows * text::cols> drawn_{};  // what the terminal shows now
    Cursor cursor_ = unknownCursor;
    int cursesCursor_ = -1;  // the last curs_set value sent
    bool suspended_ = false;
};

// Puts the terminal back (its saved modes, normal screen, visible cursor, no bracketed paste)
// with async-signal-safe calls only, for a dying process. Does nothing when no terminal is open
// or the process is not the terminal's foreground job.
void emergencyRestore();

}  // namespace term
