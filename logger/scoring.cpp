#include "logger/scoring.h"

#include <algorithm>

#include "logger/bandmode.h"
#include "logger/callsign.h"
#include "logger/displays.h"
#include "logger/entry.h"
#include "platform/format.h"

namespace logger {
namespace {

using logfiles::Province;

bool startsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }
bool endsWith(std::string_view s, std::string_view p) {
    return s.size() >= p.size() && s.substr(s.size() - p.size()) == p;
}
bool contains(std::string_view s, std::string_view part) { return s.find(part) != std::string_view::npos; }

bool oneOf(std::string_view p, std::initializer_list<std::string_view> options) {
    return std::find(options.begin(), options.end(), p) != options.end();
}

// The province rules, first match wins; "needs" is a text the report must contain.
struct ProvinceRule {
    std::initializer_list<std::string_view> prefixes;
    std::string_view needs;
    Province province;
};

const ProvinceRule provinceRules[] = {
    {{"VO1", "VO2"}, "", logfiles::NF},
    {{"VY2"}, "", logfiles::PE},
    {{"VE1", "CY9", "CY0"}, "NS", logfiles::NS},
    {{"VE1", "VE9", "VA9"}, "NB", logfiles::NB},
    {{"VE1", "VY2"}, "PEI", logfiles::PE},
    {{"VE2", "VA2"}, "", logfiles::QU},
    {{"VE3", "VA3"}, "", logfiles::ON},
    {{"VE4", "VA4"}, "", logfiles::MB},
    {{"VE5", "VA5"}, "", logfiles::SK},
    {{"VE6", "VA6"}, "", logfiles::AB},
    {{"VE7", "VA7"}, "", logfiles::BC},
    {{"VE8", "VA8"}, "", logfiles::NT},
    {{"VY1"}, "", logfiles::YU},
    {{"VY0"}, "", logfiles::NU},
};

int countWorked(const logfiles::PointTally& t) {
    return static_cast<int>(std::count_if(t.province.begin(), t.province.end(), [](double v) { return v > 0; }));
}

// Seconds from then to now on a clock that wraps at midnight.
int secondsSince(int then, int now) { return ((now - then) % 86400 + 86400) % 86400; }

bool withinCarryWindow(LoggerState& st) {
    return st.lastSaveSeconds != 0 &&
           secondsSince(st.lastSaveSeconds, plat::secondsSinceMidnight(st.io)) < st.carryWindow;
}

}  // namespace

PointValues pointValues(const LoggerState& st) {
    return PointValues{st.presband.dxPoints, st.presband.canadianPoints, st.presband.racBonus};
}

int findDupe(const std::vector<std::string>& callList, int count, std::string_view call) {
    std::string wanted = logfiles::trimRight(call).substr(0, logfiles::callField.width);
    if (wanted.empty()) return 0;
    int last = std::min<int>(count, static_cast<int>(callList.size()) - 1);
    // Length and last character first: most calls differ there, and a full compare for each
    // of a thousand calls is most of the search.
    const size_t length = wanted.size();
    const char lastChar = wanted.back();
    for (int n = 1; n <= last; ++n) {
        const std::string& c = callList[n];
        if (c.size() == length && c.back() == lastChar && c == wanted) return n;
    }
    return 0;
}

Flow showDupe(LoggerState& st, int record, bool slashLayout) {
    text::Screen& s = st.io.screen;
    Result<logfiles::ContactRecord> r = logfiles::readContact(st.dir, st.currentFile, record);
    const logfiles::ContactRecord& rec = r.value;
    int shift = slashLayout ? 3 : 0;
    setColour(st, st.palette.lightCyan);
    text::locate(s, 10, 6);
    text::print(s, numtext::masked(slashLayout ? "#,###" : "####", record));
    text::put(s, 10, 11 + shift, st.palette.white, rec.time + std::string(10, ' '));
    text::put(s, 10, 20 + shift, st.palette.brightWhite, rec.call + std::string(13, ' '));
    text::put(s, 10, 30 + shift, st.palette.lightGreen, rec.report + "  ");
    text::put(s, 10, 41, st.palette.blinkYellow, "<<D U P E ");
    setColour(st, st.palette.brightWhite);
    while (true) {
        dupeTones(st);
        if (readKey(st)) break;
        if (st.io.stopping()) return Flow::quit;
    }
    text::blank(s, 9, 31, 22);
    return Flow::restart;
}

