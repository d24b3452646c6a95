#include "common/callindex.h"

#include <algorithm>

namespace callindex {
namespace {

// The characters a call sign is made of, for the calls one away; '/' is left out, since a
// call one '/' away is a different sort of call, not a typing slip.
constexpr std::string_view callCharacters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr uint32_t symbols = 37;

uint32_t symbol(char c) {
    if (c >= 'A' && c <= 'Z') return static_cast<uint32_t>(c - 'A');
    if (c >= '0' && c <= '9') return static_cast<uint32_t>(c - '0' + 26);
    return symbols - 1;
}

uint32_t gramAt(std::string_view s, size_t i) {
    return (symbol(s[i]) * symbols + symbol(s[i + 1])) * symbols + symbol(s[i + 2]);
}

uint32_t hashOf(std::string_view s) {
    uint32_t h = 2166136261u;
    for (char c : s) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    return h;
}

bool matchesAt(std::string_view text, size_t at, std::string_view pattern) {
    for (size_t k = 0; k < pattern.size(); ++k)
        if (pattern[k] != anyOne && pattern[k] != text[at + k]) return false;
    return true;
}

}  // namespace

bool containsPattern(std::string_view text, std::string_view pattern) {
    if (pattern.size() > text.size()) return false;
    for (size_t at = 0; at + pattern.size() <= text.size(); ++at)
        if (matchesAt(text, at, pattern)) return true;
    return false;
}

int CallIndex::find(std::string_view call) const {
    if (slots_.empty()) return -1;
    const size_t mask = slots_.size() - 1;
    for (size_t i = hashOf(call) & mask; slots_[i] != 0; i = (i + 1) & mask) {
        const int id = slots_[i] - 1;
        if (calls_[static_cast<size_t>(id)] == call) return id;
    }
    return -1;
}

void CallIndex::place(int id) {
    const size_t mask = slots_.size() - 1;
    size_t i = hashOf(calls_[static_cast<size_t>(id)]) & mask;
    while (slots_[i] != 0) i = (i + 1) & mask;
    slots_[i] = id + 1;
}

// Twice the slots, so that at most half of them are ever taken and a search ends soon.
void CallIndex::grow() {
    slots_.assign(std::max<size_t>(64, slots_.size() * 2), 0);
    for (int id = 0; id < size(); ++id) place(id);
}

int CallIndex::add(std::string_view call) {
    if (int id = find(call); id >= 0) return id;
    const int id = size();
    calls_.emplace_back(call);
    if (calls_.size() * 2 > slots_.size())
        grow();
    else
        place(id);
    for (size_t i = 0; i + 3 <= call.size(); ++i) {
        std::vector<int32_t>& ids = grams_[gramAt(call, i)];
        if (ids.empty() || ids.back() != id) ids.push_back(id);
    }
    return id;
}

std::vector<int> CallIndex::containing(std::string_view pattern, size_t limit, bool* more) const {
    if (more) *more = false;
    std::vector<int> found;
    if (pattern.size() < 3 || limit == 0) return found;
    // The rarest three characters of the pattern that hold no wildcard: only the calls that
    // hold them are looked at. A pattern with a wildcard in every three looks at every call.
    const std::vector<int32_t>* fewest = nullptr;
    bool clean = false;
    for (size_t i = 0; i + 3 <= pattern.size(); ++i) {
        if (pattern.substr(i, 3).find(anyOne) != std::string_view::npos) continue;
        clean = true;
        auto it = grams_.find(gramAt(pattern, i));
        if (it == grams_.end()) return found;  // no call holds these three
        if (!fewest || it->second.size() < fewest->size()) fewest = &it->second;
    }
    auto consider = [&](int id) {
        if (!containsPattern(calls_[static_cast<size_t>(id)], pattern)) return true;
        if (found.size() == limit) {
            if (more) *more = true;
            return false;
        }
        found.push_back(id);
        return true;
    };
    if (clean) {
        for (int32_t id : *fewest)
            if (!consider(id)) break;
    } else {
        for (int id = 0; id < size(); ++id)
            if (!consider(id)) break;
    }
    return found;
}

std::vector<Neighbour> CallIndex::oneAway(std::string_view call, size_t limit) const {
    std::vector<Neighbour> found;
    if (call.empty() || calls_.empty()) return found;
    std::string s;
    auto look = [&](int at) {
        if (int id = find(s); id >= 0) found.push_back({id, at});
    };
    for (size_t i = 0; i < call.size(); ++i) {
        s.assign(call);
        for (char c : callCharacters) {
            if (c == call[i]) continue;
            s[i] = c;
            look(static_cast<int>(i));
        }
    }
    for (size_t i = 0; i <= call.size(); ++i) {
        for (char c : callCharacters) {
            s.assign(call.substr(0, i));
            s.push_back(c);
            s.append(call.substr(i));
            look(static_cast<int>(i));
        }
    }
    for (size_t i = 0; i < call.size(); ++i) {
        s.assign(call.substr(0, i));
        s.append(call.substr(i + 1));
        look(static_cast<int>(i));
    }
    // A doubled character added or dropped gives one call twice: it is listed once, marked
    // where it was found first.
    std::stable_sort(found.begin(), found.end(), [](const Neighbour& a, const Neighbour& b) { return a.id < b.id; });
    found.erase(std::unique(found.begin(), found.end(), [](const Neighbour& a, const Neighbour& b) { return a.id == b.id; }),
                found.end());
    if (found.size() > limit) found.resize(limit);
    return found;
}

}  // namespace callindex
