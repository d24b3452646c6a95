// A set of call signs that answers, fast enough for every keystroke, the three questions of
// the call-sign help: is this call in it, which calls contain this text ('?' standing for any
// one character), and which calls are one character away from this one (one changed, added or
// dropped). A call is added once and keeps its number; nothing is ever taken out, so that the
// logger can add the call of each contact it saves without rebuilding anything.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace callsearch {

// The wildcard of a pattern: any one character.
inline constexpr char anyOne = '?';

// A call one character away from another, and where the two differ: the position in the
// found call of the character changed or added, or, for a dropped one, of the character after
// the gap (the call's length when it was dropped at the end).
struct Neighbour {
    int id = -1;
    int at = 0;
};

class CallSet {
public:
    // The call's number: a new one for a call not yet in the set, else the one it has.
    // Unsearched: the call is found by find at once, by containing only after the next
    // freeze (for a set read whole and then frozen, which builds no table twice).
    int add(std::string_view call, bool searched = true);
    // The call's number, or -1.
    int find(std::string_view call) const;
    std::string_view call(int id) const {
        const size_t i = static_cast<size_t>(id);
        return std::string_view(chars_).substr(starts_[i], starts_[i + 1] - starts_[i]);
    }
    int size() const { return static_cast<int>(starts_.size()) - 1; }

    // The numbers of the calls that contain pattern, in the order they were added, at most
    // limit of them; more is set when there were others. A pattern shorter than three
    // characters matches nothing.
    std::vector<int> containing(std::string_view pattern, size_t limit, bool* more = nullptr) const;
    // The calls one character away from call (not call itself), in the order they were added,
    // at most limit of them.
    std::vector<Neighbour> oneAway(std::string_view call, size_t limit) const;

    // The calls added so far put in their compact, searchable form: each call's forms with one
    // character dropped indexed, so that oneAway finds them in a few lookups whatever their
    // number, and their runs of three characters in one sorted table. Calls added since are
    // kept the simple way and compared one by one. A set read once (a call database) is frozen
    // when read; one that grows (the logs) now and then. The calls since the last freeze:
    void freeze();
    int sinceFreeze() const { return size() - frozen_; }

private:
    void grow();
    void place(int id);
    void tailNeighbours(std::string_view call, std::vector<Neighbour>& found) const;
    void keyedNeighbours(std::string_view call, std::vector<Neighbour>& found) const;

    // The calls, one after another: call i is chars_[starts_[i], starts_[i + 1]).
    std::string chars_;
    std::vector<uint32_t> starts_{0};
    // Open addressing: a byte of each slot's hash (0: empty) in an array small enough to stay
    // in the cache between keys, so that the lookups touch the calls themselves only where
    // that byte matches; and the slot's id.
    std::vector<uint8_t> tags_;
    std::vector<int32_t> slots_;

    int frozen_ = 0;  // calls [0, frozen_) are in the tables below
    // Their runs of three: the codes present, sorted, and the calls of each, in id order; and
    // where in the codes each first two characters begin, a small table that stays in the cache.
    std::vector<uint32_t> gramPairs_;
    std::vector<uint32_t> gramCodes_;
    std::vector<uint32_t> gramStart_;
    std::vector<int32_t> gramIds_;
    // Their forms with a character dropped: by the top bits of the form's hash, keys of eight
    // further bits of it and the call's id (24 bits, more calls than a 16 MiB file holds).
    int keyBits_ = 8;
    std::vector<uint32_t> keyStart_;
    std::vector<uint32_t> keys_;
    // The runs of three of the calls added since.
    std::unordered_map<uint32_t, std::vector<int32_t>> tailGrams_;
};

// True when text holds pattern somewhere, '?' in pattern matching any one character.
bool containsPattern(std::string_view text, std::string_view pattern);

}  // namespace callsearch
