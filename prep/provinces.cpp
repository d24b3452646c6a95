#include "prep/provinces.h"

namespace prep {

namespace {

bool sameLetters(std::string_view text, std::string_view capitals) {
    if (text.size() != capitals.size()) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c != capitals[i]) return false;
    }
    return true;
}

}  // namespace

std::optional<std::string_view> racProvince(std::string_view stored) {
    while (!stored.empty() && stored.back() == ' ') stored.remove_suffix(1);
    for (const ProvinceText& p : provinceTexts)
        if (sameLetters(stored, p.stored)) return p.rac;
    return std::nullopt;
}

}  // namespace prep
