// The hot-key help, the report help, the title screen and the any-key prompt.
#pragma once

#include <optional>

#include "logger/state.h"

namespace logger {

// The entry line's prompts show while the contest holds fewer than 10 contacts, as the hot-key
// help says.
bool promptsShown(const LoggerState& st);

Flow showHotKeyHelp(LoggerState& st);
Flow showReportHelp(LoggerState& st);
Flow showTitleScreen(LoggerState& st);
// "< Press any key to continue >" on row 24, then a key: done, or quit when the program stops.
Flow pressAnyKey(LoggerState& st);
// The same prompt where the key is an answer (ERASEALL's Y): the key, or nothing at the stop.
std::optional<kb::Key> anyKeyAnswer(LoggerState& st);

}  // namespace logger
