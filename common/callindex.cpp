#include "common/callindex.h"

#include <algorithm>

namespace callindex {
namespace {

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

// The slot's byte of a hash: its top bits, never 0 (an empty slot).
uint8_t tagOf(uint32_t h) { return static_cast<uint8_t>((h >> 24) | 0x80u); }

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
    const uint32_t h = hashOf(call);
    const uint8_t tag = tagOf(h);
    for (size_t i = h & mask; tags_[i] != 0; i = (i + 1) & mask) {
        if (tags_[i] != tag) continue;
        const int id = slots_[i];
        if (calls_[static_cast<size_t>(id)] == call) return id;
    }
    return -1;
}

void CallIndex::place(int id) {
    const size_t mask = slots_.size() - 1;
    const uint32_t h = hashOf(calls_[static_cast<size_t>(id)]);
    size_t i = h & mask;
    while (tags_[i] != 0) i = (i + 1) & mask;
    tags_[i] = tagOf(h);
    slots_[i] = id;
}

// Twice the slots, so that at most half of them are ever taken and a search ends soon.
void CallIndex::grow() {
    const size_t n = std::max<size_t>(64, slots_.size() * 2);
    tags_.assign(n, 0);
    slots_.assign(n, 0);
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

namespace {

// The hash of s with the character at drop left out.
uint32_t hashWithout(std::string_view s, size_t drop) {
    uint32_t h = 2166136261u;
    for (size_t i = 0; i < s.size(); ++i)
        if (i != drop) h = (h ^ static_cast<unsigned char>(s[i])) * 16777619u;
    return h;
}

// Where a and b of one length differ, when they differ in exactly one place; -1 otherwise.
int oneChanged(std::string_view a, std::string_view b) {
    int at = -1;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) {
            if (at >= 0) return -1;
            at = static_cast<int>(i);
        }
    return at;
}

// Where longer has a character that shorter lacks, when that is all that differs; -1 otherwise.
int oneAdded(std::string_view longer, std::string_view shorter) {
    size_t i = 0;
    while (i < shorter.size() && longer[i] == shorter[i]) ++i;
    return longer.substr(i + 1) == shorter.substr(i) ? static_cast<int>(i) : -1;
}

}  // namespace

// Two passes, counting then placing, so that building takes a few milliseconds for the common
// database: the keys of a bucket need no order, since a bucket holds only a handful.
void CallIndex::freeze() {
    auto eachKey = [&](auto&& take) {
        for (int id = 0; id < size(); ++id) {
            const std::string& c = calls_[static_cast<size_t>(id)];
            for (size_t i = 0; i < c.size(); ++i) take(hashWithout(c, i), id);
        }
    };
    size_t count = 0;
    for (const std::string& c : calls_) count += c.size();
    // About four keys a bucket: from 256 buckets for a young log to 65 536 for the database.
    keyBits_ = 8;
    while (keyBits_ < 16 && (size_t(4) << keyBits_) < count) ++keyBits_;
    const int shift = 32 - keyBits_;
    keyStart_.assign((size_t(1) << keyBits_) + 1, 0);
    eachKey([&](uint32_t h, int) { ++keyStart_[(h >> shift) + 1]; });
    for (size_t b = 1; b < keyStart_.size(); ++b) keyStart_[b] += keyStart_[b - 1];
    keys_.assign(keyStart_.back(), 0);
    std::vector<uint32_t> next(keyStart_.begin(), keyStart_.end() - 1);
    eachKey([&](uint32_t h, int id) { keys_[next[h >> shift]++] = uint64_t(h) << 32 | static_cast<uint32_t>(id); });
    frozen_ = size();
}

// The frozen calls C one away from call: C with a character dropped is call (one added), or
// is call with the same place dropped (one changed).
void CallIndex::keyedNeighbours(std::string_view call, std::vector<Neighbour>& found) const {
    auto each = [&](uint32_t h, auto&& take) {
        const size_t b = h >> (32 - keyBits_);
        for (uint32_t k = keyStart_[b]; k < keyStart_[b + 1]; ++k)
            if ((keys_[k] >> 32) == h) take(static_cast<int>(keys_[k] & 0xffffffffu));
    };
    each(hashOf(call), [&](int id) {
        const std::string& c = calls_[static_cast<size_t>(id)];
        if (c.size() == call.size() + 1)
            if (int at = oneAdded(c, call); at >= 0) found.push_back({id, at});
    });
    for (size_t i = 0; i < call.size(); ++i)
        each(hashWithout(call, i), [&](int id) {
            const std::string& c = calls_[static_cast<size_t>(id)];
            if (c.size() == call.size())
                if (int at = oneChanged(c, call); at == static_cast<int>(i)) found.push_back({id, at});
        });
}

// The calls from fromId on with one character changed or added, compared one by one: the
// calls added since the last freeze, a few hundred at most where the owner freezes again.
void CallIndex::tailNeighbours(std::string_view call, int fromId, std::vector<Neighbour>& found) const {
    for (int id = fromId; id < size(); ++id) {
        const std::string& c = calls_[static_cast<size_t>(id)];
        int at = -1;
        if (c.size() == call.size())
            at = oneChanged(c, call);
        else if (c.size() == call.size() + 1)
            at = oneAdded(c, call);
        if (at >= 0) found.push_back({id, at});
    }
}

std::vector<Neighbour> CallIndex::oneAway(std::string_view call, size_t limit) const {
    std::vector<Neighbour> found;
    if (call.empty() || calls_.empty()) return found;
    if (frozen_ > 0) keyedNeighbours(call, found);
    if (frozen_ < size()) tailNeighbours(call, frozen_, found);
    // One dropped: looked up directly, a few lookups whatever the size.
    std::string s;
    for (size_t i = 0; i < call.size(); ++i) {
        s.assign(call.substr(0, i));
        s.append(call.substr(i + 1));
        if (int id = find(s); id >= 0) found.push_back({id, static_cast<int>(i)});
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
