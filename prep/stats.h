// The contest in figures: contacts per clock hour by band, the best 60- and 10-minute rates and
// the operating time, as a table on the screen, a text ready to paste into a score-posting form
// and a chart of contacts per hour stacked by band (SVG). Figures are functions of the contacts
// read once; the menu item writes the files and shows the pages.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "prep/exportdata.h"
#include "prep/state.h"

namespace prep::stats {

// The bands of the table and the chart, lowest frequency first.
inline constexpr std::array<std::string_view, 8> bands = {"160", "80", "40", "20", "15", "10", "6", "2"};
inline constexpr int bandCount = static_cast<int>(bands.size());
// A gap between two contacts of this many minutes or more is off time.
inline constexpr int offTimeMinutes = 30;
// Hours on one page of the screen's table.
inline constexpr int hoursPerPage = 12;

struct HourRow {
    int hour = 0;  // the UTC hour, 0-23
    std::array<int, bandCount> perBand{};
    int total = 0;
};

// The most contacts inside a window of some minutes, and where it begins (minutes of the day).
struct Best {
    int contacts = 0;
    int startMinute = 0;
};

struct Figures {
    int contacts = 0;                // those with a time that can be read
    std::vector<HourRow> hours;      // every hour from the first contact's to the last's
    std::array<int, bandCount> bandTotals{};
    Best best60;
    Best best10;
    int operatingMinutes = 0;        // first to last contact, less the off time
    int untimed = 0;                 // contacts whose time could not be read, left out
};

// The minute of the day a stored time gives (HH:MM, HHMM); -1 when it gives none.
int minuteOfDay(std::string_view storedTime);

Figures compute(const std::vector<LoggedContact>& contacts);

// "14:05-15:04"
std::string window(const Best& b, int minutes);
// "11 h 32 min"
std::string duration(int minutes);

// The whole table with the rates, plain text with CR LF line ends.
std::string tableText(const Figures& f, std::string_view title);
// The chart: contacts per hour, each bar stacked by band, with axes and a legend.
std::string rateSvg(const Figures& f, std::string_view title);

// The files' names for a call: "VE3ABC-stats.txt", "VE3ABC-rate.svg".
std::string textFileName(std::string_view base);
std::string chartFileName(std::string_view base);

// Menu item 4: reads every log once, writes both files, then shows the table a page at a time.
Outcome showStatistics(Tallyup& t);

}  // namespace prep::stats
