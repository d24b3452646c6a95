/*
 * Runs the key loop behind the entry screens. editForm brings every text to its field's full
 * width, then hands each printable key to typeChar and looks up the others in editKeys; both work
 * on one shared FormEdit. Between keys each text is exactly as long as its field is wide, and the
 * cursor stays between 0 and width - 1. The actions index the text without checking, so each one
 * must keep that rule. finishTexts removes the padding once the form is finished.
 */
#include "prep/formeditor.h"

#include <algorithm>

#include "common/logfiles.h"
#include "prep/display.h"
#include "prep/strings.h"

namespace prep {

using text::Colour;


namespace {

struct FormEdit {
    plat::Platform& io;
    // The caller's own vector, so edits reach it at once, even when the form is left early.
    std::vector<FormField>& fields;
    size_t current = 0;
    int pos = 0;  // the cursor's place in the current field, from 0
    bool insert = false;
    bool finished = false;
    std::string clipboard;  // belongs to this one form

    FormField& field() { return fields[current]; }
    int lastPos() { return field().width - 1; }
};

// Cuts or pads: "VE3" becomes "VE3  " at width 5 and "VE" at width 2. The width must not be
// negative, since it is cast to an unsigned size.
std::string fitted(std::string_view textIn, int width) {
    std::string out(textIn.substr(0, std::min(textIn.size(), static_cast<size_t>(width))));
    out.resize(static_cast<size_t>(width), ' ');
    return out;
}

bool storesCapitals(FieldKind k) {
    return k == FieldKind::letters || k == FieldKind::callText || k == FieldKind::keySet;
}

// Whether the field takes the printable character c.
bool accepts(const FormField& f, char c) {
    if (!f.allowed.empty()) {
        char probe = f.kind == FieldKind::keySet ? capital(c) : c;
        // The key is sought with a blank on each side, so with " C W " a typed "c" in a key set is
        // probed as " C " and found. Other kinds are probed in the case typed.
        return f.allowed.find(std::string{' ', probe, ' '}) != std::string::npos;
    }
    switch (f.kind) {
    case FieldKind::anyText: return true;
    case FieldKind::digits: return isDigit(c);
    case FieldKind::nameText: return c == ' ' || c == '-' || c == '.' || isLetter(c);
    case FieldKind::letters: return isLetter(c);
    case FieldKind::callText: return c == ' ' || isDigit(c) || isLetter(c);
    case FieldKind::keySet: return false;
    }
    return false;
}

}  // namespace

bool takesText(const FormField& f) {
    for (char c : f.text)
        if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126 || !accepts(f, c)) return false;
    return true;
}

