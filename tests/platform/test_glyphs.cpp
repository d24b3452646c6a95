#include <gtest/gtest.h>

#include <clocale>
#include <cwchar>
#include <iconv.h>
#include <set>
#include <string>

#include "platform/glyphs.h"

namespace {

struct Use {
    uint8_t code;
    char32_t unicode;
    char ascii;
    char lineDrawing;
};

// The codes the programs draw with: single and double box lines, the field markers, blanks.
const Use programCodes[] = {
    {179, U'│', '|', 'x'}, {180, U'┤', '+', 'u'}, {191, U'┐', '+', 'k'}, {192, U'└', '+', 'm'},
    {193, U'┴', '+', 'v'}, {194, U'┬', '+', 'w'}, {195, U'├', '+', 't'}, {196, U'─', '-', 'q'},
    {197, U'┼', '+', 'n'}, {217, U'┘', '+', 'j'}, {218, U'┌', '+', 'l'},
    {201, U'╔', '+', 'l'}, {205, U'═', '=', 'q'}, {187, U'╗', '+', 'k'}, {186, U'║', '|', 'x'},
    {200, U'╚', '+', 'm'}, {188, U'╝', '+', 'j'},
    {16, U'►', '>', 0}, {17, U'◄', '<', 0}, {255, U'\u00A0', ' ', 0}, {0, U' ', ' ', 0},
    {'A', U'A', 'A', 0}, {'~', U'~', '~', 0}, {127, U'⌂', '^', 0},
};

TEST(Glyphs, CodesTheProgramsUse) {
    for (const Use& u : programCodes) {
        SCOPED_TRACE(static_cast<int>(u.code));
        EXPECT_EQ(static_cast<uint32_t>(glyph::unicode(u.code)), static_cast<uint32_t>(u.unicode));
        EXPECT_EQ(glyph::narrow(u.code).ascii, u.ascii);
        EXPECT_EQ(glyph::narrow(u.code).lineDrawing, u.lineDrawing);
    }
}

// No code, whatever a file put into the screen, may reach the terminal as a control character.
TEST(Glyphs, NoCodeBecomesAControlCharacter) {
    for (int c = 0; c < 256; ++c) {
        SCOPED_TRACE(c);
        uint32_t u = glyph::unicode(static_cast<uint8_t>(c));
        EXPECT_FALSE(u < 0x20 || (u >= 0x7f && u < 0xa0)) << std::hex << u;
        EXPECT_LE(u, 0xffffu);
        glyph::Narrow n = glyph::narrow(static_cast<uint8_t>(c));
        EXPECT_GE(n.ascii, 0x20);
        EXPECT_LE(n.ascii, 0x7e);
        if (n.lineDrawing) {
            EXPECT_NE(std::string("`afghjklmnopqrstuvwxyz{|}~0").find(n.lineDrawing), std::string::npos);
        }
    }
}

// Every code has a look of its own (0 shares the blank of 32), so no row was shifted.
TEST(Glyphs, EveryCodeLooksDifferent) {
    std::set<uint32_t> seen;
    for (int c = 1; c < 256; ++c) EXPECT_TRUE(seen.insert(glyph::unicode(static_cast<uint8_t>(c))).second) << c;
    EXPECT_EQ(glyph::unicode(0), glyph::unicode(' '));
}

// The upper half against the C library's own code page 437 table.
TEST(Glyphs, UpperHalfMatchesTheSystemCodePage) {
    iconv_t cd = iconv_open("UTF-32LE", "CP437");
    if (cd == reinterpret_cast<iconv_t>(-1)) GTEST_SKIP() << "no CP437 converter";
    for (int c = 128; c < 256; ++c) {
        char in = static_cast<char>(c);
        uint32_t out = 0;
        char* ip = &in;
        char* op = reinterpret_cast<char*>(&out);
        size_t il = 1, ol = sizeof out;
        ASSERT_NE(iconv(cd, &ip, &il, &op, &ol), static_cast<size_t>(-1)) << c;
        EXPECT_EQ(static_cast<uint32_t>(glyph::unicode(static_cast<uint8_t>(c))), out) << c;
    }
    iconv_close(cd);
}

// A glyph two columns wide (or of no width) would shift the rest of its row on the terminal.
TEST(Glyphs, EveryGlyphIsOneColumnWide) {
    std::string old = std::setlocale(LC_CTYPE, nullptr);
    if (!std::setlocale(LC_CTYPE, "C.UTF-8")) GTEST_SKIP() << "no C.UTF-8 locale";
    for (int c = 0; c < 256; ++c)
        EXPECT_EQ(wcwidth(static_cast<wchar_t>(glyph::unicode(static_cast<uint8_t>(c)))), 1) << c;
    std::setlocale(LC_CTYPE, old.c_str());
}

}  // namespace

