// Points, dupes and multipliers in the logger: the dupe search, scoring a contact by the contest
// rules, the all-band totals, and the clock of the cross-mode check. No screen, no keys.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/rules.h"
#include "logger/state.h"

namespace logger {

// The first record number 1..count whose call equals call (trailing blanks ignored), else 0.
// The one dupe check of the logger: a lookup in the log's call index, whatever its size.
int findDupe(const CallIndex& calls, int count, std::string_view call);

struct ScoreOutcome {
    int points = 0;          // the record's points: the increase of the total
    bool racStation = false; // the RAC bonus was credited (TwoToneAlert)
    bool dxSerial = false;   // the contact advances the DX serial counter
};
// Scores a contact being saved on the tally in memory, by the contest rules; report is the
// received exchange as the record keeps it. newMultiplier is set when the multiplier count
// went up, cleared otherwise.
ScoreOutcome scoreContact(logfiles::PointTally& t, const CallAnalysis& a, std::string_view report,
                          const rules::PointValues& v, std::string_view bonusText, bool& newMultiplier);
// The call a contact's record keeps: the call as typed, not the call area that took its place.
std::string_view recordCall(const CallAnalysis& a);

// The analysis a stored contact was scored with, so that an edit can score it again: its call
// area, and whether its province must be typed; told by its call and report (rules::analysedCall).
CallAnalysis storedAnalysis(const logfiles::ContactRecord& r);

// The point files of the logs in BandList (at most maxBandPositions), by position - 1. One that
// cannot be read counts as zeros; the first such failure is kept with its file. A log BandList
// names again counts at its first position only, zeros at the others.
struct ListedTallies {
    std::vector<logfiles::PointTally> tallies;
    FileError error = FileError::none;
    std::string failedFile;
};
ListedTallies readListedTallies(const std::string& dir, const std::vector<std::string>& bandList);
// The all-band totals of the listed logs' tallies.
LogTotals totalsOf(const std::vector<logfiles::PointTally>& tallies, double dxSerial);
// The all-band totals from every point file in BandList; the tally in memory is untouched.
Result<LogTotals> computeLogTotals(const std::string& dir, const std::vector<std::string>& bandList,
                                   double dxSerial);

// The cross-mode check's clock: the last save happened moments ago.
bool withinCarryWindow(const LoggerState& st);
// While the other mode's log loads: the carried call was saved moments ago and is logged here.
bool carriedCallIsLogged(const LoggerState& st);

}  // namespace logger
