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

namespace callindex {

// The wildcard of a pattern: any one character.
inline constexpr char anyOne = '?';

// A call one character away from another, and where the two differ: the position in the
// found call of the character changed or added, or, for a dropped one, of the character after
// the gap (the call's length when it was dropped at the end).
struct Neighbour {
    int id = -1;
    int at = 0;
};

class CallIndex {
public:
    // The call's number: a new one for a call not yet in the set, else the one it has.
    int add(std::string_view call);
    // The call's number, or -1.
    int find(std::string_view call) const;
    const std::string& call(int id) const { return calls_[static_cast<size_t>(id)]; }
    int size() const { return static_cast<int>(calls_.size()); }

    // The numbers of the calls that contain pattern, in the order they were added, at most
    // limit of them; more is set when there were others. A pattern shorter than three
    // characters matches nothing.
    std::vector<int> containing(std::string_view pattern, size_t limit, bool* more = nullptr) const;
    // The calls one character away from call (not call itself), in the order they were added,
    // at most limit of them.
    std::vector<Neighbour> oneAway(std::string_view call, size_t limit) const;

    // Each call's forms with one character dropped indexed, so that oneAway finds the calls
    // added so far in a few lookups, whatever their number; those added since are compared one
    // by one. A set read once (a call database) is frozen when read; one that grows (the logs)
    // now and then. The calls since the last freeze:
    void freeze();
    int sinceFreeze() const { return size() - frozen_; }

private:
    void grow();
    void tailNeighbours(std::string_view call, int fromId, std::vector<Neighbour>& found) const;
    void keyedNeighbours(std::string_view call, std::vector<Neighbour>& found) const;
    int frozen_ = 0;                  // calls [0, frozen_) have their dropped forms indexed
    int keyBits_ = 8;
    std::vector<uint32_t> keyStart_;  // by the top bits of a dropped form's hash: its first key
    std::vector<uint64_t> keys_;      // hash << 32 | id, bucket by bucket
    void place(int id);
    std::vector<std::string> calls_;
    // Open addressing: a byte of each slot's hash (0: empty) in an array small enough to stay
    // in the cache between keys, so that the hundreds of lookups of the calls one away touch
    // the calls themselves only where that byte matches; and the slot's id.
    std::vector<uint8_t> tags_;
    std::vector<int32_t> slots_;
    // The calls each three characters in a row occur in, by the code of the three.
    std::unordered_map<uint32_t, std::vector<int32_t>> grams_;
};

// True when text holds pattern somewhere, '?' in pattern matching any one character.
bool containsPattern(std::string_view text, std::string_view pattern);

}  // namespace callindex
