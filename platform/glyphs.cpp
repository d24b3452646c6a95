#include "platform/glyphs.h"

namespace glyph {
namespace {

// Code page 437, sixteen codes a row. Row 0 holds the glyphs the PC shows for control codes
// (0 itself is a blank); 255 is the no-break space the PC shows as a blank.
constexpr char32_t pc437[256 + 1] =
    U" ☺☻♥♦♣♠•◘○◙♂♀♪♫☼"
    U"►◄↕‼¶§▬↨↑↓→←∟↔▲▼"
    U" !\"#$%&'()*+,-./"
    U"0123456789:;<=>?"
    U"@ABCDEFGHIJKLMNO"
    U"PQRSTUVWXYZ[\\]^_"
    U"`abcdefghijklmno"
    U"pqrstuvwxyz{|}~⌂"
    U"ÇüéâäàåçêëèïîìÄÅ"
    U"ÉæÆôöòûùÿÖÜ¢£¥₧ƒ"
    U"áíóúñÑªº¿⌐¬½¼¡«»"
    U"░▒▓│┤╡╢╖╕╣║╗╝╜╛┐"
    U"└┴┬├─┼╞╟╚╔╩╦╠═╬╧"
    U"╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀"
    U"αßΓπΣσµτΦΘΩδ∞φε∩"
    U"≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0";

// Plain look-alikes, the same layout. Lines fall back to + - | where the terminal has no
// line-drawing set; accented letters lose their accents.
constexpr char asciiLook[256 + 1] =
    " oo****.#o#oodd*"
    "><|!PS-|^v><L-^v"
    " !\"#$%&'()*+,-./"
    "0123456789:;<=>?"
    "@ABCDEFGHIJKLMNO"
    "PQRSTUVWXYZ[\\]^_"
    "`abcdefghijklmno"
    "pqrstuvwxyz{|}~^"
    "CueaaaaceeeiiiAA"
    "EaAooouuyOUcLYPf"
    "aiounNao?--%%!<>"
    "###|++++++|+++++"
    "++++-++++++++=++"
    "+++++++++++#####"
    "aBGpSsutFOOd8fen"
    "=+><||/~o..vn2# ";

// VT100 line-drawing letters for codes 176-223: doubled lines fall back to single ones.
constexpr char lineLetters[48 + 1] =
    "aaaxuuukkuxkjjjk"
    "mvwtqnttmlvwtqnv"
    "vwwmmllnnjl00000";

// Curses colour numbers of the PC's eight base colours (curses swaps blue with red, cyan with brown).
constexpr uint8_t cursesBase[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// How light each PC colour looks, to choose which of two goes in front without colours.
constexpr uint8_t lightness[16] = {0, 1, 4, 5, 2, 3, 4, 7, 3, 4, 7, 8, 5, 6, 8, 9};

Look eightColours(uint8_t fg, uint8_t bg) {
    Look l;
    // Grey text is the plain white; bold black would vanish on the many black backgrounds.
    l.fg = fg == 8 ? 7 : cursesBase[fg & 7];
    l.bold = fg > 8;
    // Grey behind is dark, so black; the other bright backgrounds lose their brightness only.
    l.bg = bg == 8 ? 0 : cursesBase[bg & 7];
    if (l.fg == l.bg && fg != bg) {
        bool lightBehind = l.bg == 7 || l.bg == 6 || l.bg == 3 || l.bg == 2;
        l.fg = lightBehind ? 0 : 7;
        l.bold = !lightBehind && fg > 8;
    }
    return l;
}

}  // namespace

Look look(uint8_t fg, uint8_t bg, Palette palette) {
    bool blink = fg >= 16;
    fg &= 15;
    bg &= 15;
    Look l;
    switch (palette) {
    case Palette::sixteen:
        l.fg = static_cast<uint8_t>(cursesBase[fg & 7] + (fg & 8));
        l.bg = static_cast<uint8_t>(cursesBase[bg & 7] + (bg & 8));
        break;
    case Palette::eight:
        l = eightColours(fg, bg);
        break;
    case Palette::mono:
        l.reverse = lightness[bg] > lightness[fg];
        l.bold = !l.reverse && fg > 8;
        break;
    }
    l.blink = blink;
    return l;
}

char32_t unicode(uint8_t code) { return pc437[code]; }

Narrow narrow(uint8_t code) {
    char line = code >= 176 && code < 224 ? lineLetters[code - 176] : 0;
    return Narrow{asciiLook[code], line};
}

}  // namespace glyph
