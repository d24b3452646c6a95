#include "prep/strings.h"

#include <algorithm>

namespace prep {

bool allDigits(std::string_view s) { return !s.empty() && std::all_of(s.begin(), s.end(), isDigit); }

std::string_view trimmed(std::string_view s) {
    size_t a = s.find_first_not_of(' ');
    if (a == std::string_view::npos) return {};
    return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

std::string capitals(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = capital(c);
    return out;
}

void makePrintable(std::string& text, size_t from) {
    // Without a branch, so that the compiler can do many bytes at a time: this runs over
    // every byte of every file.
    char* p = text.data();
    for (size_t i = from, n = text.size(); i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(p[i]);
        p[i] = static_cast<unsigned char>(c - 0x20) > 0x5e ? '?' : static_cast<char>(c);
    }
}

std::string printable(std::string_view text) {
    std::string out(text);
    makePrintable(out);
    return out;
}

std::string token(std::string_view text) {
    std::string out = printable(text);
    out.erase(std::remove(out.begin(), out.end(), ' '), out.end());
    return out;
}

}  // namespace prep
