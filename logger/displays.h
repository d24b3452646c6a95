// The live displays of the main screen: the score box, title block, last contacts, province
// table and multiplier grid. refreshMainScreen reads what they show from the point files; the
// drawing functions only read LoggerState and write the screen.
#pragma once

#include <string_view>

#include "logger/state.h"

namespace logger {

// Reads every listed log's point file for the totals and the grid, and the current log's own
// figures. Called before the main screen,
// or a part of it, is drawn; a file that cannot be read counts as zeros and row 10 says so.
void refreshMainScreen(LoggerState& st);

void drawScorePanel(const LoggerState& st);
// One of the last-contact rows 12 to 14 (row 12 the last contact, or the no-contacts line), as
// drawScorePanel draws it: what a hint on the row covered comes back.
void drawLastContactRow(const LoggerState& st, int row);
// The band title, and in a phone log at the half hour the reminder to check CW, beeping the
// first time a field shows it (reminded remembers that). Every pass of a main-screen field.
void drawBandTitleAndReminder(const LoggerState& st, std::string_view now, bool& reminded);
// The entry line's live parts, on every pass of its fields: the clock on row 11 (unless contact
// times are typed), then the band title and the reminder. The reminder comes after a field's
// report prompt, so on row 10, which both use, the reminder is the one seen.
// The number the next contact takes, on the entry line.
void drawEntryNumber(const LoggerState& st);
void drawEntryLinePass(const LoggerState& st, bool& reminded);
void drawProvinceTable(const LoggerState& st);
void drawMultiplierGrid(const LoggerState& st);

}  // namespace logger