int provinceOf(std::string_view call, std::string_view prefixOverride, std::string_view report) {
    std::string_view p = (prefixOverride.empty() ? call : prefixOverride).substr(0, 3);
    for (const ProvinceRule& r : provinceRules)
        if (oneOf(p, r.prefixes) && (r.needs.empty() || contains(report, r.needs))) return r.province;
    return -1;
}

std::string specialCallArea(std::string_view report) {
    std::string exchange(report.substr(0, report.find('/')));
    size_t dash = exchange.find('-');
    std::string text = dash == std::string::npos ? "" : exchange.substr(dash + 1);
    for (int choice = 1; choice <= 12; ++choice) {
        std::string_view area = specialPrefixFor(choice);
        std::string given = provinceText(area);
        if (!given.empty() && text.compare(0, given.size(), given) == 0) return std::string(area);
    }
    return std::string(specialPrefixFor(1));
}

CallAnalysis storedAnalysis(const logfiles::ContactRecord& r) {
    CallAnalysis a;
    a.call = logfiles::trimRight(r.call);
    if (r.points == 2) {
        a.dx = true;
        return a;
    }
    std::string report = logfiles::trimRight(r.report);
    std::string tail = a.call.size() > 3 ? a.call.substr(3) : "";
    size_t slash = report.find('/');
    std::string portable = slash == std::string::npos ? "" : report.substr(slash + 1);
    if (portable.size() == 3 && canadianPrefixPosition(portable) > 0) {
        a.call = portable + tail;
    } else if (canadianPrefixPosition(a.call) == 0) {
        std::string area = specialCallArea(report);
        a.savedCall = a.call;
        a.prefixOverride = area;
        a.call = area + tail;
    }
    classifyCall(a);
    return a;
}

int storedProvince(const logfiles::ContactRecord& r) {
    if (r.points == 2) return -1;
    CallAnalysis a = storedAnalysis(r);
    return provinceOf(a.call, a.prefixOverride, logfiles::trimRight(r.report));
}

int takeBackContact(logfiles::PointTally& t, const logfiles::ContactRecord& r) {
    int serial = unscoreClass(t, r);
    if (int p = storedProvince(r); p >= 0) t.province[p] = std::max(0.0, t.province[p] - 1);
    // Recounted rather than stepped down: a counter already at 0 must not cost a multiplier.
    t.multipliers = countWorked(t);
    return serial;
}

bool isRacStation(std::string_view call, std::string_view savedCall, std::string_view bonusText) {
    std::string s = logfiles::trimRight(savedCall.empty() ? call : savedCall);
    for (std::string_view suffix : BonusSuffixList)
        if (endsWith(s, suffix) && contains(s, bonusText)) return true;
    return false;
}

bool countProvince(logfiles::PointTally& t, std::string_view call, std::string_view prefixOverride,
                   std::string_view report, bool add) {
    int p = provinceOf(call, prefixOverride, report);
    if (add) {
        if (p >= 0) t.province[p] += 1;
        double old = t.multipliers;
        t.multipliers = countWorked(t);
        return t.multipliers > old;
    }
    if (p >= 0) {
        t.province[p] -= 1;
        if (t.province[p] <= 0) {
            t.province[p] = 0;
            t.multipliers = std::max(0.0, t.multipliers - 1);
        }
    }
    return false;
}

