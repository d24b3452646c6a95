// One contact on the entry line, from the call-sign field to the save: the checks on the call,
// the portable question, classification, the two reports and the writes. The keystroke rules
// of its fields come from logger/contactrules.h.
#pragma once

#include <string>

#include "logger/fieldedit.h"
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
Flow askContactTime(LoggerState& st, const FieldScreen& line);

// The call-sign field: the carried call of the cross-mode check may fill it, and "/" asks the
// prefix a portable station is in, which ends the field.
FieldResult askCallSign(LoggerState& st, const FieldScreen& line);

// Takes the contact on from the call-sign field's text and the key that ended it: Enter (in
// the quick flow the received report is then taken as offered, where nothing is left to type)
// or Tab (the received report to be typed).
ContactEnd takeContact(LoggerState& st, const std::string& callText, kb::Key endedBy, const FieldScreen& line);

}  // namespace logger
