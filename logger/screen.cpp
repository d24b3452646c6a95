/*
 * Draws the boxes and frame of the text screen, switches palettes and sounds the tones. The shared
 * state is LoggerState's: the palette gives the colours, io takes the characters and tones, and
 * soundFlag scales the length of most tones, so that 0 makes them zero ticks long. Characters are
 * printed in the colours in force, so a colour is set before each drawing step.
 */
#include "logger/screen.h"

#include <algorithm>

#include "logger/state.h"

namespace logger {
namespace {

// Box and frame characters of the PC character set.
constexpr char hLine = static_cast<char>(196);
constexpr uint8_t vLine = 179;
constexpr uint8_t topLeft = 218, topRight = 191, bottomLeft = 192, bottomRight = 217;
constexpr uint8_t teeRight = 195, teeLeft = 180, teeUp = 193, teeDown = 194, cross = 197;

// The entry box's rows inside its frame: columns 2 to 52.
constexpr int entryBoxLeft = 2;
constexpr int entryBoxWidth = 51;

constexpr ScreenPalette colourPalette{};
// The entries are positional. No entry of monoB is 7, so toggleMonoPalette can tell the two apart
// by cyan.
constexpr ScreenPalette monoA{0, 7, 7, 7, 7, 15, 15, 15, 15, 15, 31, 31, 31};
constexpr ScreenPalette monoB{15, 8, 8, 8, 8, 8, 0, 0, 0, 0, 16, 16, 16};

void putChar(text::Screen& s, int row, int col, uint8_t code) {
    text::locate(s, row, col);
    text::printChar(s, code);
}

void hRun(text::Screen& s, int row, int col, int n) {
    text::locate(s, row, col);
    text::print(s, std::string(n, hLine));
}

void play(const LoggerState& st, double hz, double ticks) { st.io.tone(hz, ticks); }

}  // namespace

void applyColourPalette(ScreenPalette& p) {
    int next;
    switch (p.background) {
        case 1: next = 8; break;
        case 8: next = 5; break;
        case 5: next = 6; break;
        case 6: next = 4; break;
        default: next = 1; break;  // 4 wraps to blue, and so does any mono background
    }
    // This copy overwrites the background too, which is why next was worked out first.
    p = colourPalette;
    p.background = next;
}

void toggleMonoPalette(ScreenPalette& p) { p = (p.cyan == 7) ? monoB : monoA; }

void setColour(const LoggerState& st, int fg) { text::colours(st.io.screen, fg, st.palette.background); }

void sayInEntryBox(const LoggerState& st, int row, int col, int fg, std::string_view text) {
    setColour(st, st.palette.brightWhite);
    text::blank(st.io.screen, row, entryBoxLeft, entryBoxWidth);
    // From column 10 there is room for 2 + 51 - 10 = 43 characters, up to column 52. Without the
    // floor of 0, a column past the frame would turn into a huge size in the cast and nothing
    // would be cut.
    const int room = std::max(0, entryBoxLeft + entryBoxWidth - col);
    text::put(st.io.screen, row, col, fg, text.substr(0, static_cast<size_t>(room)));
}

// Only the low four bits are compared, so 16 on background 0 also counts as vanishing.
int visible(const LoggerState& st, int fg) { return (fg & 15) == st.palette.background ? st.palette.white : fg; }

// Width and height are distances between edges, not counts: left 1 and width 78 put the sides at
// columns 1 and 79, with 77 line characters between them. Only the foreground is set here; the
// caller sets the background.
void drawBox(const LoggerState& st, const BoxParams& b) {
    text::Screen& s = st.io.screen;
    text::colour(s, st.palette.brightWhite);
    putChar(s, b.top, b.left, topLeft);
    hRun(s, b.top, b.left + 1, b.width - 1);
    putChar(s, b.top, b.left + b.width, topRight);
    // The sides run down to the bottom row as well, where the corners then replace them. A box
    // reaching below the screen is left open at the bottom.
    for (int i = 1; i <= b.height; ++i) {
        if (b.top + i > text::rows) break;
        putChar(s, b.top + i, b.left, vLine);
        putChar(s, b.top + i, b.left + b.width, vLine);
    }
    if (b.top + b.height <= text::rows) {
        putChar(s, b.top + b.height, b.left, bottomLeft);
        hRun(s, b.top + b.height, b.left + 1, b.width - 1);
        putChar(s, b.top + b.height, b.left + b.width, bottomRight);
    }
}

void openLowerPanel(const LoggerState& st) {
    text::Screen& s = st.io.screen;
    setColour(st, st.palette.white);
    risingSweep(st, st.soundFlag);
    // The window keeps the clear off rows 1 to 14. It is still set on return, so the caller has to
    // widen it again.
    text::setWindow(s, 15, 25);
    text::clear(s);
    drawBox(st, BoxParams{15, 1, 78, 9});
}

// Unlike in drawBox, b.left is the first column blanked, not the frame's: left 54 and width 25
// clear columns 54 to 78. The top and bottom rows are spared.
void clearBoxInterior(const LoggerState& st, const BoxParams& b) {
    for (int i = 1; i <= b.height - 1; ++i) text::blank(st.io.screen, b.top + i, b.left, b.width);
}

// Any frame line crossing columns 54 to 78 in these rows is blanked too and needs drawing again.
void clearRightColumn(const LoggerState& st) {
    for (int r = 2; r <= 25; ++r) text::blank(st.io.screen, r, 54, 25);
}

// Call it after the boxes are drawn: drawBox would put plain edges over the junctions.
void drawFrameJunctions(const LoggerState& st) {
    text::Screen& s = st.io.screen;
    setColour(st, st.palette.brightWhite);
    putChar(s, 15, 53, cross);
    putChar(s, 15, 79, teeLeft);
    putChar(s, 15, 1, teeRight);
    putChar(s, 9, 1, teeRight);
    putChar(s, 9, 33, teeUp);
    putChar(s, 9, 53, teeLeft);
    putChar(s, 1, 33, teeDown);
    putChar(s, 1, 53, teeDown);
    hRun(s, 1, 34, 19);
    for (int row : {5, 7}) {
        // 19 characters from column 34 end at 52, just short of the junction at 53.
        hRun(s, row, 34, 19);
        putChar(s, row, 33, teeRight);
        putChar(s, row, 53, teeLeft);
    }
    // The lower right box is the call-sign help's, drawn by the entry line's pass.
    clearBoxInterior(st, BoxParams{15, 54, 25, 10});
}

void toggleSound(LoggerState& st) {
    if (st.soundFlag == 1) {
        st.soundFlag = 0;
    } else if (st.soundFlag == 0) {
        st.soundFlag = 1;
        // The flag must already be 1 here, since the chime's tone lengths are multiplied by it.
        soundOnChime(st);
    }
    // Over the whole of what ALT P's "Printer OFF" takes, so that nothing of it stays beside.
    text::locate(st.io.screen, 11, 40);
    text::print(st.io.screen, "Sound ");
    text::print(st.io.screen, OnOffTexts[st.soundFlag ? 1 : 0]);
    text::print(st.io.screen, "   ");
}

// Takes the flag as an argument and returns at once on 0. Otherwise 17 tones rise from 999 to 2599
// Hz, each longer than the last, from about 0.1 to 0.26 ticks.
void risingSweep(const LoggerState& st, int soundFlag) {
    if (soundFlag == 0) return;
    for (int hz = 999; hz <= 2599; hz += 100) play(st, hz, hz / 10000.0);
}

void fallingSweep(const LoggerState& st) {
    for (int hz = 2599; hz >= 999; hz -= 100) play(st, hz, hz / 10000.0 * st.soundFlag);
}

void soundOnChime(const LoggerState& st) {
    for (int hz = 1000; hz <= 1500; hz += 100) play(st, hz, hz / 1000.0 * st.soundFlag);
}

void twoToneAlert(const LoggerState& st) {
    play(st, 600, 3.0 * st.soundFlag);
    play(st, 350, 5.0 * st.soundFlag);
}

void dupeTones(const LoggerState& st) {
    play(st, 2700, 5.0 * st.soundFlag);
    play(st, 2500, 5.0 * st.soundFlag);
}

bool dupeTonesUntilKey(LoggerState& st) {
    while (true) {
        // The pair is fed only while little is queued, so the key can cut the sound short.
        if (st.io.tonesPendingMs() < 2 * plat::pollMs) dupeTones(st);
        // Tested before stopping(), so a key pressed while the program is ending still returns
        // true. The key works with the sound off as well.
        if (plat::inkey(st.io)) {
            st.io.silenceTones();
            return true;
        }
        if (st.io.stopping()) return false;
    }
}

void errorTone(const LoggerState& st) { play(st, 1000, 4.0 * st.soundFlag); }
// The flag itself is the length: one tick when it is 1.
void entryClick(const LoggerState& st) { play(st, 3000, st.soundFlag); }
void bell(const LoggerState& st) { st.io.bell(); }
void fullFieldClick(const LoggerState& st) { play(st, 300, st.soundFlag * 0.1); }
void badKeyTone(const LoggerState& st) { play(st, 400, st.soundFlag * 3.0); }
// A fixed six ticks, with no soundFlag in the product.
void ve1RefusalTone(const LoggerState& st) { play(st, 300, 6); }

}  // namespace logger
