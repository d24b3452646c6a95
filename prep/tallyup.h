// The preparation program, run after the contest in the logger's directory.
#pragma once

#include "platform/platform.h"

namespace prep {

// Start-up, the entry screens and the menu; returns the exit status: 0 after the menu's quit
// item or when the operator left with Ctrl-C or ALT X, 1 when the platform stopped the program
// first.
int runTallyup(plat::Platform& io);

}  // namespace prep
