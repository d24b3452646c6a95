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
// A paste whose end marker never comes ends after this long without a byte, so that a lost
// marker cannot leave every later key a pasted character.
inline constexpr int64_t pasteSilenceMs = 2000;

// The markers a terminal in bracketed-paste mode puts around pasted text.
inline constexpr std::string_view pasteStart = "\x1b[200~";
inline constexpr std::string_view pasteEnd = "\x1b[201~";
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

// Between the paste markers, every printable ASCII byte is a pasted character (kb::Key::pasted)
// and everything else (Esc, line ends, other control bytes, bytes beyond ASCII) is dropped: a
// paste is text for a field, never keys. This is the key of one pasted byte, or none.
std::optional<kb::Key> pastedKey(uint8_t byte);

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
    // True inside a paste: between its markers, until its end marker or pasteSilenceMs without
    // a byte (which next() notices).
    bool pasting() const { return pasting_; }
    // When an open paste ends for silence (nowMs-based); nothing outside a paste.
    std::optional<int64_t> pasteEndsAt() const;
    // Throws away the keys not yet taken and the bytes of an unfinished sequence. A paste under
    // way stays one: what is left of it still arrives as pasted characters.
    void discard();

private:
    struct Entry {
        std::string bytes;
        kb::Key key;
    };
    enum class Match { none, partial, complete };
    // What a complete match does: give a key, give nothing, or open or close a paste.
    enum class Effect { key, nothing, pasteOpens, pasteCloses };
    struct Step {
        Match match = Match::none;
        size_t length = 0;  // bytes taken by a complete match
        kb::Key key{};
        Effect effect = Effect::key;
    };

    static constexpr size_t keyCapacity = 256;

    Step decodeEscape(std::string_view s, bool final) const;
    Step decodePasted(std::string_view s, bool final) const;
    Step lookup(std::string_view s, bool final) const;
    void decodePending(bool final);
    void push(kb::Key k);

    std::vector<Entry> table_;
    std::array<char, maxSequence> pending_{};
    size_t pendingLen_ = 0;
    int64_t pendingSince_ = 0;
    bool swallowing_ = false;  // inside an overlong control sequence: drop bytes to its end
    bool pasting_ = false;
    int64_t lastPasted_ = 0;   // when the last byte of the open paste was fed
    std::array<kb::Key, keyCapacity> keys_{};
    size_t keyHead_ = 0;
    size_t keyCount_ = 0;
};

}  // namespace keydec
