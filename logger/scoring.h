// Points, dupes and multipliers: the counts of the current log's PointTally, the all-band
// totals, and the cross-mode check.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "logger/state.h"

namespace logger {

struct PointValues {
    double dx = 2;
    double canadian = 10;
    double racBonus = 10;
};
PointValues pointValues(const LoggerState& st);

// The first record number 1..count whose call equals call (trailing blanks ignored), else 0.
int findDupe(const std::vector<std::string>& callList, int count, std::string_view call);
// The dupe line on row 10 and DupeTones until a key; slashLayout for the "/" key's layout.
Flow showDupe(LoggerState& st, int record, bool slashLayout);

// The province a contact counts for, as a Province index, or -1.
int provinceOf(std::string_view call, std::string_view prefixOverride, std::string_view report);

struct ScoreOutcome {
    int points = 0;          // the record's points: the increase of the total
    bool racStation = false; // the RAC bonus was credited (TwoToneAlert)
};
// Steps 1 to 4 of scoring a saved contact, on the tally in memory. newMultiplier is set or
// cleared by the province count (left alone for a plain DX contact).
ScoreOutcome scoreContact(logfiles::PointTally& t, const CallAnalysis& a, std::string_view report,
                          const PointValues& v, std::string_view bonusText, bool& newMultiplier);

// The RAC bonus test on the saved call if set, else call.
bool isRacStation(std::string_view call, std::string_view savedCall, std::string_view bonusText);

// Adds or removes the contact's province and recounts the multipliers. Returns whether the
// multiplier count went up (add) — the new-multiplier flag.
bool countProvince(logfiles::PointTally& t, std::string_view call, std::string_view prefixOverride,
                   std::string_view report, bool add);

// The call area a special prefix was given: the one whose province text the report's exchange
// begins with (whatever was typed after it), or call area 1 when the province was typed.
std::string specialCallArea(std::string_view report);
// The analysis a stored contact was scored with. The record keeps the call as typed, so the call
// area of a portable station comes back from the "/" in its report, and that of a special prefix
// from its province text; a stored 2 is DX.
CallAnalysis storedAnalysis(const logfiles::ContactRecord& r);
// The province a stored contact counts for, or -1 (a DX contact counts none).
int storedProvince(const logfiles::ContactRecord& r);
// Takes a stored contact out of a tally: its points, its class counter and its province, with
// the multipliers recounted. Value 16 is the caller's. Returns the DX serial counter's change.
int takeBackContact(logfiles::PointTally& t, const logfiles::ContactRecord& r);

// Takes a stored contact's points and class counters back (not the province, not value 16).
// Returns the change of the DX serial counter (-1 for a stored 2, else 0).
int unscoreClass(logfiles::PointTally& t, const logfiles::ContactRecord& r);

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
