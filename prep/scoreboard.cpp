/*
 * Turns one ScoreboardPost into a complete XML document, appended to a single string in the order
 * the elements appear. Tallies flow upward: logs are summed by band and mode, those sums into a
 * total for each mode, and the two totals into the grand total. A log whose band is not in the
 * band table therefore reaches none of the breakdown figures. The claimed score is taken from the
 * post, not worked out from these sums.
 */
#include "prep/scoreboard.h"

#include <array>
#include <cstdio>

#include "common/strings.h"
#include "prep/cabrillo3.h"
#include "prep/exportdata.h"

namespace prep {
namespace {

// First the band as logBand gives it, then the name written to the XML. The order here is also the
// order of the breakdown lines.
constexpr std::array<std::pair<std::string_view, std::string_view>, 8> bandNames = {{
    {"160", "160"}, {"80", "80"}, {"40", "40"}, {"20", "20"}, {"15", "15"}, {"10", "10"}, {"6", "50"}, {"2", "144"},
}};

// Whole digits without an exponent, so 1234567 stays "1234567"; a fraction is rounded.
std::string number(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.0f", v);
    return buf;
}

struct Sums {
    double qso = 0, points = 0, mults = 0;
    void add(const logfiles::PointTally& t) {
        qso += t.contacts;
        points += t.points;
        mults += t.multipliers;
    }
    // A log with contacts but no points still counts as having something to show.
    bool any() const { return qso != 0 || points != 0 || mults != 0; }
};

// band and mode go into the attributes unescaped, so pass only fixed words that need no escaping.
void breakdownLines(std::string& out, std::string_view band, std::string_view mode, const Sums& s) {
    const std::string attrs = " band=\"" + std::string(band) + "\" mode=\"" + std::string(mode) + "\"";
    out += "    <qso" + attrs + ">" + number(s.qso) + "</qso>\n";
    out += "    <point" + attrs + ">" + number(s.points) + "</point>\n";
    out += "    <mult" + attrs + " type=\"province\">" + number(s.mults) + "</mult>\n";
}

}  // namespace

std::string_view scoreboardBand(std::string_view metres) {
    for (const auto& [m, name] : bandNames)
        if (m == metres) return name;
    return {};
}

std::string dynamicResultsXml(const ScoreboardPost& p) {
    const EntryInfo& e = p.entry;
    bool cw = false, phone = false;
    for (const LogScore& l : p.logs) {
        if (l.tally.contacts <= 0) continue;
        (logMode(l.logName) == "CW" ? cw : phone) = true;
    }
    // Only logs with contacts decide the mode: 12 in 40CW and 0 in 40PH give "CW". With no
    // contacts at all it is "MIXED".
    const std::string mode = cw && phone ? "MIXED" : cw ? "CW" : phone ? "SSB" : "MIXED";
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<dynamicresults>\n";
    out += "  <contest>" + std::string(cabrillo3Contest(e)) + "</contest>\n";
    out += "  <call>" + strings::xmlText(p.call) + "</call>\n";
    out += "  <ops>" + strings::xmlText(operators(e)) + "</ops>\n";
    // Codes 5 to 7 are MULTI-OP, but only 7 is UNLIMITED; 5 and 6 keep ONE transmitter.
    out += "  <class ops=\"" + std::string(e.multiOperator() ? "MULTI-OP" : "SINGLE-OP") + "\" mode=\"" + mode +
           "\" power=\"" + std::string(categoryPower(e)) + "\" bands=\"" + strings::xmlText(categoryBand(e)) +
           "\" transmitter=\"" + (e.categoryCode == multiMultiAny ? "UNLIMITED" : "ONE") +
           "\" assisted=\"NON-ASSISTED\"/>\n";
    out += "  <club>" + strings::xmlText(e.clubName) + "</club>\n";
    out += "  <soft>" + strings::xmlText(p.software) + "</soft>\n";
    out += "  <version>" + strings::xmlText(p.version) + "</version>\n";
    out += "  <qth>\n    <stprvoth>" + strings::xmlText(ownProvince(e)) + "</stprvoth>\n  </qth>\n";
    out += "  <breakdown>\n";
    Sums all, byMode[2];
    for (const auto& [metres, name] : bandNames) {
        Sums modes[2];  // CW, PH
        for (const LogScore& l : p.logs)
            if (logBand(l.logName) == metres) modes[logMode(l.logName) == "CW" ? 0 : 1].add(l.tally);
        for (int m = 0; m < 2; ++m) {
            if (!modes[m].any()) continue;
            breakdownLines(out, name, m == 0 ? "CW" : "PH", modes[m]);
            byMode[m].qso += modes[m].qso;
            byMode[m].points += modes[m].points;
            byMode[m].mults += modes[m].mults;
        }
    }
    for (int m = 0; m < 2; ++m) {
        // Totals are written even when zero, unlike the band lines. With 10 contacts in 40CW and 5
        // in 20CW, the CW total is 15.
        breakdownLines(out, "total", m == 0 ? "CW" : "PH", byMode[m]);
        all.qso += byMode[m].qso;
        all.points += byMode[m].points;
        all.mults += byMode[m].mults;
    }
    breakdownLines(out, "total", "ALL", all);
    out += "  </breakdown>\n";
    out += "  <score>" + number(p.score) + "</score>\n";
    out += "  <timestamp>" + strings::xmlText(p.timestamp) + "</timestamp>\n";
    out += "</dynamicresults>\n";
    return out;
}

}  // namespace prep
