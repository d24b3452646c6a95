// Reading the keyboard: a key without waiting, a key with waiting, and a key's digit value.
#pragma once

#include <optional>

#include "logger/state.h"

namespace logger {

// Upper-cased key read without waiting (at most the platform's poll time).
std::optional<kb::Key> readKey(LoggerState& st);
// Waits for a key; returns it upper-cased, or nothing when the program is stopping.
std::optional<kb::Key> waitKey(LoggerState& st);
// The numeric value of a key's text as the help and title screens take it (0 if no digit).
int keyValue(kb::Key k);

}  // namespace logger
