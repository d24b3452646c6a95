// The serial numbers the station sends when it is outside Canada or a maritime mobile (VE0):
// which exchange it sends, the number the contact being entered gets, and the side file's
// part in the save, delete-last and erase of a contact. One sequence for the whole station,
// counted over every log (common/serials.h); an edit leaves a contact's number as it is.
#pragma once

#include <optional>

#include "logger/state.h"
#include "logger/writes.h"

namespace logger {

// The station's own call as signed in (Presband.dat's operator, else the last sign-in).
std::string stationCall(const LoggerState& st);

// At the start: the [exchange] sent setting, and the counter from every log's side file.
void startSerials(LoggerState& st);
// Whether a contact saved now gets a serial number: by the setting, else by stationCall.
bool sendsSerials(const LoggerState& st);
// The number the contact being entered is sent; 0 when the station sends its province.
int pendingSerial(const LoggerState& st);
// That number on the entry line, a blank after the sent report ("599 001"); nothing when the
// province is sent.
void drawPendingSerial(const LoggerState& st);

// Each returns the side file's write among the writes of its action (none when the side file
// does not change), to go with them through writeTogether; the matching "...Done" brings memory
// in step once every write reached the disk.
// The save of record n with the pending number.
std::optional<FileChange> serialOfSave(LoggerState& st, int record, int serial);
void saveDone(LoggerState& st, int record, int serial);
// Delete-last of record n: the number is given again only when it is the highest; any other
// stays with the deleted record, used.
std::optional<FileChange> serialOfDeleteLast(LoggerState& st, int record);
void deleteLastDone(LoggerState& st, int record);
// The erase of record n of a log whose last record is last: the later records move down a
// place, and the erased contact's number stays used, kept on the emptied last record.
std::optional<FileChange> serialsOfErase(LoggerState& st, int record, int last);
void eraseDone(LoggerState& st, int record, int last);

}  // namespace logger