namespace {

// The text must already be fitted to the width, because substr throws when it starts beyond the
// end of the string.
void drawField(text::Screen& s, const FormField& f) {
    text::colours(s, Colour::blue, Colour::white);
    for (int i = 0; i < f.width; ++i) say(s, f.row, f.col + i, Colour::blue, f.text.substr(i, 1));
}

void moveRight(FormEdit& e) {
    if (e.pos < e.lastPos()) ++e.pos;
}
void moveLeft(FormEdit& e) {
    if (e.pos > 0) --e.pos;
}
// The blank added at the end keeps the text at full width: deleting at position 1 turns "ABCD"
// into "ACD ".
void deleteChar(FormEdit& e) {
    std::string& t = e.field().text;
    t.erase(static_cast<size_t>(e.pos), 1);
    t.push_back(' ');
    drawField(e.io.screen, e.field());
}
void backspace(FormEdit& e) {
    if (e.pos == 0) return;
    --e.pos;
    deleteChar(e);
}
void toFirstWord(FormEdit& e) {
    size_t first = e.field().text.find_first_not_of(' ');
    e.pos = first == std::string::npos ? 0 : static_cast<int>(first);
}
void toFirstPos(FormEdit& e) { e.pos = 0; }
// In a field of width 6, "VE3" puts the cursor at position 3, just after the text. A full field
// keeps it on the last character, and a blank field also sends it to the last position.
void toTextEnd(FormEdit& e) {
    size_t last = e.field().text.find_last_not_of(' ');
    e.pos = last == std::string::npos ? e.lastPos() : std::min(static_cast<int>(last) + 1, e.lastPos());
}
void toLastPos(FormEdit& e) { e.pos = e.lastPos(); }
// On the last field this only moves the cursor back to its start; Enter is what finishes the form
// there.
void nextField(FormEdit& e) {
    if (e.current + 1 < e.fields.size()) ++e.current;
    e.pos = 0;
}
void previousField(FormEdit& e) {
    if (e.current > 0) --e.current;
    e.pos = 0;
}
void enterKey(FormEdit& e) {
    if (e.current + 1 == e.fields.size()) e.finished = true;
    else nextField(e);
}
void lastField(FormEdit& e) {
    e.current = e.fields.size() - 1;
    e.pos = 0;
}
void firstField(FormEdit& e) {
    e.current = 0;
    e.pos = 0;
}
// Insert mode belongs to the form, not the field, so it stays on when the cursor changes fields.
void toggleInsert(FormEdit& e) {
    e.insert = !e.insert;
    e.io.screen.cursorShape = e.insert ? text::CursorShape::halfBlock : text::CursorShape::underline;
}
void blankField(FormEdit& e) {
    e.field().text.assign(static_cast<size_t>(e.field().width), ' ');
    e.pos = 0;
    drawField(e.io.screen, e.field());
}
void copyField(FormEdit& e) { e.clipboard = e.field().text; }
// Replaces the whole field, cut or padded to its width. Before the first copy the clipboard is
// empty, so pasting then blanks the field.
void pasteField(FormEdit& e) {
    e.field().text = fitted(e.clipboard, e.field().width);
    drawField(e.io.screen, e.field());
}
void centreField(FormEdit& e) {
    FormField& f = e.field();
    size_t a = f.text.find_first_not_of(' ');
    std::string trimmed = a == std::string::npos ? "" : f.text.substr(a, f.text.find_last_not_of(' ') - a + 1);
    // "VE3" in width 10 gets (10 - 3) / 2 = 3 blanks in front and 4 behind. The subtraction is
    // unsigned but cannot wrap, since the trimmed text is never longer than the field.
    f.text = fitted(std::string((f.width - trimmed.size()) / 2, ' ') + trimmed, f.width);
    drawField(e.io.screen, f);
    nextField(e);
}
void finishForm(FormEdit& e) { e.finished = true; }
// Escape does not leave the form; it only sounds the bell.
void escapeKey(FormEdit& e) { e.io.bell(); }

struct EditKey {
    kb::Key key;
    void (*action)(FormEdit&);
};

// A new key needs only a row here, unless it is a plain character with code 32 to 126: editForm
// sends those to typeChar before this table is searched.
constexpr EditKey editKeys[] = {
    {kb::right, moveRight},     {kb::ctrlD, moveRight},       {kb::left, moveLeft},
    {kb::ctrlS, moveLeft},      {kb::backspace, backspace},   {kb::del, deleteChar},
    {kb::home, toFirstWord},    {kb::ctrlHome, toFirstPos},   {kb::end, toTextEnd},
    {kb::ctrlEnd, toLastPos},   {kb::down, nextField},        {kb::ctrlX, nextField},
    {kb::enter, enterKey},      {kb::up, previousField},      {kb::ctrlE, previousField},
    {kb::pgDn, lastField},      {kb::pgUp, firstField},       {kb::ins, toggleInsert},
    {kb::ctrlF3, blankField},   {kb::ctrlF4, copyField},      {kb::ctrlF5, pasteField},
    {kb::ctrlF6, centreField},  {kb::ctrlF10, finishForm},    {kb::esc, escapeKey},
};

void typeChar(FormEdit& e, char c) {
    FormField& f = e.field();
    if (!accepts(f, c)) {
        e.io.bell();
        return;
    }
    if (storesCapitals(f.kind)) c = capital(c);
    if (e.insert) {
        f.text.insert(static_cast<size_t>(e.pos), 1, c);
        // Drops the character pushed past the edge: typing X at position 1 of "ABCD" gives "AXBC".
        f.text.resize(static_cast<size_t>(f.width));
        drawField(e.io.screen, f);
    } else {
        f.text[static_cast<size_t>(e.pos)] = c;
        say(e.io.screen, f.row, f.col + e.pos, Colour::blue, std::string(1, c));
    }
    moveRight(e);
}

void finishTexts(std::vector<FormField>& fields) {
    for (FormField& f : fields) {
        // Zero bytes become blanks before the trim, so trailing ones are removed as well.
        std::replace(f.text.begin(), f.text.end(), '\0', ' ');
        f.text = logfiles::trimRight(f.text);
    }
}

}  // namespace

Outcome editForm(plat::Platform& io, std::vector<FormField>& fields) {
    text::Screen& s = io.screen;
    s.cursorVisible = false;
    // An empty list must return here, because the loop reads the current field straight away.
    if (fields.empty()) return Outcome::done;
    for (FormField& f : fields) {
        f.width = std::max(1, f.width);
        f.text = fitted(f.text, f.width);
        drawField(s, f);
    }
    FormEdit e{io, fields, 0, 0, false, false, {}};
    s.cursorShape = text::CursorShape::underline;
    while (!e.finished) {
        text::colours(s, Colour::blue, Colour::white);
        // The cursor is placed afresh on every pass, so the actions only change current and pos.
        text::locate(s, e.field().row, e.field().col + e.pos);
        s.cursorVisible = true;
        std::optional<kb::Key> k = readKey(io);
        if (!k) {
            s.cursorVisible = false;
            // This way out skips finishTexts, so the texts keep their padding.
            return noKey(io);
        }
        if (!k->extended() && k->ch >= 32 && k->ch <= 126) {
            typeChar(e, static_cast<char>(k->ch));
            continue;
        }
        // A key without a row is ignored, with no bell.
        for (const EditKey& ek : editKeys) {
            if (ek.key == *k) {
                ek.action(e);
                break;
            }
        }
    }
    finishTexts(fields);
    s.cursorVisible = false;
    text::colours(s, Colour::white, Colour::blue);
    return Outcome::done;
}

}  // namespace prep
