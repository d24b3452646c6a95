// Keys as the programs expect them: one character, or code 0 followed by a PC scan code.
#pragma once

#include <cstdint>
#include <string>

namespace kb {

struct Key {
    uint8_t ch = 0;    // the character; 0 for an extended key
    uint8_t scan = 0;  // the scan code of an extended key
    // A character that came in a paste, not from a key: text for a field, never a command. It
    // equals no named key, so no hot key, Enter or answer to a question can come from a paste.
    bool pasted = false;
    constexpr bool extended() const { return ch == 0; }
    constexpr bool operator==(const Key&) const = default;
};

constexpr Key character(char c) { return Key{static_cast<uint8_t>(c), 0}; }
constexpr Key scanKey(uint8_t scan) { return Key{0, scan}; }
constexpr Key pastedCharacter(char c) { return Key{static_cast<uint8_t>(c), 0, true}; }

// Lower-case letters become capitals; every other key is unchanged.
constexpr Key upper(Key k) {
    if (k.ch >= 'a' && k.ch <= 'z') k.ch = static_cast<uint8_t>(k.ch - 'a' + 'A');
    return k;
}

// The key's text as BASIC's INKEY$ would give it: one byte, or NUL and the scan code.
std::string keyText(Key k);

// The ALT combination of a letter (either case); a Key{0,0} for anything else.
Key altLetter(char letter);

inline constexpr Key enter = character(13);
inline constexpr Key backspace = character(8);
inline constexpr Key esc = character(27);
inline constexpr Key tab = character(9);
inline constexpr Key space = character(' ');
inline constexpr Key ctrlC = character(3);
inline constexpr Key ctrlD = character(4);
inline constexpr Key ctrlE = character(5);
inline constexpr Key ctrlS = character(19);
inline constexpr Key ctrlW = character(23);
inline constexpr Key ctrlX = character(24);

inline constexpr Key f1 = scanKey(59);
inline constexpr Key f2 = scanKey(60);
inline constexpr Key f3 = scanKey(61);
inline constexpr Key f4 = scanKey(62);
inline constexpr Key f5 = scanKey(63);
inline constexpr Key f6 = scanKey(64);
inline constexpr Key f7 = scanKey(65);
inline constexpr Key f8 = scanKey(66);
inline constexpr Key f9 = scanKey(67);
inline constexpr Key f10 = scanKey(68);
inline constexpr Key ctrlF3 = scanKey(96);
inline constexpr Key ctrlF4 = scanKey(97);
inline constexpr Key ctrlF5 = scanKey(98);
inline constexpr Key ctrlF6 = scanKey(99);
inline constexpr Key ctrlF7 = scanKey(100);
inline constexpr Key ctrlF8 = scanKey(101);
inline constexpr Key ctrlF9 = scanKey(102);
inline constexpr Key ctrlF10 = scanKey(103);

inline constexpr Key home = scanKey(71);
inline constexpr Key up = scanKey(72);
inline constexpr Key pgUp = scanKey(73);
inline constexpr Key left = scanKey(75);
inline constexpr Key right = scanKey(77);
inline constexpr Key end = scanKey(79);
inline constexpr Key down = scanKey(80);
inline constexpr Key pgDn = scanKey(81);
inline constexpr Key ins = scanKey(82);
inline constexpr Key del = scanKey(83);
inline constexpr Key ctrlEnd = scanKey(117);
inline constexpr Key ctrlHome = scanKey(119);

inline constexpr Key altQ = scanKey(16);
inline constexpr Key altW = scanKey(17);
inline constexpr Key altE = scanKey(18);
inline constexpr Key altR = scanKey(19);
inline constexpr Key altT = scanKey(20);
inline constexpr Key altY = scanKey(21);
inline constexpr Key altU = scanKey(22);
inline constexpr Key altI = scanKey(23);
inline constexpr Key altO = scanKey(24);
inline constexpr Key altP = scanKey(25);
inline constexpr Key altA = scanKey(30);
inline constexpr Key altS = scanKey(31);
inline constexpr Key altD = scanKey(32);
inline constexpr Key altF = scanKey(33);
inline constexpr Key altG = scanKey(34);
inline constexpr Key altH = scanKey(35);
inline constexpr Key altJ = scanKey(36);
inline constexpr Key altK = scanKey(37);
inline constexpr Key altL = scanKey(38);
inline constexpr Key altZ = scanKey(44);
inline constexpr Key altX = scanKey(45);
inline constexpr Key altC = scanKey(46);
inline constexpr Key altV = scanKey(47);
inline constexpr Key altB = scanKey(48);
inline constexpr Key altN = scanKey(49);
inline constexpr Key altM = scanKey(50);

}  // namespace kb
