// The province texts a contact record can hold, old and new, with the abbreviation RAC asks
// for today; and which call signs are Canada's, whose station must name one of them. One
// table, so that the mail-in files and the entry screens agree on every province.
#pragma once

#include <optional>
#include <string>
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

// Canada's call-sign blocks, by their first two characters (both ends included).
struct PrefixRange {
    std::string_view first;
    std::string_view last;
};
inline constexpr PrefixRange canadianPrefixes[] = {
    {"CF", "CK"}, {"CY", "CZ"}, {"VA", "VG"}, {"VO", "VO"}, {"VX", "VY"}, {"XJ", "XO"},
};

// True for a call sign in one of Canada's blocks (any letter case).
bool isCanadianCall(std::string_view call);

// The province a station gives for itself on the address screen, which holds two letters:
// the current and the old two-letter abbreviations of the table, e.g. "PQ" gives "QC".
std::optional<std::string_view> stationProvince(std::string_view typed);
// The two-letter texts stationProvince() takes, for the operator: the current abbreviations,
// then the old ones in brackets, e.g. "NL NS ... YT (or NF PQ QU YU YK)".
std::string stationProvinceChoices();

}  // namespace prep
