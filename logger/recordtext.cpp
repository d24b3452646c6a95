/*
 * Splits reports at the portable slash and words stored frequencies; the number alone decides
 * between kHz and metres.
 */
#include "logger/recordtext.h"

#include <cmath>
#include <cstdlib>

#include "common/logfiles.h"

namespace logger {

PortableSplit splitAtPortable(std::string_view report) {
    const size_t slash = report.find('/');
    // "59ON/VE3 " gives portable "/VE3" and exchange "59ON"; a leading slash leaves the whole
    // report as the exchange too.
    if (slash == std::string_view::npos) return {"", std::string(report), false};
    if (slash == 0) return {logfiles::trimRight(report), std::string(report), false};
    return {logfiles::trimRight(report.substr(slash)), std::string(report.substr(0, slash)), true};
}

// strtod needs a terminated string, hence the copy; it reads only the leading number.
double frequencyValue(std::string_view text) { return std::strtod(std::string(text).c_str(), nullptr); }

bool inKilohertz(std::string_view stored) { return frequencyValue(stored) > 6; }

std::string frequencyWithUnit(std::string_view stored) {
    std::string f = logfiles::trimRight(stored);
    double value = frequencyValue(f);
    if (value > 6) return f + " kHz";
    // Zero or text without a number falls through to empty.
    if (value != 0) return f + " Metres";
    return "";
}

std::string lastContactFrequency(std::string_view stored, int width) {
    size_t first = stored.find_first_of("123456789");
    std::string shown;
    if (first == std::string_view::npos)
        shown = std::string(stored);
    else if (double value = frequencyValue(stored); value > 6)
        shown = std::to_string(std::llround(value)) + "k";
    else
        shown = logfiles::trimRight(stored.substr(first)) + "m";
    // The cut comes after the unit is added, so "14025k" at width 5 loses its "k".
    return shown.substr(0, static_cast<size_t>(width));
}

}  // namespace logger
