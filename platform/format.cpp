/*
 * Turns numbers into text for columns and data files. masked() rounds, groups and pads to the
 * width of its mask, grown() strips its overflow mark, and plain() puts the sign place and a
 * trailing blank round shortest(). NaN and infinities come out as zero.
 */
#include "platform/format.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace numtext {
namespace {

// Whole-number digits of |value|, grouped by three when asked.
std::string digits(double magnitude, bool grouped) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.0f", magnitude);
    std::string raw = buf;
    if (!grouped) return raw;
    std::string out;
    // The size of the short first group: "1234567" has lead 1, so commas go before indexes 1 and
    // 4, giving "1,234,567".
    int lead = static_cast<int>(raw.size()) % 3;
    for (size_t i = 0; i < raw.size(); ++i) {
        if (i != 0 && static_cast<int>(i) % 3 == lead) out.push_back(',');
        out.push_back(raw[i]);
    }
    if (!out.empty() && out.front() == ',') out.erase(out.begin());
    return out;
}

}  // namespace

std::string masked(std::string_view mask, double value) {
    if (!std::isfinite(value)) value = 0;
    // Rounded before the sign is tested: -0.4 becomes -0, which is not below 0, so no "-" is
    // shown.
    double rounded = std::round(value);
    bool grouped = mask.find(',') != std::string_view::npos;
    std::string body = digits(std::fabs(rounded), grouped);
    if (rounded < 0) body.insert(body.begin(), '-');
    size_t width = mask.size();
    // Commas and the sign take places too: -12345 in "##,###" needs seven of six and gives
    // "%-12,345".
    if (body.size() > width) return "%" + body;
    return std::string(width - body.size(), ' ') + body;
}

std::string grown(std::string_view mask, double value) {
    std::string text = masked(mask, value);
    if (!text.empty() && text.front() == '%') text.erase(0, 1);
    return text;
}

std::string plain(double value) {
    if (!std::isfinite(value)) value = 0;
    std::string s = shortest(value);
    if (value >= 0) s.insert(s.begin(), ' ');
    s.push_back(' ');
    return s;
}

std::string shortest(double value) {
    if (!std::isfinite(value)) return "0";
    if (value == 0) return "0";
    // Left to to_chars, 100000 would become the shorter "1e+05".
    if (std::fabs(value) < 1e15 && value == std::floor(value)) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.0f", value);
        return buf;
    }
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, res.ptr);
}

// The sign comes on top of width: -7 in 4 gives "-0007".
std::string zeroPadded(long value, int width) {
    std::string s = std::to_string(value < 0 ? -value : value);
    if (static_cast<int>(s.size()) < width) s.insert(0, width - s.size(), '0');
    if (value < 0) s.insert(s.begin(), '-');
    return s;
}

}  // namespace numtext
