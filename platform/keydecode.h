// Turns the bytes a terminal sends into PC keys. Pure: bytes and times in, keys out, so it is
// tested on byte strings and fuzzed without a terminal.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keys.h"

namespace keydec {

// A pending Esc (or a sequence cut short) settles as what it is after this long with no more bytes.
inline constexpr int64_t settleMs = 25;
// Longest sequence waited for; anything longer is swallowed as one unknown key.
inline constexpr size_t maxSequence = 32;

// The key a byte or sequence gives when it has no meaning for the programs.
inline constexpr kb::Key noKey{0, 0};

struct Sequence {
    std::string_view bytes;
    kb::Key key;
};

// The escape sequences known without terminfo: xterm, tmux, the Linux console, rxvt, and the
// numeric keypad in application mode.
std::vector<Sequence> builtinSequences();

class Decoder {
public:
    Decoder();

    // Adds or replaces a sequence (from the terminal's description). Only sequences that start
    // with Esc and fit maxSequence are taken; false otherwise.
    bool addSequence(std::string_view bytes, kb::Key key);

    // Takes bytes read at nowMs (a monotonic clock) and decodes what is complete. Accepts at
    // most room() bytes and returns how many it took; the rest are for the caller to keep.
    size_t feed(std::string_view bytes, int64_t nowMs);
    // How many bytes feed() would take now; each byte yields at most one key, so a caller that
    // reads no more than this never loses input.
    size_t room() const;

    // The next key, settling a pending sequence whose time is up.
    std::optional<kb::Key> next(int64_t nowMs);
    // When a pending sequence settles (nowMs-based); nothing when no bytes are pending.
    std::optional<int64_t> settleAt() const;
    // True while bytes of an unfinished sequence wait for the rest.
    bool pending() const { return pendingLen_ > 0; }

private:
    struct Entry {
        std::string bytes;
        kb::Key key;
    };
    enum class Match { none, partial, complete };
    struct Step {
        Match match = Match::none;
        size_t length = 0;  // bytes taken by a complete match
        kb::Key key{};
    };

    static constexpr size_t keyCapacity = 256;

    Step decodeEscape(std::string_view s, bool final) const;
    Step lookup(std::string_view s, bool final) const;
    void decodePending(bool final);
    void push(kb::Key k);

    std::vector<Entry> table_;
    std::array<char, maxSequence> pending_{};
    size_t pendingLen_ = 0;
    int64_t pendingSince_ = 0;
    bool swallowing_ = false;  // inside an overlong control sequence: drop bytes to its end
    std::array<kb::Key, keyCapacity> keys_{};
    size_t keyHead_ = 0;
    size_t keyCount_ = 0;
};

}  // namespace keydec
