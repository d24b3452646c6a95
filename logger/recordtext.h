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
// A stored frequency's unit goes by its value: kHz above 6 (a radio's reading), metres for a
// band number below 7. The text holds its own meaning, whatever radio the run has.
bool inKilohertz(std::string_view stored);
// The log list and the live printer line: "14025.0 kHz", "2 Metres", empty for none.
std::string frequencyWithUnit(std::string_view stored);
// The last-contact rows, at most width characters: whole kHz and "k" ("14025k"), metres and
// "m" ("2m"); a field without a digit 1-9 as stored.
std::string lastContactFrequency(std::string_view stored, int width);

}  // namespace logger
