/*
 * Turns logged contacts into hourly counts, best rates and operating time, and shows these as a
 * screen table, a text file and an SVG chart. compute is the step that looks at the contacts; the
 * writers and the screen work from the Figures it returns, so their numbers agree. showStatistics
 * runs the chain: read the logs, compute, write both files, then page through the table until
 * another key ends it. A band is handled by its index in bands, which also picks its count and its
 * colour. Times are minutes of the day, 0 to 1439, without a date.
 */
#include "prep/stats.h"

#include <algorithm>
#include <cstdio>

#include "common/logfiles.h"
#include "common/strings.h"
#include "prep/display.h"
#include "prep/mailin.h"

namespace prep::stats {
namespace {

constexpr int minutesPerDay = 24 * 60;

// The -1 for a log whose band is not in the list makes compute set the contact aside, so it must
// be tested before the result is used as an index.
int bandIndex(std::string_view logName) {
    const std::string band = logBand(logName);
    for (int i = 0; i < bandCount; ++i)
        if (bands[static_cast<size_t>(i)] == band) return i;
    return -1;
}

// The most minutes that fall inside any window of width minutes, and the earliest such start.
Best bestWindow(const std::vector<int>& sorted, int width) {
    // Stays at no contacts and minute 0 when sorted is empty.
    Best b;
    size_t first = 0;
    // Two indexes move forward over the minutes, which must be in ascending order: last takes in
    // one contact, then first drops those that are width minutes or more older. Neither goes back,
    // so one pass is enough.
    for (size_t last = 0; last < sorted.size(); ++last) {
        while (sorted[last] - sorted[first] >= width) ++first;
        const int n = static_cast<int>(last - first + 1);
        // Only a larger count replaces the best, which keeps the earliest start on a tie. With
        // minutes 0, 10, 59, 60 and a width of 60, the window from 0 holds three; at 60 the first
        // drops out, three remain again, and the start stays 0.
        if (n > b.contacts) b = Best{n, sorted[first]};
    }
    return b;
}

std::string clock(int minute) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02d:%02d", (minute / 60) % 24, minute % 60);
    return buf;
}

// A text already as wide as the column comes back uncut and without a blank before it, which is
// why widthsOf leaves room for one.
std::string rightAligned(const std::string& s, size_t width) {
    return s.size() >= width ? s : std::string(width - s.size(), ' ') + s;
}

// The widths of the table's columns: a band's six places and the total's seven, each wider
// only where its largest figure (the totals row's) would leave no blank before it.
struct Widths {
    size_t band = 6;
    size_t total = 7;
};
// An hour's figure can't exceed its column's total, so measuring the totals is enough. A band
// total of 99999 still fits the six places; 100000 has six digits and widens every band column to
// seven.
Widths widthsOf(const Figures& f) {
    Widths w;
    for (int n : f.bandTotals) w.band = std::max(w.band, std::to_string(n).size() + 1);
    w.total = std::max(w.total, std::to_string(f.contacts).size() + 1);
    return w;
}

// The heading of the table's columns and one row of it, as the screen and the text share them.
std::string headingLine(const Widths& w) {
    // These eight characters match the eight that rowLine gives its label; change both together or
    // the figures no longer stand under their headings.
    std::string s = "Hour UTC";
    for (std::string_view b : bands) s += rightAligned(std::string(b), w.band);
    return s + rightAligned("Total", w.total);
}
std::string rowLine(const Widths& w, std::string_view label, const std::array<int, bandCount>& perBand, int total) {
    std::string s(label);
    s.resize(8, ' ');
    for (int n : perBand) s += rightAligned(std::to_string(n), w.band);
    return s + rightAligned(std::to_string(total), w.total);
}
std::string hourLabel(int hour) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02d00", hour);
    return buf;
}

std::vector<std::string> rateLines(const Figures& f) {
    return {
        "Best 60 minutes: " + std::to_string(f.best60.contacts) + " contacts (" + window(f.best60, 60) + " UTC)",
        "Best 10 minutes: " + std::to_string(f.best10.contacts) + " contacts, " + std::to_string(f.best10.contacts * 6) +
            " an hour (" + window(f.best10, 10) + " UTC)",
        "Operating time:  " + duration(f.operatingMinutes) + " (a gap of " + std::to_string(offTimeMinutes) +
            " minutes or more is off time)",
    };
}

