// What the mail-in writers share: the contacts of every log, read once in BandList order,
// and the facts each writer takes from a stored contact (band, mode, time, frequency, the
// worked station and its exchange). The writers never read a file themselves.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/fileerror.h"
#include "common/logfiles.h"
#include "common/sidefile.h"
#include "prep/strings.h"

namespace prep {

// One stored contact with the log it came from.
struct LoggedContact {
    std::string logName;  // the BandList entry up to its first ".", e.g. "40CW"
    logfiles::ContactRecord record;
    // Its line of the log's side file (the UTC of the save, the serial number sent and what else
    // the record cannot hold); none when the side file has no line that describes the record.
    std::optional<sidefile::Entry> side = std::nullopt;
};

struct ContactListReading {
    std::vector<LoggedContact> contacts;  // erased records and records set aside left out
    FileError error = FileError::none;
    std::string failedFile;  // the file that could not be read, as named
};

// BandList and every contact file it names, in BandList order, each log once whatever the
// letter case of its entries, each contact with its side line. A contact file that does not
// exist contributes nothing (and is not created); a record no save could have written
// (rules::recordFault) is left out; a side file that is missing or cannot be read leaves its
// contacts without side lines.
ContactListReading readLoggedContacts(const std::string& dir);

// What each writer makes of a band, in metres as the log names hold it.
struct BandFacts {
    std::string_view metres;
    std::string_view cabrillo;  // Cabrillo's frequency column: the band's lowest kHz, or its designator
    bool designator;            // the column never holds a radio's frequency
    std::string_view adifBand;
    long lowKHz;                 // the band's edges
    long highKHz;
};
// None for a band the logger never creates.
const BandFacts* bandFacts(std::string_view metres);

// "40CW" gives "40" and "CW" (the last two characters, in capitals).
std::string logBand(std::string_view logName);
std::string logMode(std::string_view logName);
// HH:MM gives HHMM: the first two and the last two characters, trailing blanks removed.
std::string qsoTime(std::string_view stored);
// The contact's date, YYYY-MM-DD: the UTC date of its save, from its side line, where the
// record's time is the time of that save (not typed, and the HH:MM of that UTC); otherwise
// fallback, the contest's date of the entry answers.
std::string qsoDate(const LoggedContact& c, std::string_view fallback);

// The mode the contact was worked in, as the ADIF file names it: FM, AM or SSB in a phone log,
// CW in a CW log, from the radio's mode in its side line; the log's own (SSB, CW) when the line
// holds none, or one of the other kind or a data mode.
std::string workedMode(const LoggedContact& c);

// The radio's frequency in Hz, when the record's frequency field holds kHz text (such as
// "14025.0") that lies inside the log's band; none otherwise.
std::optional<int64_t> radioFrequencyHz(const LoggedContact& c);

// The worked station as a reader of the mail-in files wants it: the call with a portable
// station's prefix after "/", the received report, and the exchange split into a province
// (RAC's abbreviation when the text names one) or a serial number.
struct WorkedStation {
    std::string call;
    std::string report;
    std::string exchange;  // the RAC abbreviation, the serial number, or the text as stored
    bool serial = false;
    bool province = false;  // the exchange is one of RAC's abbreviations
};
WorkedStation workedStation(const logfiles::ContactRecord& r);

// The contacts in time order (by the HHMM of qsoTime); contacts at the same minute keep their
// BandList order.
std::vector<const LoggedContact*> inTimeOrder(const std::vector<LoggedContact>& contacts);

}  // namespace prep
