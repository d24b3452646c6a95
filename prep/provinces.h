// The province texts a contact record can hold, old and new, with the abbreviation RAC asks
// for today. One table, so that the mail-in files agree on every province.
#pragma once

#include <optional>
#include <string_view>

namespace prep {

struct ProvinceText {
    std::string_view stored;  // as the logger fills it in or an operator types it
    std::string_view rac;     // RAC's current abbreviation
};

// The logger's own texts (NFLD, PEI, PQ, ONT, MAN, SASK, ALB, YU, ...), the older short forms
// (NF, QU, NWT, ...) and the current abbreviations themselves.
inline constexpr ProvinceText provinceTexts[] = {
    {"NL", "NL"},  {"NFLD", "NL"}, {"NF", "NL"},  {"LAB", "NL"}, {"NS", "NS"},   {"NB", "NB"},
    {"PE", "PE"},  {"PEI", "PE"},  {"QC", "QC"},  {"PQ", "QC"},  {"QU", "QC"},   {"QUE", "QC"},
    {"ON", "ON"},  {"ONT", "ON"},  {"MB", "MB"},  {"MAN", "MB"}, {"SK", "SK"},   {"SASK", "SK"},
    {"AB", "AB"},  {"ALB", "AB"},  {"ALTA", "AB"}, {"BC", "BC"}, {"NT", "NT"},   {"NWT", "NT"},
    {"NU", "NU"},  {"YT", "YT"},   {"YU", "YT"},  {"YK", "YT"},
};

// RAC's abbreviation for a stored province text (any letter case, trailing blanks ignored);
// none for a text that names no province.
std::optional<std::string_view> racProvince(std::string_view stored);

}  // namespace prep
