/*
 * Finds dupes through the call index, scores a contact onto a point tally, and adds the tallies of
 * the listed logs up to all-band totals. A contact already stored is analysed again from its
 * record, and that analysis goes through the same scoring as a new one. For the totals, one tally
 * per list position is read first and then summed. The carry-window checks read only the state and
 * the clock.
 */
#include "logger/scoring.h"

#include <algorithm>

#include "common/strings.h"
#include "logger/callsign.h"

namespace logger {
namespace {

// Seconds from then to now on a clock that wraps at midnight.
int secondsSince(int then, int now) { return ((now - then) % 86400 + 86400) % 86400; }

}  // namespace

int findDupe(const CallIndex& calls, int count, std::string_view call) {
    std::string wanted = logfiles::trimRight(call);
    return calls.find(wanted, count);
}

// A DX contact returns early with just its trimmed call. For the others the call area replaces the
// first three characters: CK3ABC with area prefix VE3 is classified as VE3ABC.
CallAnalysis storedAnalysis(const logfiles::ContactRecord& r) {
    CallAnalysis a;
    a.call = logfiles::trimRight(r.call);
    if (rules::analysedCall(r).dx) {
        a.dx = true;
        return a;
    }
    // substr(3) would throw on a call shorter than three characters, hence the length test.
    const std::string tail = a.call.size() > 3 ? a.call.substr(3) : "";
    rules::StoredCallArea area = rules::storedCallArea(r);
    // The full call is put by before a.call is overwritten below; recordCall finds it in savedCall
    // or baseCall.
    if (area.source == rules::AreaSource::specialPrefix) {
        a.savedCall = a.call;
        a.prefixOverride = area.prefix;
    } else if (area.source == rules::AreaSource::portablePrefix) {
        a.baseCall = a.call;
        a.portablePrefix = area.prefix;
    }
    if (area.source != rules::AreaSource::ownPrefix) a.call = area.prefix + tail;
    classifyCall(a);
    // A special prefix's call area is read back from its report, where it may be a guess: no
    // typed province is asked for on the strength of it.
    a.typedProvinceRequired = area.source != rules::AreaSource::specialPrefix && rules::provinceMustBeTyped(a.call, a.dx);
    return a;
}

// The view points into a, so it must not outlive it.
std::string_view recordCall(const CallAnalysis& a) {
    if (!a.savedCall.empty()) return a.savedCall;
    if (!a.baseCall.empty()) return a.baseCall;
    return a.call;
}

// Leaves t.contacts and the serial counter to the caller, as storeEdit does: it adds the contact
// itself and advances the serial when dxSerial is set.
ScoreOutcome scoreContact(logfiles::PointTally& t, const CallAnalysis& a, std::string_view report,
                          const rules::PointValues& v, std::string_view bonusText, bool& newMultiplier) {
    rules::Counts c = rules::countsOf({a.call, recordCall(a), a.dx, report}, v, bonusText);
    // Every contact sets the flag, so that a DX contact never shows the multiplier of the one
    // before it.
    newMultiplier = rules::add(t, c);
    return ScoreOutcome{static_cast<int>(c.points), c.racStation, c.dxSerial};
}

ListedTallies readListedTallies(const std::string& dir, const std::vector<std::string>& bandList) {
    ListedTallies out;
    const size_t count = std::min(bandList.size(), static_cast<size_t>(maxBandPositions));
    // Sized up front, so that a skipped or unread log stays as zeros and later logs keep their
    // positions.
    out.tallies.resize(count);
    for (size_t i = 0; i < count; ++i) {
        // A log named again (in any letter case) is counted at its first place only.
        const auto first = bandList.begin() + static_cast<std::ptrdiff_t>(i);
        if (std::any_of(bandList.begin(), first, [&](const std::string& b) { return strings::equalsIgnoringCase(b, *first); }))
            continue;
        const std::string name = logfiles::pointFileName(bandList[i]);
        Result<logfiles::PointTally> p = logfiles::readPointTally(dir, name);
        if (p.ok()) {
            out.tallies[i] = p.value;
        } else if (out.error == FileError::none) {
            out.error = p.error;
            out.failedFile = name;
        }
    }
    return out;
}

LogTotals totalsOf(const std::vector<logfiles::PointTally>& tallies, double dxSerial) {
    LogTotals t;
    for (size_t i = 0; i < tallies.size() && i < static_cast<size_t>(maxBandPositions); ++i) {
        const logfiles::PointTally& p = tallies[i];
        // Slots count from 1: the first listed log goes to points[1].
        t.points[i + 1] = p.points;
        t.multipliers[i + 1] = p.multipliers;
        t.veContacts += p.canadianNoRac;
        t.racStations += p.racStations;
        t.totalContacts += p.contacts;
        t.totalPoints += p.points;
        t.totalMultipliers += p.multipliers;
    }
    // The serial is the next one to give: 13 means 12 DX contacts.
    t.dxContacts = dxSerial - 1;
    t.claimedScore = rules::claimedScore(t.totalPoints, t.totalMultipliers);
    return t;
}

Result<LogTotals> computeLogTotals(const std::string& dir, const std::vector<std::string>& bandList,
                                   double dxSerial) {
    ListedTallies listed = readListedTallies(dir, bandList);
    // The totals are filled in even when the error is set.
    return Result<LogTotals>{totalsOf(listed.tallies, dxSerial), listed.error, {}};
}

bool withinCarryWindow(const LoggerState& st) {
    // Zero stands for no save yet. Across midnight, a save at 86390 and a clock at 5 are 15
    // seconds apart.
    return st.lastSaveSeconds != 0 &&
           secondsSince(st.lastSaveSeconds, plat::secondsSinceMidnight(st.io)) < st.carryWindow;
}

bool carriedCallIsLogged(const LoggerState& st) {
    if (st.carriedCall.empty() || !withinCarryWindow(st)) return false;
    return findDupe(st.calls, st.nextContact - 1, st.carriedCall) != 0;
}

}  // namespace logger
