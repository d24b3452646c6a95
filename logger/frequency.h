// The radio's frequency where the logs keep it: in the record of a contact being saved, and in
// value 21 of the point file, the frequency last used on the log's band and mode.
#pragma once

#include <string>

#include "logger/state.h"

namespace logger {

// The frequency text a contact takes now ("14025.0"): the answering radio's when it is on the
// log's band; when it was tuned to another band before the save, its last reading on the
// log's band since the log was chosen. Empty when the radio does not answer, so that a radio that went away leaves the
// contact without a frequency, and empty when the radio has not been on the log's band.
std::string contactFrequency(LoggerState& st);

// The radio's mode with the frequency contactFrequency gave last (hamlib's name, "FM"); empty
// when it gave none.
std::string contactMode(const LoggerState& st);

// Keeps the radio's reading when it lies on the current log's band, for frequencyOfLog; the
// reading given, or the radio's latest.
void noteRadioReading(LoggerState& st);
void noteRadioReading(LoggerState& st, const radio::Snapshot& s);
// The log changes: what was read on an earlier stay on the new log's band is no contact's
// frequency now, so a contact takes nothing older than the reading of this stay.
void forgetRadioReading(LoggerState& st);

// Value 21 for the current log's point file: the frequency last read on its band this run;
// before any, the text the point file holds when it is a frequency. Empty without a radio.
std::string frequencyOfLog(LoggerState& st);

}  // namespace logger
