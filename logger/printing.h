// The paper log: the printer switch, the live contact line and the whole-log listing.
#pragma once

#include "logger/state.h"

namespace logger {

void togglePrinter(LoggerState& st);
void printPageHeader(LoggerState& st);
// The line of the contact being saved (before its record is written), with the frequency text
// its record will hold.
void printContactLine(LoggerState& st, int points, std::string_view frequency);
void printWholeLog(LoggerState& st);

}  // namespace logger
