// Log maintenance: delete the last contact, erase all data, quit.
#pragma once

#include "logger/fieldedit.h"
#include "logger/state.h"

namespace logger {

Flow deleteLastContact(LoggerState& st);  // ALT K, with its Y/N question
Flow eraseAll(LoggerState& st);           // "ERASEALL": quit when the files were deleted
Flow quitLogger(LoggerState& st);         // ALT Q: quit on Y

// The command keys of a screen that can only be left (ALT W, Ctrl-W, Ctrl-X, Del) or quit from
// (ALT Q): the sign-in and the search and edit.
KeyTable leaveOrQuitKeys();

}  // namespace logger
