// Start-up check after an interrupted run: a save, delete, edit or erase cut short between the
// contact record and the point file leaves the two out of step; the point file is counted
// again from the records by the rules the save uses, and the DX serial counter with it.
#pragma once

#include <string>
#include <vector>

#include "logger/state.h"

namespace logger {

struct RepairReport {
    std::vector<std::string> pointFiles;  // rewritten from their contact files
    bool dxSerial = false;                // PresentBandState's counter corrected
    FileError error = FileError::none;    // a repair that could not be written
    std::string failedFile;               // and its file
    bool repaired() const { return !pointFiles.empty() || dxSerial; }
};

// Before loading: a point file of the current log or of BandList whose contents cannot be read
// (cut short, an item that is no number, far larger than a point file) is counted again from
// its contact file, which loading would otherwise stop at on every start. A missing point file
// or something else in its place stays loading's to report. The point files rewritten.
std::vector<std::string> recountUnreadablePointFiles(const std::string& dir);

// Checks every log of st.bandList and repairs what is out of step; stale temporary files of
// rewrites cut short go as well.
RepairReport repairInterruptedSaves(LoggerState& st);

}  // namespace logger