namespace {

using glyph::Look;
using glyph::Palette;

TEST(CellLook, SixteenColoursMapEachPcColour) {
    // PC order black blue green cyan red magenta brown white; curses swaps blue/red, cyan/brown.
    const uint8_t curses[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
    for (uint8_t c = 0; c < 16; ++c) {
        SCOPED_TRACE(static_cast<int>(c));
        EXPECT_EQ(glyph::look(c, 0, Palette::sixteen), (Look{curses[c], 0, false, false, false}));
        EXPECT_EQ(glyph::look(7, c, Palette::sixteen), (Look{7, curses[c], false, false, false}));
        EXPECT_EQ(glyph::look(static_cast<uint8_t>(c + 16), 1, Palette::sixteen), (Look{curses[c], 4, false, true, false}));
    }
}

TEST(CellLook, EightColours) {
    const std::pair<std::pair<int, int>, Look> cases[] = {
        {{7, 0}, {7, 0, false, false, false}},
        {{14, 1}, {3, 4, true, false, false}},   // yellow on blue: bold brown
        {{12, 0}, {1, 0, true, false, false}},   // light red: bold red
        {{0, 15}, {0, 7, false, false, false}},  // highlighted line: black on white
        {{15, 8}, {7, 0, true, false, false}},   // grey background shows as black
        {{8, 15}, {0, 7, false, false, false}},  // grey text on bright white stays readable
        {{9, 1}, {7, 4, true, false, false}},    // light blue on blue would vanish: white
        {{30, 1}, {3, 4, true, true, false}},    // blinking yellow
    };
    for (const auto& [pc, want] : cases) {
        SCOPED_TRACE(std::to_string(pc.first) + " on " + std::to_string(pc.second));
        EXPECT_EQ(glyph::look(static_cast<uint8_t>(pc.first), static_cast<uint8_t>(pc.second), Palette::eight), want);
    }
    // Two colours that differ on the PC never come out as the same colour in front and behind.
    for (uint8_t fg = 0; fg < 16; ++fg) {
        for (uint8_t bg = 0; bg < 16; ++bg) {
            Look l = glyph::look(fg, bg, Palette::eight);
            EXPECT_LT(l.fg, 8);
            EXPECT_LT(l.bg, 8);
            if (fg != bg) {
                EXPECT_NE(l.fg, l.bg) << int(fg) << " on " << int(bg);
            }
        }
    }
}

TEST(CellLook, WithoutColoursTheLighterGoesBehindAsReverse) {
    EXPECT_EQ(glyph::look(7, 0, Palette::mono), (Look{7, 0, false, false, false}));
    EXPECT_EQ(glyph::look(15, 1, Palette::mono), (Look{7, 0, true, false, false}));
    EXPECT_EQ(glyph::look(0, 15, Palette::mono), (Look{7, 0, false, false, true}));
    EXPECT_EQ(glyph::look(8, 15, Palette::mono), (Look{7, 0, false, false, true}));
    EXPECT_EQ(glyph::look(31, 0, Palette::mono), (Look{7, 0, true, true, false}));
}

}  // namespace
