// The current band/mode: file-set creation, loading, band stepping and the mode switch.
#pragma once

#include "logger/state.h"

namespace logger {

// Writes BandList, the sixteen point files and PresentBandState (title screen first).
FileError createFileSet(LoggerState& st);

// Whether Operator.dat is there and its first line cannot be read (e, readFirstSignIn's error):
// the file is then kept as it is, with the sign-ins after that line, and never replaced.
bool operatorFileUnreadable(const std::string& dir, FileError e);

// Loads the current band/mode from the files. A missing PresentBandState creates the file
// set and reads again. Any other failure is returned and is fatal at start-up.
FileError loadBandMode(LoggerState& st);

// PgUp (+1) / PgDn (-1): rewrites the point file being left and PresentBandState. When
// PresentBandState cannot be written the band stays as it was, and row 10 will say so.
FileError stepBand(LoggerState& st, int direction);

// The log named, with the writes and the printer note of band stepping (the radio moved to
// its band). A file BandList does not hold is refused: badFileName, nothing written.
FileError stepToLog(LoggerState& st, const std::string& file);

// HOME: the other mode of the same band, loaded, with the score box redrawn. A switch that
// PresentBandState cannot record is refused on row 10; the result is a loading failure only.
FileError switchMode(LoggerState& st);

// The three printer lines of a band or mode change, when the printer is on.
void printBandChange(LoggerState& st);

}  // namespace logger
