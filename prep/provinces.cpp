#include "prep/provinces.h"

#include "common/logfiles.h"
#include "prep/strings.h"

namespace prep {

namespace {

// The address screen's province field is two letters wide.
constexpr size_t stationProvinceWidth = 2;

}  // namespace

std::optional<std::string_view> racProvince(std::string_view stored) {
    const std::string key = capitals(logfiles::trimRight(stored));
    for (const ProvinceText& p : provinceTexts)
        if (key == p.stored) return p.rac;
    return std::nullopt;
}

bool isCanadianCall(std::string_view call) {
    if (call.size() < 2) return false;
    const std::string two = capitals(call.substr(0, 2));
    for (const PrefixRange& r : canadianPrefixes)
        if (two >= r.first && two <= r.last) return true;
    return false;
}

std::optional<std::string_view> stationProvince(std::string_view typed) {
    if (trimmed(typed).size() != stationProvinceWidth) return std::nullopt;
    return racProvince(trimmed(typed));
}

std::string stationProvinceChoices() {
    std::string current, old;
    for (const ProvinceText& p : provinceTexts) {
        if (p.stored.size() != stationProvinceWidth) continue;
        std::string& list = p.stored == p.rac ? current : old;
        list += (list.empty() ? "" : " ") + std::string(p.stored);
    }
    return current + " (or " + old + ")";
}

}  // namespace prep
