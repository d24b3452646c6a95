// The field editor on its own: a policy in, the text and the key that ended it out. No contact
// entry, no entry line: the keys of the screen and the rules of the field are the test's.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "logger/fieldedit.h"
#include "tests/logger/harness.h"

using namespace testing_support;
using logger::FieldResult;
using logger::KeyOutcome;

namespace {

constexpr plat::ToneRecord badKey{400, 3}, fullField{300, 0.1};

KeyOutcome stay(logger::LoggerState& st, logger::Field&) {
    st.io.print("stay;");
    return KeyOutcome::stay;
}
KeyOutcome end(logger::LoggerState&, logger::Field&) { return KeyOutcome::endField; }
KeyOutcome restart(logger::LoggerState&, logger::Field&) { return KeyOutcome::restart; }
KeyOutcome nothing(logger::LoggerState&, logger::Field&) { return KeyOutcome::notHot; }

constexpr std::array<logger::HotKey, 4> keys = {{
    {kb::f1, stay}, {kb::altW, end}, {kb::pgUp, restart}, {kb::altL, nothing},
}};

struct Editor : LoggerRig {
    logger::LoggerState st{io};
    Editor() { st.soundFlag = 1; }
    FieldResult edit(logger::FieldRules* rules = nullptr, int maxLength = 4) {
        return logger::editField(st, {11, 20, maxLength, logger::LetterDigitChars, {keys, nullptr}, rules});
    }
    int toneCount(const plat::ToneRecord& t) const { return static_cast<int>(std::count(io.tones.begin(), io.tones.end(), t)); }
};

}  // namespace

TEST(FieldEditor, TypesItsCharactersAndEndsOnEnterWithTheText) {
    Editor e;
    e.io.type("ab-c");
    e.io.press(kb::backspace);
    e.io.type("de\r");
    FieldResult r = e.edit();
    EXPECT_EQ(r.flow, logger::Flow::done);
    EXPECT_EQ(r.text, "ABDE");  // upper-cased; "-" is none of its characters
    EXPECT_EQ(r.key, kb::enter);
    EXPECT_EQ(e.toneCount(badKey), 1);
    EXPECT_EQ(e.toneCount(fullField), 0);
    EXPECT_EQ(e.io.row(11, 20, 24), "ABDE ");  // Enter erases the marker

    Editor full;
    full.io.type("abcde\r");
    EXPECT_EQ(full.edit().text, "ABCD");
    EXPECT_EQ(full.toneCount(fullField), 1);
}

// The screen's table decides what its command keys do; a key it does not hold means nothing.
TEST(FieldEditor, CommandKeysComeFromTheScreenTable) {
    struct Case {
        kb::Key key;
        logger::Flow flow;
        std::string text;
        int badKeys;
    };
    const Case cases[] = {
        {kb::f1, logger::Flow::done, "AB", 0},     // stays: the field goes on to Enter
        {kb::altW, logger::Flow::done, "A", 0},    // ends the field with its text
        {kb::pgUp, logger::Flow::restart, "A", 0},
        {kb::altL, logger::Flow::done, "AB", 1},   // a command with nothing to do: a key without meaning
        {kb::altK, logger::Flow::done, "AB", 1},   // not this screen's
    };
    for (const Case& c : cases) {
        Editor e;
        e.io.type("a");
        e.io.press(c.key);
        e.io.type("b\r");
        FieldResult r = e.edit();
        SCOPED_TRACE(kb::keyText(c.key));
        EXPECT_EQ(r.flow, c.flow);
        EXPECT_EQ(r.text, c.text);
        EXPECT_EQ(e.toneCount(badKey), c.badKeys);
        if (c.text == "A") {
            EXPECT_EQ(r.key, c.key);
        }
    }
}

namespace {

// Rules that see every hook: "#" ends the field, "X" is taken instead of typed, each typed
// character is counted, Enter on an empty field fills it, and an idle pass ends it after five.
struct Probe : logger::FieldRules {
    int starts = 0, typedCount = 0, idle = 0;
    void started(logger::LoggerState&, logger::Field&) override { ++starts; }
    std::optional<KeyOutcome> noKey(logger::LoggerState&, logger::Field&) override {
        return ++idle == 5 ? std::optional(KeyOutcome::endField) : std::nullopt;
    }
    std::optional<KeyOutcome> key(logger::LoggerState&, logger::Field&, kb::Key k) override {
        if (k == kb::f1) return KeyOutcome::restart;  // before the screen's table
        return std::nullopt;
    }
    bool takesCharacter(logger::LoggerState&, logger::Field&, kb::Key k) override { return k == kb::character('X'); }
    void typed(logger::LoggerState&, logger::Field&) override { ++typedCount; }
    bool enter(logger::LoggerState& st, logger::Field& f) override {
        if (f.position > 0) return true;
        logger::appendToField(st, f, "59");
        return false;
    }
};

}  // namespace

TEST(FieldEditor, TheFieldsRulesComeInAtTheirPoints) {
    Editor e;
    e.io.type("\rxa\r");
    Probe p;
    FieldResult r = e.edit(&p);
    EXPECT_EQ(r.text, "59A");
    EXPECT_EQ(p.starts, 1);
    EXPECT_EQ(p.typedCount, 1);

    Editor first;
    first.io.press(kb::f1);  // the field's rules see a key before the screen does
    Probe q;
    EXPECT_EQ(first.edit(&q).flow, logger::Flow::restart);
    EXPECT_TRUE(first.io.printed.empty());

    Editor idle;
    idle.io.type("a");
    idle.io.idle(6);
    idle.io.type("b\r");
    Probe i;
    FieldResult quiet = idle.edit(&i);
    EXPECT_EQ(quiet.flow, logger::Flow::done);
    EXPECT_EQ(quiet.text, "A");
    EXPECT_EQ(quiet.key, kb::Key{});
}

// A screen's pass runs on a copy for each field, so what it remembers lasts one field.
TEST(FieldEditor, EachFieldRunsItsOwnCopyOfThePass) {
    Editor e;
    std::vector<int> seen;
    logger::FieldScreen screen{keys, [&seen, passes = 0](logger::LoggerState&, const logger::Field&) mutable {
                                   seen.push_back(++passes);
                               }};
    const logger::FieldPolicy policy{11, 20, 4, logger::LetterDigitChars, screen};
    e.io.type("\r\r");
    logger::editField(e.st, policy);
    logger::editField(e.st, policy);
    EXPECT_EQ(seen, (std::vector<int>{1, 1}));
}
