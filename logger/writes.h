// Changes that touch several files: all of them reach the disk, or none does.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "logger/state.h"

namespace logger {

// Writes that must land together. Each carries the undo that puts its file back as it was, so
// that a failed write can take back the ones before it and the files never disagree.
struct FileChange {
    std::string file;
    std::function<FileError()> write;
    std::function<FileError()> undo;
};

struct ChangeOutcome {
    FileError error = FileError::none;  // the write that failed
    std::string file;                   // and its file
    bool undone = true;                 // every earlier write was put back
    bool ok() const { return error == FileError::none; }
};

// Runs the writes in order; on a failure undoes the earlier ones, newest first.
ChangeOutcome writeTogether(const std::vector<FileChange>& changes);

// A point file as the logger rewrites it: value 21 the frequency last used on the log (empty
// without a radio), and the reserved strings empty from the first update on.
void markUpdated(LoggerState& st, logfiles::PointTally& t);
// The current log's point file rewritten with updated; the undo writes back what memory holds.
FileChange pointFileChange(LoggerState& st, const logfiles::PointTally& updated);
// PresentBandState rewritten with updated; the undo writes back what memory holds.
FileChange presentBandChange(LoggerState& st, const logfiles::PresentBandState& updated);

// A line appended to the current log's side file for record n; the undo cuts the file back to
// the size it had before, so that the line is gone again.
struct SideLine {
    int n = 0;
    sidefile::Entry entry;
    uint64_t sizeBefore = 0;
};
FileChange sideLineChange(LoggerState& st, SideLine& line);
// The current log's side file rewritten whole as after; the undo puts back the bytes it held
// (before, read first), or deletes the file where there was none.
struct SideRewrite {
    sidefile::SideLog after;
    Result<std::string> before;
};
SideRewrite sideRewrite(LoggerState& st, sidefile::SideLog after);
FileChange sideRewriteChange(LoggerState& st, const SideRewrite& rewrite);
// The clock's milliseconds for a side line's revision: the machine's, which the clock dialog
// does not move.
int64_t revisionClock(LoggerState& st);
// The clock's UTC for a side line.
std::string utcNow(LoggerState& st);

// A change that did not reach the disk: ErrorTone and the notice the entry line shows on row
// 10 in plain words with the code, e.g. "NOT DELETED: 40PH.PNT, disk full (error 61).".
void reportUnsaved(LoggerState& st, std::string_view what, const ChangeOutcome& out);

}  // namespace logger
