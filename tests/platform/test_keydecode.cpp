#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/keydecode.h"

namespace {

using kb::Key;
using keydec::Decoder;
using keydec::noKey;

std::string show(const std::vector<Key>& keys) {
    std::string s;
    for (Key k : keys)
        s += (k.extended() ? "scan=" + std::to_string(k.scan) : "ch=" + std::to_string(k.ch)) + (k.pasted ? "p " : " ");
    return s;
}

// The keys as text: a pasted character as itself, any other key in brackets.
std::string text(const std::vector<Key>& keys) {
    std::string s;
    for (Key k : keys) s += k.pasted ? std::string(1, static_cast<char>(k.ch)) : "<" + show({k}) + ">";
    return s;
}

// Keys decoded from one read at time 0, without letting any time pass.
std::vector<Key> atOnce(Decoder& d, std::string_view bytes) {
    d.feed(bytes, 0);
    std::vector<Key> out;
    while (auto k = d.next(0)) out.push_back(*k);
    return out;
}

// Keys from one read at time 0 and everything that settles afterwards.
std::vector<Key> decodeAll(std::string_view bytes) {
    Decoder d;
    std::vector<Key> out = atOnce(d, bytes);
    while (auto k = d.next(1000)) out.push_back(*k);
    return out;
}

struct Case {
    const char* name;
    std::string bytes;
    Key key;
};

const std::string E = "\x1b";

// Every key the programs use, in every form the terminals send, each complete at once.
const std::vector<Case> immediateKeys = {
    {"printable", "a", kb::character('a')},
    {"digit", "7", kb::character('7')},
    {"blank", " ", kb::space},
    {"tilde", "~", kb::character('~')},
    {"Enter CR", "\r", kb::enter},
    {"Enter LF", "\n", kb::enter},
    {"Backspace DEL", "\x7f", kb::backspace},
    {"Backspace BS", "\x08", kb::backspace},
    {"Tab", "\t", kb::tab},
    {"Ctrl-W", "\x17", kb::ctrlW},
    {"Ctrl-X", "\x18", kb::ctrlX},
    {"Ctrl-D", "\x04", kb::ctrlD},
    {"Ctrl-S", "\x13", kb::ctrlS},
    {"Ctrl-E", "\x05", kb::ctrlE},
    {"Ctrl-C", "\x03", kb::character(3)},
    {"Ctrl-Space", std::string(1, '\0'), noKey},
    {"F1 SS3", E + "OP", kb::f1},
    {"F2 SS3", E + "OQ", kb::f2},
    {"F3 SS3", E + "OR", kb::f3},
    {"F4 SS3", E + "OS", kb::f4},
    {"F1 rxvt", E + "[11~", kb::f1},
    {"F4 rxvt", E + "[14~", kb::f4},
    {"F1 console", E + "[[A", kb::f1},
    {"F2 console", E + "[[B", kb::f2},
    {"F3 console", E + "[[C", kb::f3},
    {"F4 console", E + "[[D", kb::f4},
    {"F5 console", E + "[[E", kb::f5},
    {"F5", E + "[15~", kb::f5},
    {"F6", E + "[17~", kb::f6},
    {"F7", E + "[18~", kb::f7},
    {"F8", E + "[19~", kb::f8},
    {"F9", E + "[20~", kb::f9},
    {"F10", E + "[21~", kb::f10},
    {"Ctrl+F3", E + "[1;5R", kb::ctrlF3},
    {"Ctrl+F4", E + "[1;5S", kb::ctrlF4},
    {"Ctrl+F5", E + "[15;5~", kb::ctrlF5},
    {"Ctrl+F6", E + "[17;5~", kb::ctrlF6},
    {"Ctrl+F7", E + "[18;5~", kb::ctrlF7},
    {"Ctrl+F8", E + "[19;5~", kb::ctrlF8},
    {"Ctrl+F9", E + "[20;5~", kb::ctrlF9},
    {"Ctrl+F10", E + "[21;5~", kb::ctrlF10},
    {"Ctrl+F5 rxvt", E + "[15^", kb::ctrlF5},
    {"Home tmux", E + "[1~", kb::home},
    {"Home xterm CSI", E + "[H", kb::home},
    {"Home xterm SS3", E + "OH", kb::home},
    {"Home rxvt", E + "[7~", kb::home},
    {"End tmux", E + "[4~", kb::end},
    {"End xterm CSI", E + "[F", kb::end},
    {"End xterm SS3", E + "OF", kb::end},
    {"End rxvt", E + "[8~", kb::end},
    {"Ctrl+Home", E + "[1;5H", kb::ctrlHome},
    {"Ctrl+End", E + "[1;5F", kb::ctrlEnd},
    {"Up CSI", E + "[A", kb::up},
    {"Down CSI", E + "[B", kb::down},
    {"Right CSI", E + "[C", kb::right},
    {"Left CSI", E + "[D", kb::left},
    {"Up SS3", E + "OA", kb::up},
    {"Down SS3", E + "OB", kb::down},
    {"Right SS3", E + "OC", kb::right},
    {"Left SS3", E + "OD", kb::left},
    {"PgUp", E + "[5~", kb::pgUp},
    {"PgDn", E + "[6~", kb::pgDn},
    {"Ins", E + "[2~", kb::ins},
    {"Del", E + "[3~", kb::del},
    {"keypad Enter", E + "OM", kb::enter},
    {"keypad 0", E + "Op", kb::character('0')},
    {"keypad 5", E + "Ou", kb::character('5')},
    {"keypad 9", E + "Oy", kb::character('9')},
    {"keypad minus", E + "Om", kb::character('-')},
    {"ALT q", E + "q", kb::altQ},
    {"ALT Q folds case", E + "Q", kb::altQ},
    {"ALT x", E + "x", kb::altX},
    {"ALT w", E + "w", kb::altW},
    {"ALT M", E + "M", kb::altM},
    {"ALT [ then letter is CSI", E + "[Z", kb::scanKey(15)},
    {"unknown CSI ~", E + "[99~", noKey},
    {"ALT+Up", E + "[1;3A", noKey},
    {"mouse report", E + "[<0;10;5M", noKey},
    {"Shift+F1 old SS3", E + "O2P", noKey},
    {"unknown SS3", E + "OZ", noKey},
    {"ALT Enter", E + "\r", noKey},
    {"UTF-8 two bytes", "\xc3\xa9", noKey},
    {"UTF-8 three bytes", "\xe2\x82\xac", noKey},
    {"UTF-8 four bytes", "\xf0\x9f\x98\x80", noKey},
    {"stray continuation", "\x80", noKey},
    {"byte FF", "\xff", noKey},
    {"ALT with UTF-8", E + "\xc3\xa9", noKey},
};

TEST(KeyDecoder, EveryKeyDecodesAtOnce) {
    for (const Case& c : immediateKeys) {
        SCOPED_TRACE(c.name);
        Decoder d;
        std::vector<Key> keys = atOnce(d, c.bytes);
        EXPECT_EQ(show(keys), show({c.key}));
        EXPECT_FALSE(d.pending());
    }
}

TEST(KeyDecoder, AllAltLettersEitherCase) {
    for (char c = 'a'; c <= 'z'; ++c) {
        SCOPED_TRACE(std::string(1, c));
        Key want = kb::altLetter(c);
        ASSERT_NE(want, noKey);
        EXPECT_EQ(show(decodeAll(E + c)), show({want}));
        EXPECT_EQ(show(decodeAll(E + static_cast<char>(c - 'a' + 'A'))), show({want}));
    }
}

// Whole reads holding several keys, and what settles once no more bytes come.
TEST(KeyDecoder, ReadsOfSeveralKeys) {
    const std::vector<std::pair<std::string, std::vector<Key>>> cases = {
        {E, {kb::esc}},
        {E + E, {kb::esc, kb::esc}},
        {E + E + "q", {kb::esc, kb::altQ}},
        {E + "O", {kb::altO}},                         // ALT O, not the start of a sequence
        {E + "[", {noKey}},                            // a cut-off sequence is one key
        {E + "[1;5", {noKey}},
        {E + "[[", {noKey}},
        {E + "[[Z", {noKey}},
        {"ab\r", {kb::character('a'), kb::character('b'), kb::enter}},
        {E + "[99~x", {noKey, kb::character('x')}},
        {E + "[<0;10;5Mx", {noKey, kb::character('x')}},
        {E + "[15~" + E + "[15;5~" + E + "OP", {kb::f5, kb::ctrlF5, kb::f1}},
        {E + "[1" + E + "q", {noKey, kb::altQ}},        // Esc inside a sequence breaks it off
        {E + "[12\r", {noKey, kb::enter}},
        {"\xc3\xa9" "a", {noKey, kb::character('a')}},
        {"\xe2\x82" "a", {noKey, kb::character('a')}},  // a broken character is still one key
        {"\xe2", {noKey}},
        {E + "\x7f", {noKey}},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE("case " + std::to_string(i));
        EXPECT_EQ(show(decodeAll(cases[i].first)), show(cases[i].second));
    }
}

TEST(KeyDecoder, LoneEscSettlesAfterTheTimeOut) {
    Decoder d;
    d.feed(E, 1000);
    EXPECT_EQ(d.next(1000), std::nullopt);
    EXPECT_EQ(d.next(1000 + keydec::settleMs - 1), std::nullopt);
    ASSERT_TRUE(d.settleAt().has_value());
    EXPECT_EQ(*d.settleAt(), 1000 + keydec::settleMs);
    EXPECT_EQ(d.next(1000 + keydec::settleMs), kb::esc);
    EXPECT_EQ(d.next(5000), std::nullopt);
    EXPECT_FALSE(d.settleAt().has_value());
}

// A sequence split over reads: the parts that come in time join; late bytes start a new key.
TEST(KeyDecoder, SplitReads) {
    struct Chunk {
        std::string bytes;
        int64_t at;
    };
    const std::vector<std::pair<std::vector<Chunk>, std::vector<Key>>> cases = {
        {{{E, 0}, {"[15", 5}, {"~", 10}}, {kb::f5}},
        {{{E + "[1;", 0}, {"5H", 20}}, {kb::ctrlHome}},
        {{{E, 0}, {"q", 10}}, {kb::altQ}},
        {{{E, 0}, {"q", 100}}, {kb::esc, kb::character('q')}},
        {{{E, 0}, {E, 100}, {"x", 200}}, {kb::esc, kb::esc, kb::character('x')}},
        {{{E + "[", 0}, {"A", 100}}, {noKey, kb::character('A')}},
        {{{"\xc3", 0}, {"\xa9", 3}}, {noKey}},
        {{{"\xc3", 0}, {"\xa9", 300}}, {noKey, noKey}},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE("case " + std::to_string(i));
        Decoder d;
        std::vector<Key> got;
        for (const Chunk& c : cases[i].first) {
            while (auto k = d.next(c.at)) got.push_back(*k);
            d.feed(c.bytes, c.at);
            while (auto k = d.next(c.at)) got.push_back(*k);
        }
        while (auto k = d.next(100000)) got.push_back(*k);
        EXPECT_EQ(show(got), show(cases[i].second));
    }
}

// The program may be busy and not ask for keys between two reads; the times still decide.
TEST(KeyDecoder, LateBytesStartANewKeyEvenWhenNothingWasTaken) {
    Decoder d;
    d.feed(E, 0);
    d.feed("q", 100);
    d.feed(E, 200);
    d.feed("w", 210);
    std::vector<Key> got;
    while (auto k = d.next(1000)) got.push_back(*k);
    EXPECT_EQ(show(got), show({kb::esc, kb::character('q'), kb::altW}));
}

TEST(KeyDecoder, OverlongSequenceIsOneKeyAndItsRestIsDropped) {
    std::string s = E + "[" + std::string(200, '1') + "A" + "x";
    Decoder d;
    std::vector<Key> got;
    for (char c : s) {
        d.feed(std::string_view(&c, 1), 0);
        while (auto k = d.next(0)) got.push_back(*k);
    }
    EXPECT_EQ(show(got), show({noKey, kb::character('x')}));
}

TEST(KeyDecoder, InputBeyondRoomIsLeftToTheCaller) {
    Decoder d;
    std::string flood(10000, 'z');
    size_t taken = d.feed(flood, 0);
    EXPECT_GT(taken, 0u);
    EXPECT_LT(taken, flood.size());
    EXPECT_EQ(d.room(), 0u);
    EXPECT_EQ(d.feed("y", 0), 0u);
    size_t count = 0;
    while (d.next(0)) ++count;
    EXPECT_EQ(count, taken);
    EXPECT_GT(d.room(), 0u);
}

// A read that first settles a timed-out sequence frees room, but the caller sized its read by
// the room it was told of; taking more would leave it with bytes it thinks were not read.
TEST(KeyDecoder, FeedNeverTakesMoreThanTheRoomReported) {
    Decoder d;
    std::string flood(10000, 'z');
    size_t fill = d.room() - 3;
    ASSERT_EQ(d.feed(flood.substr(0, fill), 0), fill);
    d.feed(E + "[1", 0);  // pending, settles as one key after the time-out
    size_t room = d.room();
    ASSERT_EQ(room, 0u);
    EXPECT_EQ(d.feed(flood, 100), room);
    size_t count = 0;
    while (d.next(100)) ++count;
    EXPECT_EQ(count, fill + 1);
    EXPECT_GT(d.room(), 0u);
}

TEST(KeyDecoder, TerminfoSequencesAddAndReplace) {
    Decoder d;
    EXPECT_TRUE(d.addSequence(E + "[99z", kb::f1));
    EXPECT_TRUE(d.addSequence(E + "[H", kb::end));  // the terminal's own word wins
    EXPECT_FALSE(d.addSequence("k", kb::f2));
    EXPECT_FALSE(d.addSequence(E, kb::f2));
    EXPECT_FALSE(d.addSequence(E + "[" + std::string(40, '1') + "~", kb::f2));
    EXPECT_EQ(show(atOnce(d, E + "[99z" + E + "[H")), show({kb::f1, kb::end}));
}

// ---- Pastes ---------------------------------------------------------------------------------

const std::string pasteOn = E + "[200~", pasteOff = E + "[201~";

// Between the markers, what would be commands is text: no Enter, no ALT key, no Esc sequence,
// no control key; after the end marker, keys are keys again.
TEST(KeyDecoderPaste, APasteIsPlainCharactersOnly) {
    struct Case {
        std::string pasted;
        std::string text;
    };
    const Case cases[] = {
        {"ERASEALL\rY", "ERASEALLY"},
        {"DELETE\r\n", "DELETE"},
        {E + "kY", "kY"},                                   // ALT K, then Y
        {E + "P1$qm" + E + "\\", "P1$qm\\"},                // a DCS string
        {E + "[15~" + E + "OP" + E + "[1;5H", "[15~OP[1;5H"},  // F5, F1, Ctrl-Home
        {"\x17\x18\x7f\x08\t\x03\x1a", ""},                // Ctrl-W, Ctrl-X, DEL, BS, Tab, Ctrl-C, Ctrl-Z
        {"VE3\xc3\xa9X\x9b" "2J", "VE3X2J"},                  // UTF-8 and a C1 byte
        {pasteOn + "A", "[200~A"},                          // no paste inside a paste
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.pasted));
        std::vector<Key> got = decodeAll(pasteOn + c.pasted + pasteOff + "\r" + E + "k");
        EXPECT_EQ(text(got), c.text + "<ch=13 ><scan=37 >");
        Decoder d;
        atOnce(d, pasteOn + c.pasted + pasteOff);
        EXPECT_FALSE(d.pasting());
    }
    // A pasted character is not the key of the same character: it answers no question.
    EXPECT_NE(kb::pastedCharacter('Y'), kb::character('Y'));
    EXPECT_NE(kb::upper(kb::pastedCharacter('y')), kb::character('Y'));
    EXPECT_TRUE(kb::upper(kb::pastedCharacter('y')).pasted);
}

