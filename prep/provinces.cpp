/*
 * Narrows the contest's province spellings to the two-letter ones, for checking a typed answer and
 * for listing the choices.
 */
#include "prep/provinces.h"

#include "common/rules.h"
#include "prep/strings.h"

namespace prep {

namespace {

// The address screen's province field is two letters wide.
constexpr size_t stationProvinceWidth = 2;

}  // namespace

std::optional<std::string_view> stationProvince(std::string_view typed) {
    // Measured without surrounding blanks, and before the lookup, so a longer spelling is refused
    // even if the rules know it.
    if (trimmed(typed).size() != stationProvinceWidth) return std::nullopt;
    std::string_view current = rules::currentAbbreviation(typed);
    if (current.empty()) return std::nullopt;
    return current;
}

std::string stationProvinceChoices() {
    std::string current, old;
    for (const rules::ProvinceSpelling& p : rules::provinceSpellings) {
        if (p.text.size() != stationProvinceWidth) continue;
        // The table's order is kept within each of the two lists.
        std::string& list = p.text == rules::provinceTexts[p.province].current ? current : old;
        list += (list.empty() ? "" : " ") + std::string(p.text);
    }
    return current + " (or " + old + ")";
}

}  // namespace prep
