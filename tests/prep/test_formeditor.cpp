// The form editor driven key by key: what each key of its table does to the field texts,
// the cursor and the bells.
#include <gtest/gtest.h>

#include <functional>

#include "prep/formeditor.h"
#include "tests/prep/prep_support.h"

namespace {

using prep::FieldKind;
using prep::FormField;
using prep::Outcome;
using testing_support::TempDir;

// Runs prep::editForm() against a scripted platform instead of a keyboard and screen. Keys and
// screen checks are queued first, then editForm() works through them and changes the fields in
// place, after which the texts, the bells and the outcome are compared. Most of the behaviour sits
// in one table of KeyCase rows, built with field(), two(), typed() and keys(). Separate tests
// cover how the form ends and what it shows while it is being edited.
struct KeyCase {
    const char* what;
    std::vector<FormField> fields;
    std::function<void(plat::ScriptedPlatform&)> keys;  // the form is finished with Ctrl+F10 after them
    std::vector<std::string> texts;
    // A row that gives no number expects silence, so an unwanted beep fails it too.
    int bells = 0;
};

// Column 10 is fixed and row 5 is the default; the screen checks in CursorColoursAndRedraw count
// on both.
FormField field(int width, std::string textIn, FieldKind kind = FieldKind::anyText, std::string allowed = "",
                int row = 5) {
    return FormField{row, 10, width, kind, std::move(allowed), std::move(textIn)};
}

// Puts the second field two rows below the first, on row 7 by default, whatever row it was made
// with.
std::vector<FormField> two(FormField a, FormField b) {
    b.row = a.row + 2;
    return {a, b};
}

// The text is captured by value, because the function runs long after the call that made it.
auto typed(std::string s) {
    return [s](plat::ScriptedPlatform& io) { io.type(s); };
}
// The keys are pressed first and the text typed after them, so in the table a typed "X" marks
// where the keys have left the cursor.
auto keys(std::vector<kb::Key> ks, std::string after = "") {
    return [ks, after](plat::ScriptedPlatform& io) {
        for (kb::Key k : ks) io.press(k);
        io.type(after);
    };
}

// Expected texts have no trailing blanks, but leading ones count: End on a blank field of width 4
// puts the X at the last position, "   X". Moving to another field goes to its start and not to
// the same column, as Right, Enter, X shows by replacing the B.
TEST(FormEditor, KeyTable) {
    // In the first row A, B and C fill the three positions, the cursor stays on the last, and D
    // replaces C: "ABD". Centring " AB" in 8 positions leaves 6 blanks for the two letters, 3 of
    // them in front. In a key set the blanks only separate the keys, so typing "xw " beeps for the
    // x and for the blank and keeps W. The NUL row gives its length of 4 explicitly, since the
    // literal would otherwise end at the NUL.
    const KeyCase cases[] = {
        {"overwrite past the last position keeps replacing it", {field(3, "")}, typed("ABCD"), {"ABD"}},
        {"insert at the last position replaces the last character", {field(3, "XYZ")},
         keys({kb::ins, kb::ctrlEnd}, "Q"), {"XYQ"}},
        {"insert in the middle shifts the rest right", {field(5, "ABC")}, keys({kb::right, kb::ins}, "X"), {"AXBC"}},
        {"insert pushes the last character out", {field(4, "ABCD")}, keys({kb::ins}, "X"), {"XABC"}},
        {"Ins twice is overwrite again", {field(4, "ABCD")}, keys({kb::ins, kb::ins}, "X"), {"XBCD"}},
        {"Backspace on the first position does nothing", {field(3, "ABC")}, keys({kb::backspace}), {"ABC"}},
        {"Backspace removes the character before the cursor", {field(4, "ABC")}, keys({kb::end, kb::backspace}),
         {"AB"}},
        {"Del removes the character under the cursor", {field(4, "ABCD")}, keys({kb::right, kb::del}), {"ACD"}},
        {"Home goes to the first non-blank character", {field(6, "  AB")}, keys({kb::end, kb::home}, "X"), {"  XB"}},
        {"Home on a blank field goes to the first position", {field(4, "")}, keys({kb::ctrlEnd, kb::home}, "X"),
         {"X"}},
        {"Ctrl+Home goes to the first position", {field(6, "  AB")}, keys({kb::end, kb::ctrlHome}, "X"),
         {"X AB"}},
        {"End goes just after the text", {field(5, "AB")}, keys({kb::end}, "X"), {"ABX"}},
        {"End on a full field stays on the last position", {field(3, "ABC")}, keys({kb::end}, "X"), {"ABX"}},
        {"End on a blank field goes to the last position", {field(4, "")}, keys({kb::end}, "X"), {"   X"}},
        {"Ctrl+End goes to the last position", {field(5, "AB")}, keys({kb::ctrlEnd}, "X"), {"AB  X"}},
        {"Right stops at the last position", {field(2, "")}, keys({kb::right, kb::right, kb::right}, "X"), {" X"}},
        {"Left stops at the first position, Ctrl+D and Ctrl+S move too", {field(4, "")},
         keys({kb::left, kb::ctrlD, kb::ctrlD, kb::ctrlS}, "X"), {" X"}},
        {"Ctrl+F3 blanks the field and goes to its start", {field(4, "ABCD")}, keys({kb::end, kb::ctrlF3}, "Z"),
         {"Z"}},
        {"Ctrl+F4 copies, Ctrl+F5 pastes cut to the width", two(field(6, "ABCDE"), field(3, "XY")),
         keys({kb::ctrlF4, kb::down, kb::ctrlF5}), {"ABCDE", "ABC"}},
        {"Ctrl+F5 with nothing copied blanks the field", {field(3, "XY")}, keys({kb::ctrlF5}), {""}},
        {"Ctrl+F6 centres and goes to the next field", two(field(8, " AB"), field(3, "")),
         keys({kb::ctrlF6}, "Q"), {"   AB", "Q"}},
        {"Enter on a middle field goes on to the next field", two(field(3, "A"), field(3, "B")),
         keys({kb::right, kb::enter}, "X"), {"A", "X"}},
        {"Down on the last field stays there, at its start", two(field(3, "A"), field(3, "BC")),
         keys({kb::down, kb::right, kb::down}, "X"), {"A", "XC"}},
        {"Ctrl+X moves down, Up and Ctrl+E move up", two(field(3, "A"), field(3, "B")),
         keys({kb::ctrlX, kb::up, kb::ctrlX, kb::ctrlE, kb::up}, "X"), {"X", "B"}},
        {"PgDn goes to the last field, PgUp to the first", two(field(3, "A"), field(3, "B")),
         keys({kb::pgDn}, "X"), {"A", "X"}},
        {"PgUp goes to the first field", two(field(3, "A"), field(3, "B")), keys({kb::pgDn, kb::right, kb::pgUp}, "X"),
         {"X", "B"}},
        {"Escape only beeps", {field(3, "AB")}, keys({kb::esc}), {"AB"}, 1},
        {"keys without meaning are ignored", {field(3, "AB")}, keys({kb::f1, kb::altQ, kb::tab}), {"AB"}},
        {"digits only", {field(4, "", FieldKind::digits)}, typed("1a 2"), {"12"}, 2},
        {"names take blank, hyphen, full stop and letters", {field(8, "", FieldKind::nameText)}, typed("a-B. 1x"),
         {"a-B. x"}, 1},
        {"letters only, in capitals", {field(4, "", FieldKind::letters)}, typed("o n"), {"ON"}, 1},
        {"call signs take blanks, digits and letters, in capitals", {field(8, "", FieldKind::callText)},
         typed("ve3 x/y"), {"VE3 XY"}, 1},
        {"a key set takes only its keys, turned to capitals", {field(1, "C", FieldKind::keySet, " C W ")},
         typed("xw "), {"W"}, 2},
        {"a key set decides even for an any-text field", {field(2, "", FieldKind::anyText, " a b ")}, typed("Aab"),
         {"ab"}, 1},
        {"a text longer than the field is cut", {field(3, "ABCDEF")}, keys({}), {"ABC"}},
        {"leading blanks stay, trailing ones go, NUL becomes blank", {field(6, std::string(" A\0B", 4) + "  ")},
         keys({}), {" A B"}},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir tmp;
        // A new platform for each row, so bells are counted from zero and no keys are left over.
        plat::ScriptedPlatform io(tmp.path());
        // The rows are const and editForm() writes into the fields, so it gets a copy.
        std::vector<FormField> fields = c.fields;
        c.keys(io);
        // Finishes the form from whichever field the row's keys have ended on. It must be queued
        // before editForm() starts, or the script runs out and the outcome is stopped.
        io.press(kb::ctrlF10);
        // A failed ASSERT leaves the whole test, so the rows after this one aren't run.
        ASSERT_EQ(prep::editForm(io, fields), Outcome::done);
        // Guards the loop below, which uses the index of a field for the expected texts as well.
        ASSERT_EQ(fields.size(), c.texts.size());
        for (size_t i = 0; i < fields.size(); ++i) EXPECT_EQ(fields[i].text, c.texts[i]) << "field " << i;
        EXPECT_EQ(io.bells, c.bells);
    }
}

TEST(FormEditor, EnterOnTheLastFieldFinishesAndNothingAfterIsRead) {
    TempDir tmp;
    plat::ScriptedPlatform io(tmp.path());
    std::vector<FormField> fields = two(field(3, "A"), field(3, "B"));
    // The first Enter goes from the first field to the last, the second finishes the form there.
    io.type("\r\rX");
    ASSERT_EQ(prep::editForm(io, fields), Outcome::done);
    EXPECT_EQ(fields[1].text, "B");
    EXPECT_FALSE(io.scriptDone());  // the "X" is left for whoever reads next
}

TEST(FormEditor, RunningOutOfKeysStops) {
    TempDir tmp;
    plat::ScriptedPlatform io(tmp.path());
    std::vector<FormField> fields{field(3, "A")};
    // There is a key to handle but none that finishes the form, so editForm() has to return by
    // itself when the script is used up, and with an outcome other than done.
    io.type("B");
    EXPECT_EQ(prep::editForm(io, fields), Outcome::stopped);
}

TEST(FormEditor, CursorColoursAndRedraw) {
    TempDir tmp;
    plat::ScriptedPlatform io(tmp.path());
    std::vector<FormField> fields = two(field(4, "AB"), field(3, "CDE"));
    // Checks are queued among the keys and run inside editForm() below, each seeing the screen as
    // the keys before it have left it. This one comes before any key and so sees the form as first
    // drawn.
    io.check([](plat::ScriptedPlatform& p) {
        EXPECT_TRUE(p.screen.cursorVisible);
        EXPECT_EQ(p.screen.cursorShape, text::CursorShape::underline);
        EXPECT_EQ(p.screen.row, 5);
        EXPECT_EQ(p.screen.col, 10);
        // Every position of every field, blanks included, in blue on white.
        for (int c = 10; c < 14; ++c) {
            EXPECT_EQ(p.cell(5, c).fg, text::blue);
            EXPECT_EQ(p.cell(5, c).bg, text::white);
        }
        EXPECT_EQ(p.row(5, 10, 13), "AB  ");
        EXPECT_EQ(p.row(7, 10, 12), "CDE");
        EXPECT_EQ(p.cell(7, 12).bg, text::white);
        // Column 13 is just behind the three positions of the second field, so the white must end
        // there.
        EXPECT_EQ(p.cell(7, 13).bg, text::black);
    });
    io.press(kb::ins);
    io.press(kb::right);
    io.check([](plat::ScriptedPlatform& p) {
        // The cursor shape tells the modes apart: half block for insert, underline for overwrite.
        EXPECT_EQ(p.screen.cursorShape, text::CursorShape::halfBlock);
        EXPECT_EQ(p.screen.col, 11);
    });
    io.type("X");
    io.check([](plat::ScriptedPlatform& p) {
        // The X goes in at column 11 and moves the B to column 12, where the cursor now stands.
        EXPECT_EQ(p.row(5, 10, 13), "AXB ");
        EXPECT_EQ(p.screen.col, 12);
    });
    io.press(kb::down);
    io.press(kb::del);
    io.check([](plat::ScriptedPlatform& p) {
        // With C removed, D and E move left and the freed last position is redrawn as a blank.
        EXPECT_EQ(p.row(7, 10, 12), "DE ");
        EXPECT_EQ(p.screen.row, 7);
        EXPECT_EQ(p.screen.col, 10);
    });
    io.press(kb::ins);
    // Insert mode has lasted through the change of field: this second Ins switches back to
    // overwrite, so the underline returns.
    io.check([](plat::ScriptedPlatform& p) { EXPECT_EQ(p.screen.cursorShape, text::CursorShape::underline); });
    io.press(kb::ctrlF10);
    ASSERT_EQ(prep::editForm(io, fields), Outcome::done);
    // On leaving, the form hides the cursor and sets the colours to white on blue, the reverse of
    // its fields.
    EXPECT_FALSE(io.screen.cursorVisible);
    EXPECT_EQ(io.screen.fg, text::white);
    EXPECT_EQ(io.screen.bg, text::blue);
    EXPECT_EQ(fields[0].text, "AXB");
    // The blank shown behind DE on the screen isn't part of the returned text.
    EXPECT_EQ(fields[1].text, "DE");
}

}  // namespace
