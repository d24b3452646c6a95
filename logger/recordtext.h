// How a stored contact's texts are shown and printed: a portable station's prefix goes with its
// call and the rest of the report stays in the report column; the frequency the radio gave at
// the save (empty without a radio) is put into words where it shows.
#pragma once

#include <string>
#include <string_view>

namespace logger {

// A report split at its first "/": the portable prefix with the "/", and the exchange before it.
struct PortableSplit {
    std::string portable;   // from the first "/" on, trailing blanks removed; empty without one
    std::string exchange;   // before the "/"; the whole report (as given) when none comes first
    bool separated = false; // a "/" after the exchange split the report
};
PortableSplit splitAtPortable(std::string_view report);

// The numeric value of a frequency text (0 when it holds none).
double frequencyValue(std::string_view text);
// The log list and the live printer line: kHz from a radio, metres otherwise, empty for none.
std::string frequencyWithUnit(std::string_view stored, bool radioSelected);
// The last-contact rows: from its first digit 1-9 on, at most width characters (a field without
// such a digit as stored). There is no room for a unit before the frame.
std::string lastContactFrequency(std::string_view stored, int width);

}  // namespace logger
