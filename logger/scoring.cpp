#include "logger/scoring.h"

#include <algorithm>

#include "logger/bandmode.h"
#include "logger/callsign.h"
#include "logger/displays.h"
#include "logger/entry.h"
#include "platform/format.h"

namespace logger {
namespace {

// Seconds from then to now on a clock that wraps at midnight.
int secondsSince(int then, int now) { return ((now - then) % 86400 + 86400) % 86400; }

bool withinCarryWindow(LoggerState& st) {
    return st.lastSaveSeconds != 0 &&
           secondsSince(st.lastSaveSeconds, plat::secondsSinceMidnight(st.io)) < st.carryWindow;
}

}  // namespace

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

CallAnalysis storedAnalysis(const logfiles::ContactRecord& r, const rules::PointValues& v) {
    CallAnalysis a;
    a.call = logfiles::trimRight(r.call);
    if (rules::classOf(r.points, v) == rules::ContactClass::dx) {
        a.dx = true;
        return a;
    }
    const std::string tail = a.call.size() > 3 ? a.call.substr(3) : "";
    rules::StoredCallArea area = rules::storedCallArea(r);
    if (area.source == rules::AreaSource::specialPrefix) {
        a.savedCall = a.call;
        a.prefixOverride = area.prefix;
    }
    if (area.source != rules::AreaSource::ownPrefix) a.call = area.prefix + tail;
    classifyCall(a);
    return a;
}

ScoreOutcome scoreContact(logfiles::PointTally& t, const CallAnalysis& a, std::string_view report,
                          const rules::PointValues& v, std::string_view bonusText, bool& newMultiplier) {
    rules::Counts c = rules::countsOf({a.call, a.savedCall, a.prefixOverride, a.dx, report}, v, bonusText);
    bool up = rules::add(t, c);
    if (!c.dxSerial) newMultiplier = up;  // a plain DX contact counts no province
    return ScoreOutcome{static_cast<int>(c.points), c.racStation, c.dxSerial};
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
    t.claimedScore = rules::claimedScore(t.totalPoints, t.totalMultipliers);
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
