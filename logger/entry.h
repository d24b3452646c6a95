// The entry loop, the one field editor and its hot keys.
#pragma once

#include <optional>
#include <string_view>

#include "logger/state.h"

namespace logger {

// Runs the logger's life after start-up: a contact at a time until a command ends it.
void entryLoop(LoggerState& st);

// Edits one field at req.row, req.col with at most req.maxLength characters of st.allowedSet.
// done: Enter ended the field (or a rule of contact entry did); req.text holds the text.
// restart / quit: a hot key abandoned the contact or ended the program.
Flow editField(LoggerState& st, FieldRequest& req);

// Waits for a key; returns it upper-cased, or nothing when the program is stopping.
std::optional<kb::Key> waitKey(LoggerState& st);
// The numeric value of a key's text as the help and title screens take it (0 if no digit).
int keyValue(kb::Key k);

// Upper-cased key read without waiting (at most the platform's poll time).
std::optional<kb::Key> readKey(LoggerState& st);

}  // namespace logger
