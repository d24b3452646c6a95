// The cross-mode check: right after a contact, HOME or END shows whether the station is still
// needed on the other mode of the band, and the next contact goes back to the mode it came from.
#pragma once

#include "logger/fieldedit.h"
#include "logger/state.h"

namespace logger {

// HOME/END: the last logged call of the current log goes along to the other mode.
void carryCallForCrossCheck(LoggerState& st);
// In the call-sign field's key loop: "needed on" and the carried call in the field; true when
// it was placed there just now.
bool crossModeAlert(LoggerState& st, Field& f);
// The carried call was typed over: its "needed on" and "NEW MULT!" go with it.
void clearCrossModeAlert(LoggerState& st);
// At the next contact: back to the mode the alert came from.
Flow returnIfPending(LoggerState& st);

}  // namespace logger
