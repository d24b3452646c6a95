// The PC character set on a terminal: every code 0-255 as the Unicode character it shows, and
// a 7-bit fallback for terminals without UTF-8. Every cell is drawn through these, so bytes
// from files never reach the terminal as control characters.
#pragma once

#include <cstdint>

namespace glyph {

// The character code's look in Unicode (code page 437, with the glyphs of the control codes).
// Code 0 is a blank and 255 a no-break space; none is a control character, all are one column.
char32_t unicode(uint8_t code);

// The code's look with 7-bit characters only: line characters name their letter in the
// VT100 line-drawing set (0 for none), and ascii is the plain look-alike for terminals
// without that set. ascii is always printable (0x20-0x7e).
struct Narrow {
    char ascii;
    char lineDrawing;
};
Narrow narrow(uint8_t code);

// What the terminal can show of the sixteen PC colours.
enum class Palette : uint8_t { mono, eight, sixteen };

// A cell's colours on the terminal: curses colour numbers and attributes.
struct Look {
    uint8_t fg = 7;
    uint8_t bg = 0;
    bool bold = false;
    bool blink = false;
    bool reverse = false;
    bool operator==(const Look&) const = default;
};

// The look of PC colours fg (0-31, 16 and up blinking) on bg (0-15). With eight colours the
// bright foregrounds are bold, bright backgrounds take the nearest dark colour, and colours
// that differ on the PC never come out the same; without colours the light one is reversed.
Look look(uint8_t fg, uint8_t bg, Palette palette);

}  // namespace glyph
