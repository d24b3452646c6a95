/*
 * Runs one input field on the screen, a pass per key, until Enter, a rule, a command key or a stop
 * of the program ends it. editField offers each key first to the field's rules, then to the
 * screen's command keys, and only then treats it as text, Backspace or Enter; apply turns a
 * decided outcome into a result or lets the loop go on. The helpers keep text, position and the
 * marker on the screen in step.
 */
#include "logger/fieldedit.h"

#include <algorithm>

#include "logger/input.h"
#include "logger/screen.h"

namespace logger {
namespace {

constexpr uint8_t markerRight = 16;  // the field marker
constexpr uint8_t markerLeft = 17;   // shown when the field is full
constexpr int markerColour = 31;
constexpr int dotsColour = 0;
constexpr int typingColour = 15;
constexpr int fieldAfterClock = 9;   // the length a field starts again with after ALT T

const HotKey* findHotKey(KeyTable keys, kb::Key k) {
    for (const HotKey& h : keys)
        if (h.key == k) return &h;
    return nullptr;
}

// With maxLength 9 at column 20, eight dots fill columns 20 to 27 and three blanks 28 to 30; the
// marker then covers the first dot. The blanks also clear column 29, where the marker of a full
// field stands.
void drawEmptyField(const LoggerState& st, const Field& f, int blanksAfter) {
    text::Screen& s = st.io.screen;
    s.cursorVisible = false;
    text::colour(s, visible(st, dotsColour));
    text::locate(s, f.row, f.col);
    text::print(s, std::string(f.maxLength > 0 ? f.maxLength - 1 : 0, '.'));
    text::print(s, "   ");
    text::colour(s, st.palette.brightWhite);
    if (blanksAfter > 0) text::print(s, std::string(blanksAfter, ' '));
    text::colour(s, markerColour);
    text::locate(s, f.row, f.col);
    text::printChar(s, markerRight);
    text::colour(s, typingColour);
}

// The rules' started hook runs before the drawing, so a length it changes shows in the dots, but
// anything it prints in the field's cells is drawn over.
void startField(LoggerState& st, Field& f, FieldRules& rules, int blanksAfter) {
    f.position = 0;
    f.text.clear();
    rules.started(st, f);
    drawEmptyField(st, f, blanksAfter);
}

// The caller has checked that there is room. The character replaces the marker, which moves one
// cell right: the ninth character of a field at column 20 lands on 28 and the marker on 29.
void typeCharacter(LoggerState& st, Field& f, kb::Key k) {
    text::Screen& s = st.io.screen;
    text::locate(s, f.row, f.col + f.position);
    text::printChar(s, k.ch);
    f.text.push_back(static_cast<char>(k.ch));
    ++f.position;
    text::colour(s, markerColour);
    text::locate(s, f.row, f.col + f.position);
    text::printChar(s, f.position == f.maxLength ? markerLeft : markerRight);
    text::colour(s, typingColour);
}

// Needs position above 0. With three characters at column 20, the marker goes onto the third, at
// 22, and a dot onto its old cell, 23. The left marker stays until the next character is typed,
// except in an emptied field.
void backspace(LoggerState& st, Field& f) {
    text::Screen& s = st.io.screen;
    text::colour(s, markerColour);
    text::locate(s, f.row, f.col + f.position - 1);
    text::printChar(s, markerLeft);
    text::colour(s, visible(st, dotsColour));
    text::print(s, ".");
    --f.position;
    f.text.resize(f.position);
    if (f.position == 0) {
        text::colour(s, markerColour);
        text::locate(s, f.row, f.col);
        text::printChar(s, markerRight);
    }
    text::colour(s, typingColour);
}

// Enter accepted: the text as far as the cursor, and the marker erased.
void finishField(LoggerState& st, Field& f) {
    // Cuts something only when a rule has left the text longer than position.
    f.text.resize(f.position);
    text::locate(st.io.screen, f.row, f.col + f.position);
    text::printChar(st.io.screen, ' ');
}

// Copies the text as it stands and leaves the marker on the screen; only Enter goes through
// finishField first.
FieldResult ended(Flow flow, const Field& f, kb::Key k) { return FieldResult{flow, f.text, k}; }

// What a command key, a rule or a pass decided: the result when it ends the field.
std::optional<FieldResult> apply(LoggerState& st, Field& f, FieldRules& rules, const FieldPolicy& policy,
                                 KeyOutcome outcome, kb::Key k) {
    switch (outcome) {
        case KeyOutcome::stay:
        case KeyOutcome::notHot: return std::nullopt;  // the field goes on
        case KeyOutcome::clearField:
            // The new maximum lasts for the rest of this field. The policy's initial text is not
            // typed again.
            f.maxLength = fieldAfterClock;
            startField(st, f, rules, policy.blanksAfter);
            return std::nullopt;
        case KeyOutcome::endField: return ended(Flow::done, f, k);
        case KeyOutcome::restart: return ended(Flow::restart, f, k);
        case KeyOutcome::quit: return ended(Flow::quit, f, k);
    }
    return std::nullopt;
}

}  // namespace

// The match is exact, so a letter must arrive in the case that allowed lists; an empty allowed
// takes nothing.
bool takesKey(const Field& f, kb::Key k) {
    return !k.extended() && k.ch != 0 && f.allowed.find(static_cast<char>(k.ch)) != std::string_view::npos;
}

// Unlike startField, this does not call the rules' started hook, so a rule can use it without
// setting that off again.
void emptyField(LoggerState& st, Field& f) {
    f.text.clear();
    f.position = 0;
    drawEmptyField(st, f, 0);
}

void showFieldMarker(const LoggerState& st, const Field& f) {
    text::colour(st.io.screen, markerColour);
    text::locate(st.io.screen, f.row, f.col + f.position);
    text::printChar(st.io.screen, markerRight);
    text::colour(st.io.screen, typingColour);
}

// Checks neither maxLength nor allowed, and overwrites the marker without drawing a new one;
// showFieldMarker puts it back.
void appendToField(LoggerState& st, Field& f, std::string_view s) {
    text::locate(st.io.screen, f.row, f.col + f.position);
    text::print(st.io.screen, s);
    f.text += s;
    f.position += static_cast<int>(s.size());
}

FieldResult editField(LoggerState& st, const FieldPolicy& policy) {
    Field f{policy.row, policy.col, policy.maxLength, policy.allowed, "", 0};
    FieldRules plain;  // a field without rules of its own
    FieldRules& rules = policy.rules ? *policy.rules : plain;
    const auto eachPass = policy.screen.eachPass;  // this field's own copy
    startField(st, f, rules, policy.blanksAfter);
    // The maximum is read after startField because the rules may have changed it, and a negative
    // one counts as 0. These characters skip the allowed check and the rules' typed hook.
    for (char c : policy.initial.substr(0, static_cast<size_t>(std::max(f.maxLength, 0))))
        typeCharacter(st, f, kb::character(c));
    while (true) {
        if (st.io.stopping()) return ended(Flow::quit, f, {});
        rules.beforeKey(st, f);
        std::optional<kb::Key> key = readKey(st);
        rules.afterKey(st, f);
        if (eachPass) eachPass(st, f);
        // Without a key, notHot from a rule just lets the field go on, with no tone.
        if (!key) {
            if (std::optional<KeyOutcome> o = rules.noKey(st, f))
                if (auto end = apply(st, f, rules, policy, *o, {})) return *end;
            continue;
        }

        const kb::Key k = *key;
        // Rules come first, so one that returns stay swallows the key before a command key or the
        // text sees it.
        std::optional<KeyOutcome> outcome = rules.key(st, f, k);
        if (!outcome)
            if (const HotKey* hot = findHotKey(policy.screen.keys, k)) outcome = hot->action(st, f);
        if (outcome) {
            // A command key that had nothing to do here is a key without meaning.
            if (*outcome == KeyOutcome::notHot) {
                badKeyTone(st);
            } else if (auto end = apply(st, f, rules, policy, *outcome, k)) {
                return *end;
            }
        } else if (takesKey(f, k)) {
            // Fullness is tested before takesCharacter, so in a full field the rules are not
            // offered the character there.
            if (f.position >= f.maxLength) {
                fullFieldClick(st);
            } else if (!rules.takesCharacter(st, f, k)) {
                typeCharacter(st, f, k);
                rules.typed(st, f);
            }
        } else if (k == kb::backspace && f.position > 0) {
            backspace(st, f);
        } else if (k == kb::enter) {
            // A refusal leaves the marker in place and the field open, with whatever text the
            // rules put in it.
            if (!rules.enter(st, f)) continue;
            finishField(st, f);
            return ended(Flow::done, f, k);
        } else {
            // Backspace in an empty field ends up here too.
            badKeyTone(st);
        }
    }
}

}  // namespace logger
