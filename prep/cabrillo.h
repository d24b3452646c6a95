// The Cabrillo 2.0 log: header from the entry information, one fixed-column QSO line per
// contact of every band/mode log in BandList order.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/logfiles.h"
#include "prep/exportdata.h"
#include "prep/state.h"

namespace prep {

// Exactly width characters: cut to the first width, or padded with blanks on side 'L' (the text
// ends up right-aligned) or 'R' (left-aligned).
std::string padField(std::string_view text, int width, char side);

// The frequency text of a band in metres, e.g. "40" gives "7000" and "2" gives "144" (Cabrillo's
// band designator); empty for a band not listed.
std::string_view cabrilloFrequency(std::string_view band);
// The written form of a received province abbreviation ("ONT" gives "ON"); others unchanged.
std::string rewriteProvince(std::string_view exchange);

struct ReceivedExchange {
    std::string report;
    std::string exchange;
};
// Splits a record's report field at its first "-"; both blank when there is none.
ReceivedExchange receivedExchange(std::string_view reportField);

// The CATEGORY text, e.g. "SINGLE-OP ALL HIGH" or "MULTI-ONE ALL LOW".
std::string cabrilloCategory(const EntryInfo& e);
std::string cabrilloHeader(const EntryInfo& e, double claimedScore);
// The 80-column line of one contact of the log logName; the exchange sent is its serial number
// (three digits or more) when it was sent one, else the station's province.
std::string cabrilloQsoLine(const EntryInfo& e, std::string_view logName, const logfiles::ContactRecord& r,
                            int serial = 0);

// The whole file: the header, then the contacts in BandList order.
std::string cabrilloText(const EntryInfo& e, double claimedScore, const std::vector<LoggedContact>& contacts);

}  // namespace prep
