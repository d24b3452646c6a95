// One contact from the call-sign text to the save, and the keystroke rules the field editor
// applies inside the contact's fields.
#pragma once

#include "logger/state.h"

namespace logger {

// Where the entry loop goes on after a contact.
enum class ContactEnd {
    saved,        // next-contact point: full redraw
    restart,      // restart point
    askCallAgain, // the call-sign field again
    quit,
};

// The optional time field (TimeEntryFlag 1).
Flow askContactTime(LoggerState& st);

// Takes the contact on from the call-sign field's text.
ContactEnd takeContact(LoggerState& st, FieldRequest& callField);

// Keystroke rules, called by editField at the points of its key loop.
void rulesBeforeKey(LoggerState& st, FieldRequest& req);
void rulesAfterKey(LoggerState& st, FieldRequest& req);
void reportPrompt(LoggerState& st, FieldRequest& req);
// True when the key was taken by the report help instead of being typed.
bool reportHelpTakesKey(LoggerState& st, FieldRequest& req, kb::Key k);
void automaticProvince(LoggerState& st, FieldRequest& req);
// Enter in a report field. Returns true when Enter ends the field.
bool reportEnter(LoggerState& st, FieldRequest& req);
// "/" in the call-sign field: the portable question. done ends the call-sign field.
Flow portableKey(LoggerState& st, FieldRequest& req);

}  // namespace logger
