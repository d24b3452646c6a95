// Reading the keyboard: a key without waiting, a key with waiting, and a key's digit value.
#pragma once

#include <optional>

#include "logger/state.h"

namespace logger {

// Upper-cased key read without waiting (at most the platform's poll time). Fields take it, a
// pasted character as well.
std::optional<kb::Key> readKey(LoggerState& st);
// As readKey, for what is no field (a question, a key to go on): a pasted character is text,
// which answers nothing, and counts as no key.
std::optional<kb::Key> readTypedKey(LoggerState& st);
// Waits for a typed key; returns it upper-cased, or nothing when the program is stopping.
std::optional<kb::Key> waitKey(LoggerState& st);
// Before a question whose answer destroys data: the keys typed before it was shown are thrown
// away, so that only a key pressed after it can answer it.
void forgetTypeahead(LoggerState& st);
// The numeric value of a key's text as the help and title screens take it (0 if no digit).
int keyValue(kb::Key k);

}  // namespace logger
