// The hot-key help, the report help, the title screen and the any-key prompt.
#pragma once

#include "logger/state.h"

namespace logger {

Flow showHotKeyHelp(LoggerState& st);
Flow showReportHelp(LoggerState& st);
Flow showTitleScreen(LoggerState& st);
Flow pressAnyKey(LoggerState& st);

}  // namespace logger
