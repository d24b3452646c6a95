// The province a station gives for itself on the address screen, checked against the contest's
// province texts (common/rules), so that the entry screens and the mail-in files agree.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace prep {

// The province field holds two letters: the current and the old two-letter abbreviations are
// taken, e.g. "PQ" gives "QC"; none for anything else.
std::optional<std::string_view> stationProvince(std::string_view typed);
// The two-letter texts stationProvince() takes, for the operator: the current abbreviations,
// then the old ones in brackets, e.g. "NL NS ... YT (or NF PQ QU YU YK)".
std::string stationProvinceChoices();

}  // namespace prep
