// The logger's one field editor. It draws a field, takes its characters, Backspace and Enter,
// and hands every other key to the hot keys of the screen the field is on. It knows nothing of
// contacts: what a field adds (the serial marker, the automatic province, the portable
// question, ...) comes in as the field's rules, applied at fixed points of the key loop.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "logger/state.h"

namespace logger {

// A field being edited. Rules may change its text, position and characters while it runs.
struct Field {
    int row = 11;
    int col = 20;
    int maxLength = 9;
    std::string_view allowed;  // the characters it takes (upper-cased keys)
    std::string text;
    int position = 0;          // characters in text; the cursor stands after them
};

// What a key does to the field it was pressed in.
enum class KeyOutcome {
    stay,        // the field goes on as it was
    clearField,  // the field starts again, empty, with a maximum of 9 (after the clock dialog)
    endField,    // the field ends with its text as it stands
    restart,     // the contact in progress is abandoned: the entry loop starts again
    quit,        // the program ends
    notHot,      // the key means nothing here after all
};

// One command key of a screen.
struct HotKey {
    kb::Key key;
    KeyOutcome (*action)(LoggerState&, Field&);
};
using KeyTable = std::span<const HotKey>;

// A screen's part in the fields it shows: its command keys, and what it refreshes on every
// pass of the key loop (the clock, say). Each field runs on a copy of eachPass, so whatever
// the pass remembers lasts one field.
struct FieldScreen {
    KeyTable keys;
    std::function<void(LoggerState&, const Field&)> eachPass;
};

// What a field adds to plain editing, at fixed points of the key loop. Every hook does nothing
// unless a field's rules say otherwise.
class FieldRules {
public:
    virtual ~FieldRules() = default;
    // The field was drawn empty (at the start, and again after the clock dialog).
    virtual void started(LoggerState&, Field&) {}
    // Each pass, before a key is read.
    virtual void beforeKey(LoggerState&, Field&) {}
    // Each pass, after the key is read (or none came) and before the screen's refresh.
    virtual void afterKey(LoggerState&, Field&) {}
    // A pass on which no key came: nothing, or an outcome as a command key would give (a device
    // that acts between keys, such as a radio that changed band, ends the field so).
    virtual std::optional<KeyOutcome> noKey(LoggerState&, Field&) { return std::nullopt; }
    // A key, before the screen's command keys see it; nothing lets the editor go on with it.
    virtual std::optional<KeyOutcome> key(LoggerState&, Field&, kb::Key) { return std::nullopt; }
    // A character the field takes, before it is typed: true when the rules used it instead.
    virtual bool takesCharacter(LoggerState&, Field&, kb::Key) { return false; }
    // A character was typed.
    virtual void typed(LoggerState&, Field&) {}
    // Enter: true accepts the field; false keeps it open (the rules may have filled it).
    virtual bool enter(LoggerState&, Field&) { return true; }
};

// What the editor is given: where the field is, what it takes, the keys of its screen, its rules.
struct FieldPolicy {
    int row = 11;
    int col = 20;
    int maxLength = 9;
    std::string_view allowed;
    FieldScreen screen;
    FieldRules* rules = nullptr;  // none: a plain field
    int blanksAfter = 0;          // blanks after the field's dots (the call field clears its tail)
    std::string_view initial{};   // text the field starts with, as if typed (cut to its length)
};

// What the editor gives back: done when the field ended (by Enter or by a rule or key that ends
// it), restart or quit when a command key decided so; the text; and the key that ended it.
struct FieldResult {
    Flow flow = Flow::done;
    std::string text;
    kb::Key key{};
};

FieldResult editField(LoggerState& st, const FieldPolicy& policy);

// True for a character the field takes as text.
bool takesKey(const Field& f, kb::Key k);
// Empties the field where it stands, as when it was first drawn: its text, dots and marker.
void emptyField(LoggerState& st, Field& f);

// The field marker at the field's current end, in the marker colour.
void showFieldMarker(const LoggerState& st, const Field& f);
// Appends text the rules supply (a default report, "-#", ":") where the cursor stands.
void appendToField(LoggerState& st, Field& f, std::string_view s);

}  // namespace logger
