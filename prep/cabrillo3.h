// The Cabrillo 3.0 log, the file RAC's web upload takes: a header of 3.0 tags and one QSO line
// per contact in time order, its fields separated by blanks in the columns of RAC's template.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "prep/exportdata.h"
#include "prep/state.h"

namespace prep {

// "CANADA-DAY" or "CANADA-WINTER".
std::string_view cabrillo3Contest(const EntryInfo& e);
// The station's own province as RAC abbreviates it; the text as typed when it names none.
std::string ownProvince(const EntryInfo& e);
// The LOCATION of the header: the province, or DX for a station that sends serial numbers
// (outside Canada, or a maritime mobile station, which is in no province).
std::string location(const EntryInfo& e);

// The category tags' values: "ALL" or the single band ("20M"); "HIGH", "LOW", "QRP"; "CW",
// "SSB" or "MIXED" by the logs that hold contacts; the operators, chief first.
std::string categoryBand(const EntryInfo& e);
std::string_view categoryPower(const EntryInfo& e);
std::string_view categoryMode(const std::vector<LoggedContact>& contacts);
std::string operators(const EntryInfo& e);

std::string cabrillo3Header(const EntryInfo& e, double claimedScore, const std::vector<LoggedContact>& contacts);
// One contact's line, e.g. "QSO:  7000 CW 2026-07-01 1405 VE3ABC        599 ON     VE7ABC/VE3    599 ON".
std::string cabrillo3QsoLine(const EntryInfo& e, const LoggedContact& c);
// The whole file: the header, the contacts in time order, END-OF-LOG.
std::string cabrillo3Text(const EntryInfo& e, double claimedScore, const std::vector<LoggedContact>& contacts);

}  // namespace prep
