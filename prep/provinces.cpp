#include "prep/provinces.h"

#include "common/logfiles.h"
#include "prep/strings.h"

namespace prep {

std::optional<std::string_view> racProvince(std::string_view stored) {
    const std::string key = capitals(logfiles::trimRight(stored));
    for (const ProvinceText& p : provinceTexts)
        if (key == p.stored) return p.rac;
    return std::nullopt;
}

}  // namespace prep
