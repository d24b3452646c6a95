#include "logger/help.h"

#include "logger/entry.h"

namespace logger {

// Placeholders until the help screens land.
Flow showHotKeyHelp(LoggerState&) { return Flow::done; }
Flow showReportHelp(LoggerState&) { return Flow::done; }
Flow showTitleScreen(LoggerState&) { return Flow::done; }
Flow pressAnyKey(LoggerState& st) {
    text::put(st.io.screen, 24, 25, 0, "< Press any key to continue >");
    return waitKey(st) ? Flow::done : Flow::quit;
}

}  // namespace logger
