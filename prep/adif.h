// The ADIF 3.1 file for other loggers and confirmation services: a header, then one record per
// contact in time order, each field as <NAME:length>value.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "prep/exportdata.h"
#include "prep/state.h"

namespace prep {

inline constexpr std::string_view adifVersion = "3.1.4";

// "<NAME:length>value", the value made printable first; nothing for an empty value, which ADIF
// takes as a field not given.
std::string adifField(std::string_view name, std::string_view value);
// The text before the first field, then ADIF_VER, PROGRAMID, PROGRAMVERSION and
// CREATED_TIMESTAMP ("YYYYMMDD HHMMSS", UTC) and <EOH>.
std::string adifHeader(std::string_view timestamp);
// One contact, ended by <EOR>.
std::string adifRecord(const EntryInfo& e, const LoggedContact& c);
std::string adifText(const EntryInfo& e, const std::vector<LoggedContact>& contacts, std::string_view timestamp);

}  // namespace prep
