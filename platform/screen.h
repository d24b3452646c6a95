// The 80 x 25 text screen model. Programs write only here; a terminal backend draws it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace text {

inline constexpr int rows = 25;
inline constexpr int cols = 80;

// Colour numbers of the PC text screen; 16 is added to a foreground for blinking.
enum Colour : int {
    black = 0, blue = 1, green = 2, cyan = 3, red = 4, magenta = 5, brown = 6, white = 7,
    grey = 8, lightBlue = 9, lightGreen = 10, lightCyan = 11, lightRed = 12, lightMagenta = 13,
    yellow = 14, brightWhite = 15, blink = 16,
};

// One character cell: a PC character code and its colours.
struct Cell {
    uint8_t ch = ' ';
    uint8_t fg = white;  // 0-15, +16 blinking
    uint8_t bg = black;  // 0-15
    bool operator==(const Cell&) const = default;
};

enum class CursorShape : uint8_t { underline, halfBlock };

struct Screen {
    std::array<Cell, rows * cols> cells{};
    int row = 1;  // cursor, 1-based; col may be cols + 1 while a wrap is pending
    int col = 1;
    bool cursorVisible = false;
    CursorShape cursorShape = CursorShape::underline;
    uint8_t fg = white;
    uint8_t bg = black;
    int windowTop = 1;  // the text window (scrolling region), rows inclusive
    int windowBottom = rows;

    Cell& at(int r, int c) { return cells[(r - 1) * cols + (c - 1)]; }
    const Cell& at(int r, int c) const { return cells[(r - 1) * cols + (c - 1)]; }
};

// Sets the foreground (0-31); the background stays.
void colour(Screen& s, int fg);
// Sets foreground and background.
void colours(Screen& s, int fg, int bg);
// Moves the cursor; positions outside the screen are clamped into it.
void locate(Screen& s, int row, int col);
// Prints at the cursor and advances it; passing column 80 wraps, passing the window's
// last row scrolls the window. Bytes are PC character codes.
void print(Screen& s, std::string_view bytes);
// Ends the line: column 1 of the next row, scrolling the window at its last row.
void newline(Screen& s);
// Prints one character code at the cursor.
void printChar(Screen& s, uint8_t code);
// The one helper for screen text: colour, position, text.
void put(Screen& s, int row, int col, int fg, std::string_view bytes);
// Prints n blanks at row, column in the current colours.
void blank(Screen& s, int row, int col, int n);
// Clears the text window in the current colours; cursor to its top left.
void clear(Screen& s);
// Sets the text window (rows inclusive); the cursor goes to its top left.
void setWindow(Screen& s, int top, int bottom);
// Scrolls the text window up by one row.
void scrollWindow(Screen& s);

// The characters of a row, columns from..to inclusive (tests and diagnostics).
std::string rowText(const Screen& s, int row, int from = 1, int to = cols);

}  // namespace text