// The colours of the bands on the screen and in the chart, in the order of bands.
constexpr std::array<int, bandCount> screenColours = {text::brown,      text::magenta, text::lightRed,
                                                      text::lightBlue,  text::lightGreen, text::yellow,
                                                      text::lightMagenta, text::white};
// Indexed by band like screenColours. A band added to bands needs a colour in both arrays, since a
// list that is too short still compiles and fills up with 0 or an empty text.
constexpr std::array<std::string_view, bandCount> chartColours = {"#8c564b", "#9467bd", "#d62728", "#1f77b4",
                                                                  "#2ca02c", "#ff7f0e", "#e377c2", "#7f7f7f"};

std::string title(const EntryInfo& e, std::string_view call) {
    const std::string contest = e.contest == "W" ? "RAC Winter Contest" : "RAC Canada Day Contest";
    return std::string(call) + "  " + contest + (e.year.empty() ? "" : " " + e.year);
}

// One page of hours: the table, a bar per hour stacked by band, the rates below.
void drawPage(text::Screen& s, const Figures& f, const std::string& heading, int page, int pages) {
    text::colours(s, text::brightWhite, text::blue);
    text::clear(s);
    sayCentred(s, 2, text::yellow, heading);  // under the banner every screen keeps
    const Widths w = widthsOf(f);
    // The bars follow the table, fifteen cells after a table of the usual widths.
    const int barCol = std::max(65, static_cast<int>(headingLine(w).size()) + 2);
    // With the usual widths the table takes 8 + 8 * 6 + 7 = 63 places, so the bars start in column
    // 65 and have 15 cells, 65 to 79. A wider table moves the start right and shortens the bars,
    // and the heading is cut to match.
    const int barWidth = 80 - barCol;
    say(s, 3, 1, text::yellow, headingLine(w));
    say(s, 3, barCol, text::yellow, std::string("Per hour").substr(0, static_cast<size_t>(barWidth)));
    // The scale comes from the busiest hour of the whole contest, not of this page, so that bars
    // on different pages can be compared.
    int most = 1;
    for (const HourRow& h : f.hours) most = std::max(most, h.total);
    const size_t from = static_cast<size_t>(page * hoursPerPage);
    for (size_t i = from; i < f.hours.size() && i < from + hoursPerPage; ++i) {
        const HourRow& h = f.hours[i];
        // Twelve hours fill rows 4 to 15. The totals stand at row 17 whatever the page holds, so a
        // larger hoursPerPage needs the rows below moved too.
        const int row = 4 + static_cast<int>(i - from);
        say(s, row, 1, text::brightWhite, rowLine(w, hourLabel(h.hour), h.perBand, h.total));
        // Each band's share of the bar ends where its running total falls on the scale.
        int before = 0, drawn = 0;
        for (int b = 0; b < bandCount; ++b) {
            before += h.perBand[static_cast<size_t>(b)];
            // Rounded up, so that an hour with a single contact still shows a cell: with 15 cells
            // and a busiest hour of 30, one contact ends at (15 + 29) / 30 = 1. Rounding the
            // running total instead of each band keeps the bar within barWidth; a second band with
            // one contact also ends at 1 and draws nothing.
            const int ends = (before * barWidth + most - 1) / most;
            for (; drawn < ends; ++drawn) {
                text::Cell& c = s.at(row, barCol + drawn);
                c.ch = 219;
                c.fg = static_cast<uint8_t>(screenColours[static_cast<size_t>(b)]);
                c.bg = text::blue;
            }
        }
    }
    // The totals are those of the whole contest on each page, not the sum of the rows shown.
    say(s, 17, 1, text::lightCyan, rowLine(w, "Total", f.bandTotals, f.contacts));
    int row = 19;
    for (const std::string& line : rateLines(f)) say(s, row++, 1, text::brightWhite, line);
    int col = 1;
    for (int b = 0; b < bandCount; ++b) {
        text::Cell& c = s.at(23, col);
        c.ch = 219;
        c.fg = static_cast<uint8_t>(screenColours[static_cast<size_t>(b)]);
        col = say(s, 23, col + 2, text::brightWhite, std::string(bands[static_cast<size_t>(b)]) + "m") + 2;
    }
    std::string keys = "Hours " + std::to_string(from + 1) + "-" +
                       std::to_string(std::min(f.hours.size(), from + hoursPerPage)) + " of " +
                       std::to_string(f.hours.size());
    if (pages > 1) keys += ".  PgDn, PgUp: the other hours.";
    showMessage(s, keys + "  Any other key: the menu.");
}

}  // namespace

