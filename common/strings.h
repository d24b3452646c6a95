// The few text helpers both programs need beyond std::string_view's own (starts_with,
// ends_with): defined here once. Letters are ASCII; the data files hold nothing else.
#pragma once

#include <algorithm>
#include <initializer_list>
#include <string>
#include <string_view>

namespace strings {

inline bool contains(std::string_view s, std::string_view part) { return s.find(part) != std::string_view::npos; }

inline bool oneOf(std::string_view s, std::initializer_list<std::string_view> options) {
    return std::find(options.begin(), options.end(), s) != options.end();
}

inline char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

inline std::string upper(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = upper(c);
    return out;
}

inline bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) { return upper(x) == upper(y); });
}

// The digits a text begins with ("599" of "599-ONT").
inline std::string_view leadingDigits(std::string_view s) {
    size_t n = 0;
    while (n < s.size() && s[n] >= '0' && s[n] <= '9') ++n;
    return s.substr(0, n);
}

// Text as XML character data or an attribute value: the five specials escaped, anything but
// printable ASCII as "?" (the feed, the scoreboard and the rate chart read none of it).
inline std::string xmlText(std::string_view s) {
    std::string out;
    for (char c : s) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&apos;"; break;
            default: out += (c >= 0x20 && c < 0x7f) ? c : '?';
        }
    }
    return out;
}

}  // namespace strings
