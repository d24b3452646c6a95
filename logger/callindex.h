// The calls of the current log by contact number, with a hash index from call to number: the
// dupe check costs one lookup whether the log holds ten contacts or a hundred thousand.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace logger {

class CallIndex {
public:
    // The calls of a log by contact number as loading gives them (calls[0] unused, an erased
    // record an empty entry).
    void assign(const std::vector<std::string>& calls);
    void clear();

    // The call of contact n (its first nine characters, trailing blanks removed); empty for an
    // erased record and beyond the last contact.
    std::string_view at(int n) const;
    // Contact n now has call (empty: erased); the list grows to n when shorter.
    void set(int n, std::string_view call);
    // Contact n leaves the list and the later ones up to last move down a place; the former
    // last place is left empty. Rebuilds the index: the erase that calls it rewrites the whole
    // log anyway.
    void removeShifting(int n, int last);

    // The first contact number 1..upTo whose call equals call (trailing blanks ignored, the
    // first nine characters compared, as a record holds them), else 0.
    int find(std::string_view call, int upTo) const;
    // The highest contact number the list holds.
    int size() const { return static_cast<int>(slots_.size()) - 1; }

private:
    struct Slot {
        char text[9];
        uint8_t length = 0;
    };
    static uint32_t hashOf(std::string_view call);
    void insert(int n);
    void unlink(int n);
    void grow();

    std::vector<Slot> slots_ = std::vector<Slot>(1);  // by contact number; [0] unused
    // Open addressing with linear probing: contact numbers, 0 for a free place.
    std::vector<int32_t> table_;
    int indexed_ = 0;
};

}  // namespace logger