// Takes "18:05", "1805" and either with blanks after it, all giving 18 * 60 + 5 = 1085. The colon
// is removed only from the third place of five characters, so "9:05" gives -1, as does "2400" by
// the range check.
int minuteOfDay(std::string_view stored) {
    std::string t = logfiles::trimRight(stored);
    if (t.size() == 5 && t[2] == ':') t.erase(2, 1);
    if (t.size() != 4 || !std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; })) return -1;
    const int h = (t[0] - '0') * 10 + (t[1] - '0'), m = (t[2] - '0') * 10 + (t[3] - '0');
    if (h > 23 || m > 59) return -1;
    return h * 60 + m;
}

Figures compute(const std::vector<LoggedContact>& contacts) {
    Figures f;
    std::vector<int> minutes;
    std::array<std::array<int, bandCount>, 24> byHour{};
    for (const LoggedContact& c : contacts) {
        const int minute = minuteOfDay(c.record.time);
        const int band = bandIndex(c.logName);
        // A contact counts in all the figures or in none: one without a readable time or a listed
        // band goes to untimed alone, so contacts and untimed add up to the size of the list.
        if (minute < 0 || band < 0) {
            ++f.untimed;
            continue;
        }
        minutes.push_back(minute);
        ++byHour[static_cast<size_t>(minute / 60)][static_cast<size_t>(band)];
        ++f.bandTotals[static_cast<size_t>(band)];
    }
    f.contacts = static_cast<int>(minutes.size());
    // Must come before front() and back(), which need at least one element. The figures then keep
    // their zeros and hours stays empty, which the drawing code allows for.
    if (minutes.empty()) return f;
    // bestWindow and the gaps below both depend on this order; the contacts arrive log by log.
    std::sort(minutes.begin(), minutes.end());
    // Hours without contacts between the first and the last get a row of zeros, so the table and
    // the chart keep an even time scale: contacts at 14:50 and 16:10 give rows 14, 15 and 16.
    for (int h = minutes.front() / 60; h <= minutes.back() / 60; ++h) {
        HourRow row{h, byHour[static_cast<size_t>(h)], 0};
        for (int n : row.perBand) row.total += n;
        f.hours.push_back(row);
    }
    f.best60 = bestWindow(minutes, 60);
    f.best10 = bestWindow(minutes, 10);
    for (size_t i = 1; i < minutes.size(); ++i) {
        const int gap = minutes[i] - minutes[i - 1];
        // Short gaps are added up instead of taking breaks off the whole span. Minutes 0, 10, 45
        // and 50 have gaps of 10, 35 and 5; the 35 is off time, which leaves 15. A gap of exactly
        // offTimeMinutes is left out as well.
        if (gap < offTimeMinutes) f.operatingMinutes += gap;
    }
    return f;
}

std::string window(const Best& b, int minutes) {
    // The end shown is the last minute inside the window, hence the - 1: 60 minutes from 14:05
    // (845) end at 904, 15:04. The remainder carries a late window past midnight, so one from
    // 23:30 ends at 00:29.
    return clock(b.startMinute) + "-" + clock((b.startMinute + minutes - 1) % minutesPerDay);
}

std::string duration(int minutes) { return std::to_string(minutes / 60) + " h " + std::to_string(minutes % 60) + " min"; }

std::string tableText(const Figures& f, std::string_view heading) {
    const Widths w = widthsOf(f);
    std::string out = std::string(heading) + "\r\n\r\nContacts per hour, both modes\r\n\r\n" + headingLine(w) + "\r\n";
    for (const HourRow& h : f.hours) out += rowLine(w, hourLabel(h.hour), h.perBand, h.total) + "\r\n";
    out += rowLine(w, "Total", f.bandTotals, f.contacts) + "\r\n\r\n";
    for (const std::string& line : rateLines(f)) out += line + "\r\n";
    // Added only when something was set aside, so a complete log gives a text without this line.
    if (f.untimed > 0) out += std::to_string(f.untimed) + " contacts without a time that can be read are left out.\r\n";
    return out;
}

