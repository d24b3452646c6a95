// The serial numbers the station sends when it is outside Canada or a maritime mobile (VE0):
// which exchange it sends, the number the contact being entered gets, and the counter kept in
// step with the side lines as the save, delete-last, the edit and the erase change them. One
// sequence for the whole station, counted over every log (common/serials.h); each contact's
// number is the serial key of its side line, which the edit and the erase carry along.
#pragma once

#include <optional>

#include "logger/state.h"

namespace logger {

// The station's own call as signed in (Presband.dat's operator, else the last sign-in).
std::string stationCall(const LoggerState& st);

// At the start, after the repair: the [exchange] sent setting...
void startSerials(LoggerState& st);
// ... and the counter from the side lines of every log, which the repair shows each once.
void holdSerials(LoggerState& st, const sidefile::SideLog& log);
// Whether a contact saved now gets a serial number: by the setting, else by stationCall.
bool sendsSerials(const LoggerState& st);
// The number the contact being entered is sent; 0 when the station sends its province.
int pendingSerial(const LoggerState& st);
// That number on the entry line, a blank after the sent report ("599 001"); nothing when the
// province is sent.
void drawPendingSerial(const LoggerState& st);

// The side line of a contact being saved takes its number (0: none).
void giveSerial(sidefile::Entry& line, int serial);
// The side line a delete-last leaves: its number goes with it when it is the highest, to be
// given again; any other stays on the line, used.
void deleteSerial(const LoggerState& st, sidefile::Entry& line);
// Once a change reached the disk: the line of a record now replaces before (none: no line)...
void lineReplaced(LoggerState& st, const std::optional<sidefile::Entry>& before, const sidefile::Entry& after);
// ... or the current log's lines all replace before (the erase).
void linesReplaced(LoggerState& st, const sidefile::SideLog& before, const sidefile::SideLog& after);

}  // namespace logger
