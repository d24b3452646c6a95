// Start-up: the program from its first screen to its exit status.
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

}  // namespace logger
