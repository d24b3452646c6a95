// The radio in the logger: opened at start-up from the settings and Presband.dat, and followed
// from band to band while no contact is being typed.
#pragma once

#include <optional>

#include "logger/fieldedit.h"
#include "logger/state.h"

namespace logger {

// The radio the settings choose (KESTREL_RIG, else Presband.dat's model and port), opened by
// the platform. A bad setting or a radio that cannot be opened is told on row 10, and the
// logger goes on without a radio: nothing is guessed.
void openRadio(LoggerState& st);

// Between keys of the empty call-sign field: when the radio has moved to another contest band
// or mode, the log moves to it with the writes of band stepping or of HOME, and the entry
// starts again (restart). A frequency outside the contest bands leaves the log as it is and is
// told once. Nothing without a radio, with following off, or while the radio does not answer.
std::optional<KeyOutcome> followRadio(LoggerState& st);

}  // namespace logger
