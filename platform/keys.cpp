#include "platform/keys.h"

namespace kb {

std::string keyText(Key k) {
    if (!k.extended()) return std::string(1, static_cast<char>(k.ch));
    return std::string{'\0', static_cast<char>(k.scan)};
}

Key altLetter(char letter) {
    // PC scan codes of the letter keys, a to z.
    static constexpr uint8_t scans[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                          49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
    if (letter >= 'A' && letter <= 'Z') letter = static_cast<char>(letter - 'A' + 'a');
    if (letter < 'a' || letter > 'z') return Key{0, 0};
    return scanKey(scans[letter - 'a']);
}

}  // namespace kb
