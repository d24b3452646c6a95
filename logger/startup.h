// Start-up, operator sign-in and the clock dialog.
#pragma once

#include <string>

#include "logger/state.h"

namespace logger {

struct ExitStatus {
    int code = 0;         // the process exit status
    std::string message;  // shown after the terminal is restored, e.g. "Error 53"
};

// The program: start-up, then the entry loop until a command or a fatal failure ends it.
ExitStatus startLogger(plat::Platform& io);

// The sign-in dialog (first start and ALT O).
Flow signInOperator(LoggerState& st);

// The clock dialog (ALT T): sets the program's UTC offset, never the machine's clock.
Flow setClock(LoggerState& st);

}  // namespace logger