ScoreOutcome scoreContact(logfiles::PointTally& t, const CallAnalysis& a, std::string_view report,
                          const PointValues& v, std::string_view bonusText, bool& newMultiplier) {
    const double before = t.points;
    // The record keeps only the call as typed and the report, so a special prefix counts for the
    // call area its report shows: the point file can then always be recounted from the records.
    const std::string area = a.prefixOverride.empty() ? "" : specialCallArea(report);
    const std::string& c = !area.empty() ? area : !a.savedCall.empty() ? a.savedCall : a.call;
    ScoreOutcome out;
    if (a.dx && !startsWith(c, "VE0")) {
        t.points += v.dx;
    } else if (canadianPrefixPosition(c) > 0) {
        t.points += v.canadian;
        std::string_view named = a.savedCall.empty() ? std::string_view(c) : std::string_view(a.savedCall);
        if (!endsWith(logfiles::trimRight(named), "RAC")) t.canadianNoRac += 1;
        if (isRacStation(c, a.savedCall, bonusText)) {
            t.points += v.racBonus;
            t.racStations += 1;
            out.racStation = true;
        }
        newMultiplier = countProvince(t, c, area, report, true);
    } else {
        t.points += v.dx;
        newMultiplier = countProvince(t, c, area, report, true);
    }
    out.points = static_cast<int>(t.points - before);
    return out;
}

int unscoreClass(logfiles::PointTally& t, const logfiles::ContactRecord& r) {
    t.points -= r.points;
    switch (r.points) {
        case 2: return -1;
        case 10: t.canadianNoRac = std::max(0.0, t.canadianNoRac - 1); break;
        case 20: t.racStations = std::max(0.0, t.racStations - 1); break;
        default: break;
    }
    return 0;
}

Result<LogTotals> computeLogTotals(const std::string& dir, const std::vector<std::string>& bandList,
                                   double dxSerial) {
    Result<LogTotals> out;
    LogTotals& t = out.value;
    for (size_t i = 0; i < bandList.size() && i < static_cast<size_t>(maxBandPositions); ++i) {
        Result<logfiles::PointTally> p = logfiles::readPointTally(dir, logfiles::pointFileName(bandList[i]));
        if (!p.ok()) {
            out.error = p.error;
            continue;  // the log counts as zero; the caller decides what the failure means
        }
        t.points[i + 1] = p.value.points;
        t.multipliers[i + 1] = p.value.multipliers;
        t.veContacts += p.value.canadianNoRac;
        t.racStations += p.value.racStations;
        t.totalContacts += p.value.contacts;
        t.totalPoints += p.value.points;
        t.totalMultipliers += p.value.multipliers;
    }
    t.dxContacts = dxSerial - 1;
    t.claimedScore = t.totalPoints * (t.totalMultipliers == 0 ? 1 : t.totalMultipliers);
    return out;
}

void carryCallForCrossCheck(LoggerState& st) {
    int last = st.nextContact - 1;
    st.carriedCall = (last >= 1 && last < static_cast<int>(st.callList.size())) ? st.callList[last] : "";
}

bool carriedCallIsLogged(LoggerState& st) {
    if (st.carriedCall.empty() || !withinCarryWindow(st)) return false;
    return findDupe(st.callList, st.nextContact - 1, st.carriedCall) != 0;
}

void crossModeAlert(LoggerState& st, FieldRequest& req) {
    if (!withinCarryWindow(st) || st.carriedCall.empty() || st.foundInOtherMode) return;
    text::Screen& s = st.io.screen;
    errorTone(st);
    text::colour(s, st.palette.blinkYellow);
    text::locate(s, 11, 33);
    for (int i = 0; i < 4; ++i) text::printChar(s, 17);
    text::print(s, "needed on " + st.base);
    if (st.newMultiplier) text::put(s, 12, 42, st.palette.blinkLightRed, "NEW MULT!  ");
    text::colour(s, st.palette.brightWhite);
    text::locate(s, req.row, req.col);
    text::print(s, st.carriedCall);
    req.text = st.carriedCall;
    req.position = static_cast<int>(req.text.size());
    text::colour(s, 31);
    text::printChar(s, 16);
    text::colour(s, 15);
    st.carriedCall.clear();
    st.lastSaveSeconds = 0;
    st.newMultiplier = false;
    st.returnPending = true;
}

Flow returnIfPending(LoggerState& st) {
    if (!st.returnPending) return Flow::done;
    if (switchMode(st) != FileError::none) return Flow::quit;
    drawMultiplierGrid(st);
    st.returnPending = false;
    return Flow::done;
}

}  // namespace logger
