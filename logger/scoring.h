// Points, dupes and multipliers: the counts of the current log's PointTally, the all-band
// totals, and the cross-mode check.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/rules.h"
#include "logger/state.h"

namespace logger {

// The first record number 1..count whose call equals call (trailing blanks ignored), else 0.
int findDupe(const std::vector<std::string>& callList, int count, std::string_view call);
// The dupe line on row 10 and DupeTones until a key; slashLayout for the "/" key's layout.
Flow showDupe(LoggerState& st, int record, bool slashLayout);

struct ScoreOutcome {
    int points = 0;          // the record's points: the increase of the total
    bool racStation = false; // the RAC bonus was credited (TwoToneAlert)
    bool dxSerial = false;   // the contact advances the DX serial counter
};
// Scores a contact being saved on the tally in memory, by the contest rules. newMultiplier is
// set or cleared by the province count (left alone for a plain DX contact).
ScoreOutcome scoreContact(logfiles::PointTally& t, const CallAnalysis& a, std::string_view report,
                          const rules::PointValues& v, std::string_view bonusText, bool& newMultiplier);

// The analysis a stored contact was scored with, so that an edit can score it again.
CallAnalysis storedAnalysis(const logfiles::ContactRecord& r, const rules::PointValues& v);

// The all-band totals from every point file in BandList; the tally in memory is untouched.
Result<LogTotals> computeLogTotals(const std::string& dir, const std::vector<std::string>& bandList,
                                   double dxSerial);

// The cross-mode check.
void carryCallForCrossCheck(LoggerState& st);
// While the other mode's log loads: the carried call was saved moments ago and is logged here.
bool carriedCallIsLogged(LoggerState& st);
// In the call field's key loop; may fill req with the carried call.
void crossModeAlert(LoggerState& st, FieldRequest& req);
Flow returnIfPending(LoggerState& st);

}  // namespace logger
