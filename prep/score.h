// The score calculation from BandList and the point files, the score screen and the breakdown.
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

// A point file that gave no data; its log counts as zeros.
struct UnreadPointFile {
    std::string entry;  // the BandList entry
    std::string file;   // the point file's name
    FileError error = FileError::none;
};

struct ScoreReading {
    ScoreFigures figures;
    std::vector<UnreadPointFile> unread;
    std::string badEntry;  // with badFileName: the BandList entry that gives no log name
};

// Reads BandList and every point file it names and adds the figures up. A point file that
// cannot be read is listed in unread and counts as zeros; a BandList that cannot be read,
// names more than maxLogs logs (overflow) or an entry without a "." (badFileName) is the
// result's error.
Result<ScoreReading> readScoreFigures(const std::string& dir);
// Row 25 when the reading failed.
std::string scoreFailureMessage(const Result<ScoreReading>& reading);

void drawScoreScreen(text::Screen& s, const ScoreFigures& f);
// Shown before the score screen when point files gave no data.
void drawMissingReport(text::Screen& s, const std::vector<UnreadPointFile>& unread, std::string_view directory);
void drawBreakdown(text::Screen& s, const ScoreFigures& f, std::string_view clubName);

// Menu item 2: reads the figures, shows the report of point files that gave no data (when
// there are such), the score screen and the breakdown, each until a key, then sets the
// score-calculated flag. The figures are replaced only when the reading worked.
Outcome calculateScore(Tallyup& t);

}  // namespace prep
