// The logs of a contest directory counted again from their contact files by the rules, for the
// logger's start-up check and for tallyup alike: each log BandList names once, whatever the
// letter case of its entries, and each log's recount beside what its point file says.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/fileerror.h"
#include "common/logfiles.h"
#include "common/rules.h"

namespace logcheck {

// Contact-file names with each log once: the first name of a log in any letter case stays, the
// others are named as repeats.
struct DistinctLogs {
    std::vector<std::string> logs;
    std::vector<std::string> repeated;
};
DistinctLogs distinctLogs(const std::vector<std::string>& contactFiles);

// One log's records counted again, beside its point file.
struct LogCheck {
    std::string contactFile;
    std::string pointFile;
    bool present = false;                   // the contact file is there (none is ever created here)
    FileError readError = FileError::none;  // the contact file could not be read: nothing was counted
    std::vector<logfiles::ContactRecord> records;  // as read
    rules::Recount recount;
    Result<logfiles::PointTally> pointTally;  // the point file as read
    // The point file is readable and counts what the records give.
    bool agrees() const { return pointTally.ok() && rules::sameCount(pointTally.value, recount.tally); }
};
LogCheck checkLog(const std::string& dir, const std::string& contactFile, const rules::PointValues& v,
                  std::string_view bonusText);

// The recount as its point file keeps it: value 21 (the frequency last used) as a readable
// point file the logger updated had it, the two strings after it empty as the logger's updates
// leave them.
logfiles::PointTally recountedTally(const LogCheck& c);
// The point file rewritten with the recount.
FileError writeRecount(const std::string& dir, const LogCheck& c);

}  // namespace logcheck
