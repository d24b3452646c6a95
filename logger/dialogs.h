// The operator's dialogs on the entry line: the sign-in (first start and ALT O) and the clock
// (ALT T). Each has only its own keys: ALT W or a wipe key leaves it, ALT Q asks to quit.
#pragma once

#include "logger/state.h"

namespace logger {

// The sign-in dialog: the operator's call into Presband.dat and Operator.dat, both or neither.
Flow signInOperator(LoggerState& st);

// The clock dialog: sets the program's UTC offset, never the machine's clock.
Flow setClock(LoggerState& st);

}  // namespace logger
