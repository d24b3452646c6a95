// Menu item 3's four files, each from the same data in memory: the summary, the Cabrillo 2.0
// log, the Cabrillo 3.0 log for upload and the ADIF file. One registry names each file's
// extension and writer.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/fileerror.h"
#include "prep/exportdata.h"
#include "prep/state.h"

namespace prep {

// Everything the writers read; none of them reads a file.
struct MailIn {
    const EntryInfo& entry;
    const ScoreFigures& score;
    const std::vector<LoggedContact>& contacts;
    std::string date;       // the day of writing, mm-dd-yyyy
    std::string timestamp;  // the moment of writing, UTC, "YYYYMMDD HHMMSS"
};

struct MailInFormat {
    std::string_view extension;
    std::string (*text)(const MailIn&);
};
// In the order they are written; the Cabrillo 3.0 log is the one to upload.
extern const MailInFormat mailInFormats[4];
inline constexpr std::string_view uploadExtension = ".log";

struct MailInWrite {
    FileError error = FileError::none;
    std::string file;  // the file that could not be written
};
// Writes base + each extension in turn, each replaced atomically (the old file or the new one,
// never part of one); stops at the first failure.
MailInWrite writeMailInFiles(const std::string& dir, std::string_view base, const MailIn& m);

// The message after the files are written, e.g. "Upload VE3ABC.log to RAC. Also written: .sum
// .cbr .adi."; for a station that sends serial numbers, how many contacts have none instead of
// the list ("Upload W1AW.log to RAC. 3 lack a sent serial.").
std::string mailInDoneMessage(std::string_view base, size_t withoutSerial = 0);

// Whether the station sends serial numbers: as [exchange] sent says, else by the chief
// operator's call (common/rules); a value the setting cannot take leaves it to the call.
bool stationSendsSerials(const Tallyup& t);
// The base of the output file names: the call sign's letters and digits in capitals, blanks
// and anything else left out. None when nothing is left or the name is no plain name.
std::optional<std::string> outputBase(std::string_view call);

// Menu item 3: calculates the score first when no calculation has been completed, asks for the
// entry information while it is incomplete or was not checked by the entry screens in this run, then reads every log once and writes base.sum,
// .cbr, .log and .adi, and merges the contest's calls into the user's call history. Ends with
// the message for row 25: the files written, or what failed.
Outcome createMailInFiles(Tallyup& t);

}  // namespace prep