std::string rateSvg(const Figures& f, std::string_view heading) {
    constexpr int width = 800, height = 420, left = 60, right = 110, top = 50, bottom = 50;
    const int plotW = width - left - right, plotH = height - top - bottom;
    int most = 1;
    for (const HourRow& h : f.hours) most = std::max(most, h.total);
    // A round step for the axis: 1, 2 or 5 times a power of ten, about five of them.
    int step = 1;
    // Takes the first step that fits in most five whole times. For most = 37 the steps 1, 2 and 5
    // give 37, 18 and 7, and 10 gives 3, so the step is 10 and the axis ends at 40. Whole-number
    // division lets 59 keep step 10 as well, with the axis at 60.
    for (int s : {1, 2, 5, 10, 20, 50, 100, 200, 500, 1000, 2000, 5000}) {
        step = s;
        if (most / s <= 5) break;
    }
    const int axisMax = (most + step - 1) / step * step;
    // SVG counts y downwards, so a larger n gives a smaller y: 0 lies at 370 and axisMax at 50.
    // The division relies on axisMax being above 0, which most starting at 1 ensures even without
    // contacts.
    auto y = [&](int n) { return top + plotH - n * plotH / axisMax; };

    std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(width) +
                      "\" height=\"" + std::to_string(height) + "\" viewBox=\"0 0 " + std::to_string(width) + " " +
                      std::to_string(height) + "\" font-family=\"sans-serif\" font-size=\"12\">\n";
    svg += "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
    // The heading is the one text here that the caller supplies, so it goes through xmlText before
    // it enters the markup; the rest is numbers and constants.
    svg += "<text x=\"" + std::to_string(width / 2) + "\" y=\"28\" text-anchor=\"middle\" font-size=\"16\">" +
           strings::xmlText(heading) + ": contacts per hour (UTC)</text>\n";
    for (int n = 0; n <= axisMax; n += step) {
        svg += "<line x1=\"" + std::to_string(left) + "\" x2=\"" + std::to_string(left + plotW) + "\" y1=\"" +
               std::to_string(y(n)) + "\" y2=\"" + std::to_string(y(n)) + "\" stroke=\"#dddddd\"/>\n";
        svg += "<text x=\"" + std::to_string(left - 6) + "\" y=\"" + std::to_string(y(n) + 4) +
               "\" text-anchor=\"end\">" + std::to_string(n) + "</text>\n";
    }
    // At least one slot, so that the division below also works with no hours.
    const int slots = std::max<int>(1, static_cast<int>(f.hours.size()));
    // Whole pixels: 24 hours share 630 as 26 each, with bars 18 wide set 4 in from the slot's left
    // edge.
    const int slotW = plotW / slots;
    const int barW = std::max(1, slotW * 7 / 10);
    for (size_t i = 0; i < f.hours.size(); ++i) {
        const HourRow& h = f.hours[i];
        const int x = left + static_cast<int>(i) * slotW + (slotW - barW) / 2;
        int below = 0;
        for (int b = 0; b < bandCount; ++b) {
            const int n = h.perBand[static_cast<size_t>(b)];
            if (n == 0) continue;
            // The height is the difference between two rounded edges, not n scaled by itself, so
            // that stacked bands meet without a gap or an overlap. On an axis of 60, single
            // contacts end at 365, 360 and 354 and are 5, 5 and 6 high.
            svg += "<rect x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y(below + n)) + "\" width=\"" +
                   std::to_string(barW) + "\" height=\"" + std::to_string(y(below) - y(below + n)) + "\" fill=\"" +
                   std::string(chartColours[static_cast<size_t>(b)]) + "\"><title>" + hourLabel(h.hour) + " " +
                   std::string(bands[static_cast<size_t>(b)]) + " m: " + std::to_string(n) + "</title></rect>\n";
            below += n;
        }
        svg += "<text x=\"" + std::to_string(x + barW / 2) + "\" y=\"" + std::to_string(top + plotH + 16) +
               "\" text-anchor=\"middle\" font-size=\"10\">" + hourLabel(h.hour).substr(0, 2) + "</text>\n";
    }
    svg += "<line x1=\"" + std::to_string(left) + "\" x2=\"" + std::to_string(left + plotW) + "\" y1=\"" +
           std::to_string(top + plotH) + "\" y2=\"" + std::to_string(top + plotH) + "\" stroke=\"#000000\"/>\n";
    svg += "<line x1=\"" + std::to_string(left) + "\" x2=\"" + std::to_string(left) + "\" y1=\"" +
           std::to_string(top) + "\" y2=\"" + std::to_string(top + plotH) + "\" stroke=\"#000000\"/>\n";
    // The legend, highest band on top as the bars stack.
    for (int b = bandCount - 1, row = 0; b >= 0; --b, ++row) {
        const int ly = top + row * 22;
        svg += "<rect x=\"" + std::to_string(width - right + 20) + "\" y=\"" + std::to_string(ly) +
               "\" width=\"14\" height=\"14\" fill=\"" + std::string(chartColours[static_cast<size_t>(b)]) + "\"/>\n";
        svg += "<text x=\"" + std::to_string(width - right + 40) + "\" y=\"" + std::to_string(ly + 12) + "\">" +
               std::string(bands[static_cast<size_t>(b)]) + " m (" + std::to_string(f.bandTotals[static_cast<size_t>(b)]) +
               ")</text>\n";
    }
    svg += "<text x=\"" + std::to_string(left) + "\" y=\"" + std::to_string(height - 12) + "\">" +
           std::to_string(f.contacts) + " contacts; best 60 minutes " + std::to_string(f.best60.contacts) +
           "; operating time " + duration(f.operatingMinutes) + "</text>\n";
    svg += "</svg>\n";
    return svg;
}

