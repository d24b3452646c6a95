#include "prep/provinces.h"

#include <string>

#include "common/logfiles.h"

namespace prep {

std::optional<std::string_view> racProvince(std::string_view stored) {
    std::string key = logfiles::trimRight(stored);
    for (char& c : key)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    for (const ProvinceText& p : provinceTexts)
        if (p.stored == key) return p.rac;
    return std::nullopt;
}

}  // namespace prep
