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

}  // namespace

char32_t unicode(uint8_t code) { return pc437[code]; }

Narrow narrow(uint8_t code) {
    char line = code >= 176 && code < 224 ? lineLetters[code - 176] : 0;
    return Narrow{asciiLook[code], line};
}

}  // namespace glyph
