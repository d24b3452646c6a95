/*
 * Writes characters and colours into the cell grid of a Screen, whose cursor, current colours and
 * text window the functions share. Text passes from put through print to printChar, which wraps
 * through newline, and newline calls scrollWindow once the cursor is at the window's end.
 */
#include "platform/screen.h"

#include <algorithm>

namespace text {

void colour(Screen& s, int fg) { s.fg = static_cast<uint8_t>(fg & 31); }

void colours(Screen& s, int fg, int bg) {
    // The masks keep the ranges of a Cell: foreground 20 stays blinking red, while 33 becomes 1.
    s.fg = static_cast<uint8_t>(fg & 31);
    s.bg = static_cast<uint8_t>(bg & 15);
}

void locate(Screen& s, int row, int col) {
    s.row = std::clamp(row, 1, rows);
    s.col = std::clamp(col, 1, cols);
}

void scrollWindow(Screen& s) {
    const Cell empty{' ', s.fg, s.bg};
    for (int r = s.windowTop; r < s.windowBottom; ++r)
        for (int c = 1; c <= cols; ++c) s.at(r, c) = s.at(r + 1, c);
    for (int c = 1; c <= cols; ++c) s.at(s.windowBottom, c) = empty;
}

void newline(Screen& s) {
    s.col = 1;
    // A cursor below the window scrolls it too: with rows 3 to 20, a newline on row 24 ends on row
    // 20.
    if (s.row >= s.windowBottom && s.row >= s.windowTop) {
        scrollWindow(s);
        s.row = s.windowBottom;
    } else if (s.row < rows) {
        ++s.row;
    }
}

void printChar(Screen& s, uint8_t code) {
    // The wrap waits for the next character, so text that ends in column 80 of the last row does
    // not scroll it.
    if (s.col > cols) newline(s);
    s.at(s.row, s.col) = Cell{code, s.fg, s.bg};
    ++s.col;
}

void print(Screen& s, std::string_view bytes) {
    for (char ch : bytes) printChar(s, static_cast<uint8_t>(ch));
}

void put(Screen& s, int row, int col, int fg, std::string_view bytes) {
    colour(s, fg);
    locate(s, row, col);
    print(s, bytes);
}

void blank(Screen& s, int row, int col, int n) {
    locate(s, row, col);
    for (int i = 0; i < n; ++i) printChar(s, ' ');
}

void clear(Screen& s) {
    const Cell empty{' ', s.fg, s.bg};
    for (int r = s.windowTop; r <= s.windowBottom; ++r)
        for (int c = 1; c <= cols; ++c) s.at(r, c) = empty;
    s.row = s.windowTop;
    s.col = 1;
}

void setWindow(Screen& s, int top, int bottom) {
    top = std::clamp(top, 1, rows);
    // The bottom is clamped against the top already clamped, so a window has at least one row: 10
    // to 5 becomes row 10 alone.
    bottom = std::clamp(bottom, top, rows);
    s.windowTop = top;
    s.windowBottom = bottom;
    s.row = top;
    s.col = 1;
}

std::string rowText(const Screen& s, int row, int from, int to) {
    std::string out;
    from = std::clamp(from, 1, cols);
    to = std::clamp(to, from, cols);
    for (int c = from; c <= to; ++c) out.push_back(static_cast<char>(s.at(row, c).ch));
    return out;
}

}  // namespace text
