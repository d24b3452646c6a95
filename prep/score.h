// The score calculation from BandList and the contact files, the score screen and the breakdown.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/fileerror.h"
#include "common/logfiles.h"
#include "prep/state.h"

namespace prep {

// BandList may name at most this many logs; the screens show the first shownLogs of them.
inline constexpr size_t maxLogs = 20;
inline constexpr size_t shownLogs = 16;
// Where each of the 13 province counts of a log's row starts, on the score screen and in the
// summary's multiplier table, so that it ends under its heading.
// A province's count in its four places of the multiplier tables: as it is up to 9999, then in
// thousands ("100k") and millions ("2M"), so that six-digit counts keep the thirteen columns
// of an 80-column line.
std::string provinceCell(double count);
inline constexpr int provinceColumns[logfiles::provinceCount] = {8, 13, 18, 23, 28, 33, 38, 43, 48, 53, 58, 63, 68};

// The factor lines of the score screen and the summary explain the contest's point values:
// each kind of contact, how many there were and what one is worth. They do not enter the
// score, which is the logger's own points times its multipliers.
struct FactorLine {
    double count;
    double value;
    std::string times() const;  // " X 10  = "
};
struct FactorLines {
    FactorLine canadian, rac, dx;
};
FactorLines factorLines(const ScoreFigures& f);

// The log name of a BandList entry: the text before its first "."; none without a ".".
std::optional<std::string> logName(std::string_view entry);

// Why dir holds no logs to prepare, for the first entry screen: no BandList, one that cannot
// be read, or one that names no contact file that is here. Empty when the logs are here.
std::string noLogsHere(const std::string& dir);

// The date of the contest's logs, in UTC: the day of the newest save the side files hold, since
// the records hold the time of day only; without one, the day on which the newest of the
// contact files that BandList names and that hold a contact was last written (of the empty
// ones when none does). Nothing when there is none.
struct LogsDate {
    int year = 0, month = 0, day = 0;
};
std::optional<LogsDate> logsDate(const std::string& dir);

// What the calculation found: the figures counted from the contact files, the lines of the
// report shown before the score (logs without data, point files that disagreed with their logs,
// records set aside or counted with points other than their class's, BandList entries naming a
// log again), and the recounts the point files are to take.
struct ScoreReading {
    ScoreFigures figures;
    std::vector<std::string> report;
    std::vector<std::pair<std::string, logfiles::PointTally>> rewrites;  // point file, its recount
    std::string disagreement;  // the first point file that disagreed, in a few words for row 25
    bool unreadable = false;   // a log without data or a contact file that could not be read
    std::string badEntry;      // with badFileName: the BandList entry that gives no log name
};

// Reads BandList and counts every log it names (each once, whatever the letter case of its
// entries) again from its contact file by the logger's rules; a log whose contact file is
// missing or cannot be read counts as zeros. singleBand: the band a single-band entry claims
// (empty: every band). A BandList that cannot be read, names more than maxLogs logs (overflow)
// or an entry without a "." (badFileName) is the result's error. Nothing is written.
Result<ScoreReading> readScoreFigures(const std::string& dir, std::string_view singleBand = {});
// Row 25 when the reading failed.
std::string scoreFailureMessage(const std::string& dir, const Result<ScoreReading>& reading);
// The recounts put into the point files that disagreed, so that the logger shows the figure
// tallyup claims; not while a logger holds the directory. Row 25's words for the score screen
// ("40PH.PNT said 40 points, its log 90: recounted."), empty when every point file agreed.
std::string keepRecounts(const std::string& dir, const ScoreReading& reading);

// The score screen; note, when there is one, on row 25 in place of the prompt.
void drawScoreScreen(text::Screen& s, const ScoreFigures& f, std::string_view note = {});
// Shown before the score screen when the calculation has something to say.
void drawReport(text::Screen& s, const std::vector<std::string>& lines, std::string_view directory);
void drawBreakdown(text::Screen& s, const ScoreFigures& f, std::string_view clubName);

// Menu item 2: counts the logs, puts the recounts into the point files that disagreed, shows
// the report (when there is one), the score screen and the breakdown, each until a key, then
// sets the score-calculated flag. The figures are replaced only when the reading worked.
Outcome calculateScore(Tallyup& t);

}  // namespace prep
