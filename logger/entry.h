// The entry loop: a contact at a time, with the entry line's command keys, until a command or
// a fatal failure ends the program.
#pragma once

#include "logger/state.h"

namespace logger {

// Runs the logger's life after start-up.
void entryLoop(LoggerState& st);

}  // namespace logger