std::string textFileName(std::string_view base) { return std::string(base) + "-stats.txt"; }
std::string chartFileName(std::string_view base) { return std::string(base) + "-rate.svg"; }

// The file name is settled before any log is read, and a failure at any step returns before the
// pages are shown.
Outcome showStatistics(Tallyup& t) {
    std::optional<std::string> base = outputBase(t.entry.chiefCall);
    if (!base) return Outcome::failed("NOT WRITTEN: the chief operator's call gives no file name.");
    const std::string dir = t.io.dataDir();
    ContactListReading list = readLoggedContacts(dir);
    if (list.error != FileError::none)
        return Outcome::failed(fileFailureMessage(dir, "NOT WRITTEN, cannot read ", list.failedFile, list.error, "."));
    const Figures f = compute(list.contacts);
    const std::string heading = title(t.entry, *base);
    // Both texts are built in full before the first file is replaced, and the table's text is
    // written before the chart.
    for (const auto& [name, bytes] : {std::pair{textFileName(*base), tableText(f, heading)},
                                      std::pair{chartFileName(*base), rateSvg(f, heading)}}) {
        if (FileError e = logfiles::replaceFile(dir, name, bytes); e != FileError::none)
            return Outcome::failed(fileFailureMessage(dir, "NOT WRITTEN: ", name, e, "."));
    }
    // Rounded up, so 13 hours make two pages; at least one, so that an empty log still shows its
    // screen.
    const int pages = std::max<int>(1, (static_cast<int>(f.hours.size()) + hoursPerPage - 1) / hoursPerPage);
    for (int page = 0;;) {
        drawPage(t.screen(), f, heading, page, pages);
        std::optional<kb::Key> k = readKey(t.io);
        if (!k) return noKey(t.io);
        // PgDn on the last page and PgUp on the first match none of the branches and just draw the
        // same page again; a key other than these two leaves the loop.
        if (*k == kb::pgDn && page + 1 < pages) ++page;
        else if (*k == kb::pgUp && page > 0) --page;
        else if (*k != kb::pgDn && *k != kb::pgUp) break;
    }
    return Outcome(Outcome::done, "Written: " + textFileName(*base) + " and " + chartFileName(*base) + ".");
}

}  // namespace prep::stats
