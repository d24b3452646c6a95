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

}  // namespace prep
