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
    bool repaired() const { return !pointFiles.empty() || dxSerial; }
};

// Checks every log of st.bandList and repairs what is out of step; stale temporary files of
// rewrites cut short go as well.
RepairReport repairInterruptedSaves(LoggerState& st);

}  // namespace logger
