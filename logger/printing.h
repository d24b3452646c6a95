// The paper log: the printer switch, the live contact line and the whole-log listing.
#pragma once

#include "logger/state.h"

namespace logger {

void togglePrinter(LoggerState& st);
void printPageHeader(LoggerState& st);
// The line of the contact being saved (before its record is written), with the frequency text
// its record will hold and the serial number it is sent (0: none, the province is sent). The
// serial number sent follows the received exchange after a "/"; without one, a DX station's
// line carries the DX contact counter there.
void printContactLine(LoggerState& st, int points, std::string_view frequency, int sentSerial = 0);
void printWholeLog(LoggerState& st);

}  // namespace logger
