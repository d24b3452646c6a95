#include "common/callsearch.h"

#include <algorithm>

namespace callsearch {
namespace {

constexpr uint32_t symbols = 37;
constexpr int idBits = 24;
constexpr uint32_t idMask = (uint32_t(1) << idBits) - 1;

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

// The hash of s with the character at drop left out.
uint32_t hashWithout(std::string_view s, size_t drop) {
    uint32_t h = 2166136261u;
    for (size_t i = 0; i < s.size(); ++i)
        if (i != drop) h = (h ^ static_cast<unsigned char>(s[i])) * 16777619u;
    return h;
}

// The slot's byte of a hash: its top bits, never 0 (an empty slot).
uint8_t tagOf(uint32_t h) { return static_cast<uint8_t>((h >> 24) | 0x80u); }

bool matchesAt(std::string_view text, size_t at, std::string_view pattern) {
    for (size_t k = 0; k < pattern.size(); ++k)
        if (pattern[k] != anyOne && pattern[k] != text[at + k]) return false;
    return true;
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

bool containsPattern(std::string_view text, std::string_view pattern) {
    if (pattern.size() > text.size()) return false;
    for (size_t at = 0; at + pattern.size() <= text.size(); ++at)
        if (matchesAt(text, at, pattern)) return true;
    return false;
}

int CallSet::find(std::string_view c) const {
    if (slots_.empty()) return -1;
    const size_t mask = slots_.size() - 1;
    const uint32_t h = hashOf(c);
    const uint8_t tag = tagOf(h);
    for (size_t i = h & mask; tags_[i] != 0; i = (i + 1) & mask)
        if (tags_[i] == tag && call(slots_[i]) == c) return slots_[i];
    return -1;
}

void CallSet::place(int id) {
    const size_t mask = slots_.size() - 1;
    const uint32_t h = hashOf(call(id));
    size_t i = h & mask;
    while (tags_[i] != 0) i = (i + 1) & mask;
    tags_[i] = tagOf(h);
    slots_[i] = id;
}

// Twice the slots, so that at most half of them are ever taken and a search ends soon.
void CallSet::grow() {
    const size_t n = std::max<size_t>(64, slots_.size() * 2);
    tags_.assign(n, 0);
    slots_.assign(n, 0);
    for (int id = 0; id < size(); ++id) place(id);
}

int CallSet::add(std::string_view c, bool searched) {
    if (int id = find(c); id >= 0) return id;
    const int id = size();
    chars_.append(c);
    starts_.push_back(static_cast<uint32_t>(chars_.size()));
    if (static_cast<size_t>(size()) * 2 > slots_.size())
        grow();
    else
        place(id);
    if (searched)
        for (size_t i = 0; i + 3 <= c.size(); ++i) {
            std::vector<int32_t>& ids = tailGrams_[gramAt(c, i)];
            if (ids.empty() || ids.back() != id) ids.push_back(id);
        }
    return id;
}

// Counting, then placing: a few milliseconds for the common database. The keys of a bucket of
// dropped forms need no order, since a bucket holds only a handful.
void CallSet::freeze() {
    if (static_cast<uint32_t>(size()) > idMask) return;  // more calls than a key can name
    // The runs of three by code, counted then placed; each code's calls come in id order, a
    // call that holds a run twice once.
    constexpr size_t codes = size_t(symbols) * symbols * symbols;
    std::vector<uint32_t> start(codes + 1, 0);
    std::vector<int32_t> last(codes, -1);
    auto eachGram = [&](auto&& take) {
        for (int id = 0; id < size(); ++id) {
            const std::string_view c = call(id);
            for (size_t i = 0; i + 3 <= c.size(); ++i) {
                const uint32_t g = gramAt(c, i);
                if (last[g] == id) continue;
                last[g] = id;
                take(g, id);
            }
        }
    };
    eachGram([&](uint32_t g, int) { ++start[g + 1]; });
    for (size_t g = 1; g <= codes; ++g) start[g] += start[g - 1];
    gramIds_.assign(start.back(), 0);
    std::fill(last.begin(), last.end(), -1);
    std::vector<uint32_t> fill(start.begin(), start.end() - 1);
    eachGram([&](uint32_t g, int id) { gramIds_[fill[g]++] = id; });
    gramCodes_.clear();
    gramStart_.clear();
    for (size_t g = 0; g < codes; ++g)
        if (start[g + 1] > start[g]) {
            gramCodes_.push_back(static_cast<uint32_t>(g));
            gramStart_.push_back(start[g]);
        }
    gramStart_.push_back(start.back());
    gramPairs_.assign(size_t(symbols) * symbols + 1, 0);
    for (uint32_t code : gramCodes_) ++gramPairs_[code / symbols + 1];
    for (size_t p = 1; p < gramPairs_.size(); ++p) gramPairs_[p] += gramPairs_[p - 1];
    tailGrams_.clear();

    size_t count = chars_.size();
    // About four keys a bucket: from 256 buckets for a young log to 65 536 for the database.
    keyBits_ = 8;
    while (keyBits_ < 16 && (size_t(4) << keyBits_) < count) ++keyBits_;
    const int shift = 32 - keyBits_;
    auto eachKey = [&](auto&& take) {
        for (int id = 0; id < size(); ++id) {
            const std::string_view c = call(id);
            for (size_t i = 0; i < c.size(); ++i) take(hashWithout(c, i), id);
        }
    };
    auto keyOf = [&](uint32_t h, int id) { return ((h >> (shift - 8)) & 0xffu) << idBits | static_cast<uint32_t>(id); };
    keyStart_.assign((size_t(1) << keyBits_) + 1, 0);
    eachKey([&](uint32_t h, int) { ++keyStart_[(h >> shift) + 1]; });
    for (size_t b = 1; b < keyStart_.size(); ++b) keyStart_[b] += keyStart_[b - 1];
    keys_.assign(keyStart_.back(), 0);
    std::vector<uint32_t> next(keyStart_.begin(), keyStart_.end() - 1);
    eachKey([&](uint32_t h, int id) { keys_[next[h >> shift]++] = keyOf(h, id); });
    frozen_ = size();
}

std::vector<int> CallSet::containing(std::string_view pattern, size_t limit, bool* more) const {
    if (more) *more = false;
    std::vector<int> found;
    if (pattern.size() < 3 || limit == 0) return found;
    // The rarest three characters of the pattern that hold no wildcard: only the calls that
    // hold them are looked at. A pattern with a wildcard in every three looks at every call.
    struct Run {
        const int32_t* frozen = nullptr;
        size_t frozenCount = 0;
        const std::vector<int32_t>* tail = nullptr;
        size_t count() const { return frozenCount + (tail ? tail->size() : 0); }
    };
    bool clean = false;
    Run fewest;
    bool chosen = false;
    for (size_t i = 0; i + 3 <= pattern.size(); ++i) {
        if (pattern.substr(i, 3).find(anyOne) != std::string_view::npos) continue;
        clean = true;
        const uint32_t code = gramAt(pattern, i);
        Run r;
        auto from = gramCodes_.begin(), to = gramCodes_.begin();
        if (!gramPairs_.empty()) {
            from += gramPairs_[code / symbols];
            to += gramPairs_[code / symbols + 1];
        }
        auto at = std::lower_bound(from, to, code);
        if (at != to && *at == code) {
            const size_t k = static_cast<size_t>(at - gramCodes_.begin());
            r.frozen = gramIds_.data() + gramStart_[k];
            r.frozenCount = gramStart_[k + 1] - gramStart_[k];
        }
        if (auto t = tailGrams_.find(code); t != tailGrams_.end()) r.tail = &t->second;
        if (r.count() == 0) return found;  // no call holds these three
        if (!chosen || r.count() < fewest.count()) fewest = r;
        chosen = true;
    }
    auto consider = [&](int id) {
        if (!containsPattern(call(id), pattern)) return true;
        if (found.size() == limit) {
            if (more) *more = true;
            return false;
        }
        found.push_back(id);
        return true;
    };
    if (clean) {
        bool going = true;
        for (size_t k = 0; k < fewest.frozenCount && going; ++k) going = consider(fewest.frozen[k]);
        if (fewest.tail)
            for (size_t k = 0; k < fewest.tail->size() && going; ++k) going = consider((*fewest.tail)[k]);
    } else {
        for (int id = 0; id < size(); ++id)
            if (!consider(id)) break;
    }
    return found;
}

// The frozen calls C one away from call: C with a character dropped is call (one added), or
// is call with the same place dropped (one changed).
void CallSet::keyedNeighbours(std::string_view c, std::vector<Neighbour>& found) const {
    const int shift = 32 - keyBits_;
    auto each = [&](uint32_t h, auto&& take) {
        const size_t b = h >> shift;
        const uint32_t tag = (h >> (shift - 8)) & 0xffu;
        for (uint32_t k = keyStart_[b]; k < keyStart_[b + 1]; ++k)
            if ((keys_[k] >> idBits) == tag) take(static_cast<int>(keys_[k] & idMask));
    };
    each(hashOf(c), [&](int id) {
        const std::string_view other = call(id);
        if (other.size() == c.size() + 1)
            if (int at = oneAdded(other, c); at >= 0) found.push_back({id, at});
    });
    for (size_t i = 0; i < c.size(); ++i)
        each(hashWithout(c, i), [&](int id) {
            const std::string_view other = call(id);
            if (other.size() == c.size())
                if (int at = oneChanged(other, c); at == static_cast<int>(i)) found.push_back({id, at});
        });
}

// The calls added since the last freeze with one character changed or added, compared one
// by one: a few hundred at most where the owner freezes again.
void CallSet::tailNeighbours(std::string_view c, std::vector<Neighbour>& found) const {
    for (int id = frozen_; id < size(); ++id) {
        const std::string_view other = call(id);
        int at = -1;
        if (other.size() == c.size())
            at = oneChanged(other, c);
        else if (other.size() == c.size() + 1)
            at = oneAdded(other, c);
        if (at >= 0) found.push_back({id, at});
    }
}

std::vector<Neighbour> CallSet::oneAway(std::string_view c, size_t limit) const {
    std::vector<Neighbour> found;
    if (c.empty() || size() == 0) return found;
    if (frozen_ > 0) keyedNeighbours(c, found);
    if (frozen_ < size()) tailNeighbours(c, found);
    // One dropped: looked up directly, a few lookups whatever the size.
    std::string s;
    for (size_t i = 0; i < c.size(); ++i) {
        s.assign(c.substr(0, i));
        s.append(c.substr(i + 1));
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

}  // namespace callsearch
