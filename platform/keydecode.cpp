#include "platform/keydecode.h"

#include <algorithm>

namespace keydec {
namespace {

constexpr char esc = 0x1b;

// PC keys the terminals send that the key names do not cover.
constexpr kb::Key shiftTab = kb::scanKey(15);
constexpr kb::Key f11 = kb::scanKey(133);
constexpr kb::Key f12 = kb::scanKey(134);
// ALT with the digit row 1..9, 0, then '-' and '=' (the PC gives these scan codes in order).
constexpr uint8_t altDigitScan = 120;
constexpr uint8_t altMinusScan = 130;
constexpr uint8_t altEqualsScan = 131;

constexpr kb::Key ch(char c) { return kb::character(c); }

// Every table entry starts with Esc; the Esc is left out here to keep the rows short.
struct Row {
    const char* tail;
    kb::Key key;
};

constexpr Row builtinRows[] = {
    // Function keys: xterm and tmux (SS3 for F1-F4, CSI n ~ above), rxvt and old xterm
    // (CSI 11~ .. 14~), the Linux console (CSI [A .. [E).
    {"OP", kb::f1}, {"OQ", kb::f2}, {"OR", kb::f3}, {"OS", kb::f4},
    {"[11~", kb::f1}, {"[12~", kb::f2}, {"[13~", kb::f3}, {"[14~", kb::f4},
    {"[[A", kb::f1}, {"[[B", kb::f2}, {"[[C", kb::f3}, {"[[D", kb::f4}, {"[[E", kb::f5},
    {"[15~", kb::f5}, {"[17~", kb::f6}, {"[18~", kb::f7}, {"[19~", kb::f8},
    {"[20~", kb::f9}, {"[21~", kb::f10}, {"[23~", f11}, {"[24~", f12},
    // Ctrl with F3-F10: the xterm modifier form (;5), old xterm SS3 form, rxvt's ^ ending.
    {"[1;5R", kb::ctrlF3}, {"[1;5S", kb::ctrlF4}, {"O5R", kb::ctrlF3}, {"O5S", kb::ctrlF4},
    {"[13;5~", kb::ctrlF3}, {"[14;5~", kb::ctrlF4},
    {"[15;5~", kb::ctrlF5}, {"[17;5~", kb::ctrlF6}, {"[18;5~", kb::ctrlF7},
    {"[19;5~", kb::ctrlF8}, {"[20;5~", kb::ctrlF9}, {"[21;5~", kb::ctrlF10},
    {"[13^", kb::ctrlF3}, {"[14^", kb::ctrlF4}, {"[15^", kb::ctrlF5}, {"[17^", kb::ctrlF6},
    {"[18^", kb::ctrlF7}, {"[19^", kb::ctrlF8}, {"[20^", kb::ctrlF9}, {"[21^", kb::ctrlF10},
    // Cursor keys in both the normal (CSI) and the keypad-transmit (SS3) mode.
    {"[A", kb::up}, {"[B", kb::down}, {"[C", kb::right}, {"[D", kb::left},
    {"OA", kb::up}, {"OB", kb::down}, {"OC", kb::right}, {"OD", kb::left},
    // Home and End: tmux and the console use CSI 1~/4~, xterm CSI H/F or SS3 H/F, rxvt 7~/8~.
    {"[1~", kb::home}, {"[H", kb::home}, {"OH", kb::home}, {"[7~", kb::home},
    {"[4~", kb::end}, {"[F", kb::end}, {"OF", kb::end}, {"[8~", kb::end},
    {"[1;5H", kb::ctrlHome}, {"[1;5~", kb::ctrlHome}, {"[7^", kb::ctrlHome},
    {"[1;5F", kb::ctrlEnd}, {"[4;5~", kb::ctrlEnd}, {"[8^", kb::ctrlEnd},
    {"[5~", kb::pgUp}, {"[6~", kb::pgDn}, {"[2~", kb::ins}, {"[3~", kb::del},
    {"[Z", shiftTab},
    // The numeric keypad in application mode gives its own characters.
    {"OM", kb::enter}, {"Op", ch('0')}, {"Oq", ch('1')}, {"Or", ch('2')}, {"Os", ch('3')},
    {"Ot", ch('4')}, {"Ou", ch('5')}, {"Ov", ch('6')}, {"Ow", ch('7')}, {"Ox", ch('8')},
    {"Oy", ch('9')}, {"Oo", ch('/')}, {"Oj", ch('*')}, {"Om", ch('-')}, {"Ok", ch('+')},
    {"On", ch('.')}, {"Ol", ch(',')}, {"OX", ch('=')},
};

bool continuation(uint8_t b) { return b >= 0x80 && b <= 0xbf; }

// Bytes still expected after a UTF-8 lead byte; 0 for a byte that starts no character.
size_t utf8Tail(uint8_t b) {
    if (b >= 0xc2 && b <= 0xdf) return 1;
    if (b >= 0xe0 && b <= 0xef) return 2;
    if (b >= 0xf0 && b <= 0xf4) return 3;
    return 0;
}

// True when at least ms have passed from since to now; times may be anything a caller gives.
bool elapsed(int64_t since, int64_t now, int64_t ms) {
    return now >= since && static_cast<uint64_t>(now) - static_cast<uint64_t>(since) >= static_cast<uint64_t>(ms);
}

kb::Key controlKey(uint8_t b) {
    switch (b) {
    case 0x00: return noKey;       // Ctrl-Space: nothing the programs know
    case 0x0a: return kb::enter;   // LF from terminals (and pastes) that send it for Enter
    case 0x7f: return kb::backspace;
    default: return kb::Key{b, 0};  // CR, BS, Tab and the Ctrl letters are the PC codes already
    }
}

// ALT with a printable character: letters and the digit row have PC scan codes.
kb::Key altKey(uint8_t c) {
    kb::Key letter = kb::altLetter(static_cast<char>(c));
    if (letter != noKey) return letter;
    if (c >= '1' && c <= '9') return kb::scanKey(static_cast<uint8_t>(altDigitScan + (c - '1')));
    if (c == '0') return kb::scanKey(altDigitScan + 9);
    if (c == '-') return kb::scanKey(altMinusScan);
    if (c == '=') return kb::scanKey(altEqualsScan);
    return noKey;
}

}  // namespace

std::optional<kb::Key> pastedKey(uint8_t byte) {
    if (byte < 0x20 || byte >= 0x7f) return std::nullopt;
    return kb::pastedCharacter(static_cast<char>(byte));
}

std::vector<Sequence> builtinSequences() {
    static const std::vector<std::string> full = [] {
        std::vector<std::string> v;
        for (const Row& r : builtinRows) v.push_back(std::string(1, esc) + r.tail);
        return v;
    }();
    std::vector<Sequence> out;
    for (size_t i = 0; i < full.size(); ++i) out.push_back(Sequence{full[i], builtinRows[i].key});
    return out;
}

Decoder::Decoder() {
    for (const Sequence& s : builtinSequences()) addSequence(s.bytes, s.key);
}

bool Decoder::addSequence(std::string_view bytes, kb::Key key) {
    if (bytes.size() < 2 || bytes.size() > maxSequence || bytes[0] != esc) return false;
    for (Entry& e : table_) {
        if (e.bytes == bytes) {
            e.key = key;
            return true;
        }
    }
    table_.push_back(Entry{std::string(bytes), key});
    return true;
}

size_t Decoder::room() const {
    size_t used = keyCount_ + pendingLen_;
    return used >= keyCapacity ? 0 : keyCapacity - used;
}

size_t Decoder::feed(std::string_view bytes, int64_t nowMs) {
    // The limit is the room the caller was told of. Settling below never adds to what is held
    // (each byte gives at most one key), so this many bytes always fit.
    size_t taken = std::min(bytes.size(), room());
    if (pasting_ && taken > 0) lastPasted_ = nowMs;
    // Bytes that come after the settle time belong to a new key, not to the pending sequence.
    if (pendingLen_ > 0 && elapsed(pendingSince_, nowMs, settleMs)) decodePending(true);
    if (swallowing_ && elapsed(pendingSince_, nowMs, settleMs)) swallowing_ = false;

    for (size_t i = 0; i < taken; ++i) {
        uint8_t b = static_cast<uint8_t>(bytes[i]);
        if (swallowing_) {
            pendingSince_ = nowMs;
            if (b >= 0x20 && b <= 0x3f) continue;
            swallowing_ = false;
            if (b >= 0x40 && b <= 0x7e) continue;  // the sequence's final byte
        }
        if (pendingLen_ == 0) pendingSince_ = nowMs;
        pending_[pendingLen_++] = static_cast<char>(b);
        size_t before = pendingLen_;
        decodePending(false);
        if (pendingLen_ > 0 && pendingLen_ < before) pendingSince_ = nowMs;
    }
    return taken;
}

std::optional<kb::Key> Decoder::next(int64_t nowMs) {
    if (keyCount_ == 0 && pendingLen_ > 0 && elapsed(pendingSince_, nowMs, settleMs)) decodePending(true);
    if (pasting_ && pendingLen_ == 0 && elapsed(lastPasted_, nowMs, pasteSilenceMs)) pasting_ = false;
    if (keyCount_ == 0) return std::nullopt;
    kb::Key k = keys_[keyHead_];
    keyHead_ = (keyHead_ + 1) % keyCapacity;
    --keyCount_;
    return k;
}

std::optional<int64_t> Decoder::settleAt() const {
    if (pendingLen_ == 0) return std::nullopt;
    if (pendingSince_ > INT64_MAX - settleMs) return INT64_MAX;
    return pendingSince_ + settleMs;
}

std::optional<int64_t> Decoder::pasteEndsAt() const {
    if (!pasting_) return std::nullopt;
    if (lastPasted_ > INT64_MAX - pasteSilenceMs) return INT64_MAX;
    return lastPasted_ + pasteSilenceMs;
}

void Decoder::discard() {
    keyHead_ = keyCount_ = 0;
    pendingLen_ = 0;
    swallowing_ = false;
}

void Decoder::push(kb::Key k) {
    if (keyCount_ == keyCapacity) return;  // room() keeps callers from getting here
    keys_[(keyHead_ + keyCount_) % keyCapacity] = k;
    ++keyCount_;
}

// Decodes keys from the front of the pending bytes until only an unfinished sequence is
// left; final settles that one too, as no more bytes are coming for it.
void Decoder::decodePending(bool final) {
    size_t start = 0;
    while (start < pendingLen_) {
        std::string_view s(pending_.data() + start, pendingLen_ - start);
        Step st;
        uint8_t b = static_cast<uint8_t>(s[0]);
        if (pasting_) {
            st = decodePasted(s, final);
        } else if (b == static_cast<uint8_t>(esc)) {
            st = decodeEscape(s, final);
        } else if (b < 0x20 || b == 0x7f) {
            st = Step{Match::complete, 1, controlKey(b)};
        } else if (b < 0x80) {
            st = Step{Match::complete, 1, kb::Key{b, 0}};
        } else {
            // One meaningless key for a whole UTF-8 character, or for one stray byte.
            size_t want = utf8Tail(b), got = 0;
            while (got < want && 1 + got < s.size() && continuation(static_cast<uint8_t>(s[1 + got]))) ++got;
            bool cut = got < want && 1 + got == s.size();
            st = cut && !final ? Step{Match::partial} : Step{Match::complete, 1 + got, noKey};
        }
        if (st.match == Match::partial) {
            if (s.size() < maxSequence) break;
            // Too long to be a key: one unknown key, and the rest of it is dropped as it comes.
            push(noKey);
            swallowing_ = true;
            start = pendingLen_;
            break;
        }
        if (st.effect == Effect::key) push(st.key);
        if (st.effect == Effect::pasteOpens || st.effect == Effect::pasteCloses) {
            pasting_ = st.effect == Effect::pasteOpens;
            lastPasted_ = pendingSince_;
        }
        start += st.length;
    }
    if (start > 0) {
        std::copy(pending_.begin() + static_cast<std::ptrdiff_t>(start),
                  pending_.begin() + static_cast<std::ptrdiff_t>(pendingLen_), pending_.begin());
        pendingLen_ -= start;
    }
}

// The table's verdict on s: the longest entry s starts with, or partial while s could still
// become a longer entry.
Decoder::Step Decoder::lookup(std::string_view s, bool final) const {
    Step best;
    bool longer = false;
    for (const Entry& e : table_) {
        if (e.bytes.size() <= s.size()) {
            if (s.compare(0, e.bytes.size(), e.bytes) == 0 && e.bytes.size() > best.length)
                best = Step{Match::complete, e.bytes.size(), e.key};
        } else if (!longer && e.bytes.compare(0, s.size(), s) == 0) {
            longer = true;
        }
    }
    if (longer && !final) return Step{Match::partial};
    return best;
}

// Inside a paste: the end marker, a pasted character, or a byte that is dropped.
Decoder::Step Decoder::decodePasted(std::string_view s, bool final) const {
    if (s.starts_with(pasteEnd)) return Step{Match::complete, pasteEnd.size(), {}, Effect::pasteCloses};
    if (pasteEnd.starts_with(s) && !final) return Step{Match::partial};
    if (auto k = pastedKey(static_cast<uint8_t>(s[0]))) return Step{Match::complete, 1, *k};
    return Step{Match::complete, 1, {}, Effect::nothing};
}

// A key that starts with Esc: a known sequence, an unknown control sequence swallowed whole
// by its syntax, ALT with a character, or Esc itself; or the marker that opens a paste.
Decoder::Step Decoder::decodeEscape(std::string_view s, bool final) const {
    const Step wait{Match::partial};
    if (s.size() == 1) return final ? Step{Match::complete, 1, kb::esc} : wait;
    if (s.starts_with(pasteStart)) return Step{Match::complete, pasteStart.size(), {}, Effect::pasteOpens};
    if (s.starts_with(pasteEnd)) return Step{Match::complete, pasteEnd.size(), {}, Effect::nothing};  // of a paste cut off
    Step known = lookup(s, final);
    if (known.match != Match::none) return known;

    auto is = [&](size_t i, int lo, int hi) {
        return i < s.size() && static_cast<uint8_t>(s[i]) >= lo && static_cast<uint8_t>(s[i]) <= hi;
    };
    uint8_t c = static_cast<uint8_t>(s[1]);
    if (c == '[') {
        // CSI: parameter and intermediate bytes, then one final byte. The console's F-keys
        // put a second '[' before the final byte.
        size_t i = 2;
        if (is(2, '[', '[')) {
            if (s.size() == 3) return final ? Step{Match::complete, 3, noKey} : wait;
            return Step{Match::complete, is(3, 0x40, 0x7e) ? size_t{4} : size_t{3}, noKey};
        }
        while (is(i, 0x20, 0x3f)) ++i;
        if (i == s.size()) return final ? Step{Match::complete, i, noKey} : wait;
        return Step{Match::complete, is(i, 0x40, 0x7e) ? i + 1 : i, noKey};
    }
    if (c == 'O') {
        // SS3: an optional modifier number, then one final byte.
        size_t i = 2;
        while (is(i, '0', '9') || is(i, ';', ';')) ++i;
        if (i == s.size()) {
            if (!final) return wait;
            return i == 2 ? Step{Match::complete, 2, altKey('O')} : Step{Match::complete, i, noKey};
        }
        if (is(i, 0x40, 0x7e)) return Step{Match::complete, i + 1, noKey};
        return i == 2 ? Step{Match::complete, 2, altKey('O')} : Step{Match::complete, i, noKey};
    }
    if (c == static_cast<uint8_t>(esc)) return Step{Match::complete, 1, kb::esc};
    if (c >= 0x20 && c < 0x7f) return Step{Match::complete, 2, altKey(c)};
    if (c < 0x80) return Step{Match::complete, 2, noKey};  // ALT with a control key
    // ALT with a UTF-8 character: one key for all of it.
    size_t want = utf8Tail(c), got = 0;
    while (got < want && 2 + got < s.size() && continuation(static_cast<uint8_t>(s[2 + got]))) ++got;
    if (got < want && 2 + got == s.size() && !final) return wait;
    return Step{Match::complete, 2 + got, noKey};
}

}  // namespace keydec
