// Log maintenance: delete the last contact, erase all data, quit.
#pragma once

#include "logger/state.h"

namespace logger {

Flow deleteLastContact(LoggerState& st);  // ALT K
Flow eraseAll(LoggerState& st);           // "ERASEALL": quit when the files were deleted
Flow quitLogger(LoggerState& st);         // ALT Q: quit on Y

}  // namespace logger
