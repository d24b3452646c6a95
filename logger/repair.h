// Start-up check: each log is counted again from its records by the rules the save uses. A save,
// delete, edit or erase cut short between the contact record and the point file leaves the two
// out of step, and the point file takes the recount; the DX serial counter is counted again
// with it. Records no save could have written are set aside and named.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "logger/state.h"

namespace logger {

struct RepairReport {
    std::vector<std::string> pointFiles;  // rewritten from their contact files
    bool dxSerial = false;                // PresentBandState's counter corrected
    std::vector<std::string> sideFiles;   // rewritten: brought into step with their logs, or compacted
    std::vector<std::string> rebuiltSideFiles;  // of those, the ones that could not be read at all
    FileError error = FileError::none;    // a repair that could not be written
    std::string failedFile;               // and its file
    // The logs holding records set aside (not counted, never deleted), and how many each.
    std::vector<std::pair<std::string, size_t>> setAside;
    std::vector<std::string> repeated;    // BandList entries naming a log already listed
    bool repaired() const { return !pointFiles.empty() || dxSerial; }
    // A file that loading reads was rewritten.
    bool rewroteFiles() const { return repaired() || !sideFiles.empty(); }
};

// Before loading: a point file of the current log or of BandList whose contents cannot be read
// (cut short, an item that is no number, far larger than a point file) is counted again from
// its contact file, which loading would otherwise stop at on every start. A missing point file
// or something else in its place stays loading's to report. The point files rewritten.
std::vector<std::string> recountUnreadablePointFiles(const std::string& dir);

// Checks every log of st.bandList (each once) and repairs what is out of step; stale temporary files of
// rewrites cut short go as well. Each log's side file (the current log's too, should BandList
// not name it) is brought into step with the records: a contact without its line gets one
// marked repaired, lines beyond the log go, and the file is rewritten whole when it changed or
// holds lines no longer in force. One that cannot be read at all is made again from the records.
// The records themselves are never changed. eachSideLog, when given, is handed every log's side
// lines in force once they are in step (and written), with the log's name, so that start-up
// reads each side file once; it may keep them.
using SideLogVisitor = std::function<void(const std::string& log, sidefile::SideLog& lines)>;
RepairReport repairInterruptedSaves(LoggerState& st, const SideLogVisitor& eachSideLog = {});

// The start's notices of a report: the repair, the records set aside, the repeated entries.
void tellRepairs(LoggerState& st, const RepairReport& r);

}  // namespace logger
