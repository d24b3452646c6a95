/*
 * Counts contact logs again by the rules and holds each count against the log's point file.
 * distinctLogs cuts a list of names down to one per log, checkLog reads and counts one log, and
 * writeRecount stores what recountedTally makes of that check.
 */
#include "common/logcheck.h"

#include <algorithm>

#include "common/fsio.h"

namespace logcheck {

DistinctLogs distinctLogs(const std::vector<std::string>& contactFiles) {
    DistinctLogs out;
    for (const std::string& name : contactFiles) {
        // Only the kept names are searched, so "40PH.BND", "40ph.bnd", "40Ph.bnd" gives one log
        // and two repeats.
        const bool seen = std::any_of(out.logs.begin(), out.logs.end(),
                                      [&](const std::string& log) { return fsio::sameNameIgnoringCase(log, name); });
        (seen ? out.repeated : out.logs).push_back(name);
    }
    return out;
}

LogCheck checkLog(const std::string& dir, const std::string& contactFile, const rules::PointValues& v,
                  std::string_view bonusText) {
    LogCheck c;
    c.contactFile = contactFile;
    c.pointFile = logfiles::pointFileName(contactFile);
    c.pointTally = logfiles::readPointTally(dir, c.pointFile);
    // Reading a missing contact file would create it; a log never opened has no records.
    c.present = logfiles::exists(dir, contactFile);
    if (!c.present) {
        // A missing log is counted as one without records, so agrees() can still be asked.
        c.recount = rules::recount({}, v, bonusText);
        return c;
    }
    Result<std::vector<logfiles::ContactRecord>> records = logfiles::readAllContacts(dir, contactFile);
    c.readError = records.error;
    // The recount is still untouched here, so look at readError before using it or calling
    // writeRecount.
    if (!records.ok()) return c;
    c.records = std::move(records.value);
    c.recount = rules::recount(c.records, v, bonusText);
    return c;
}

logfiles::PointTally recountedTally(const LogCheck& c) {
    logfiles::PointTally t = c.recount.tally;  // the strings empty, as the logger's updates leave them
    if (c.pointTally.ok() && c.pointTally.value.frequency != logfiles::newPointTally().frequency)
        t.frequency = c.pointTally.value.frequency;
    return t;
}

FileError writeRecount(const std::string& dir, const LogCheck& c) {
    return logfiles::writePointTally(dir, c.pointFile, recountedTally(c));
}

}  // namespace logcheck