// Markers split over reads, byte by byte (each within the settle time), still open and close
// the paste.
TEST(KeyDecoderPaste, MarkersSplitOverReads) {
    const std::string all = "a" + pasteOn + "B\rC" + pasteOff + "d";
    Decoder d;
    std::vector<Key> got;
    int64_t t = 0;
    for (char c : all) {
        d.feed(std::string_view(&c, 1), t);
        t += 2;
        while (auto k = d.next(t)) got.push_back(*k);
    }
    EXPECT_EQ(text(got), "<ch=97 >BC<ch=100 >");
}

// A paste whose end marker is lost ends once no byte came for a while; until then every byte
// is pasted, however slowly it comes.
TEST(KeyDecoderPaste, APasteWithoutItsEndEndsAfterSilence) {
    Decoder d;
    d.feed(pasteOn + "VE3", 1000);
    std::vector<Key> got;
    while (auto k = d.next(1000)) got.push_back(*k);
    ASSERT_TRUE(d.pasting());
    EXPECT_EQ(d.pasteEndsAt(), 1000 + keydec::pasteSilenceMs);
    EXPECT_EQ(d.settleAt(), std::nullopt);  // nothing waits for more bytes
    d.feed("\rABC", 1000 + keydec::pasteSilenceMs - 1);
    while (auto k = d.next(1000 + keydec::pasteSilenceMs)) got.push_back(*k);
    EXPECT_TRUE(d.pasting());
    EXPECT_EQ(d.next(999 + 2 * keydec::pasteSilenceMs), std::nullopt);
    EXPECT_FALSE(d.pasting());
    EXPECT_EQ(d.pasteEndsAt(), std::nullopt);
    d.feed("\r", 5000);
    while (auto k = d.next(5000)) got.push_back(*k);
    EXPECT_EQ(text(got), "VE3ABC<ch=13 >");
    // An end marker without its start is nothing.
    EXPECT_EQ(decodeAll(pasteOff + "x"), std::vector<Key>{kb::character('x')});
}

// Type-ahead thrown away: the keys read and not yet taken, and a sequence cut short; a paste
// under way stays a paste.
TEST(KeyDecoderPaste, DiscardThrowsAwayWhatWasTyped) {
    Decoder d;
    d.feed("ERASEALL\rY" + E + "[1", 0);
    d.discard();
    EXPECT_EQ(d.next(1000), std::nullopt);
    EXPECT_FALSE(d.pending());
    d.feed(pasteOn + "AB", 2000);
    d.discard();
    d.feed("C\r" + pasteOff + "\r", 2000);
    std::vector<Key> got;
    while (auto k = d.next(2000)) got.push_back(*k);
    EXPECT_EQ(text(got), "C<ch=13 >");
    EXPECT_GT(d.room(), 250u);
}

}  // namespace
