// Start-up, the entry screens with their form editor, ClubName.DAT and the menu.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keys.h"
#include "prep/state.h"

namespace prep {

// ---- Screen helpers shared by the preparation screens ------------------------------------

// Prints text at row, col in fg on the background in force, cut at column 80 so that nothing
// wraps or scrolls. Returns the column after the text.
int say(text::Screen& s, int row, int col, int fg, std::string_view bytes);
// The column a text of this length starts at when centred: 40 - length / 2, halves to even.
int centreColumn(size_t length);
void sayCentred(text::Screen& s, int row, int fg, std::string_view bytes);
// A double-line box: corners at top/left and at top + height + 1 / left + width + 1, in the
// colours in force.
void drawDoubleBox(text::Screen& s, int top, int left, int height, int width);
// 80 "-" in light green across the row, then the foreground back to bright white.
void dashedRule(text::Screen& s, int row);
// Waits for a key; nothing once the platform is stopping.
std::optional<kb::Key> waitKey(plat::Platform& io);

// ---- The form editor --------------------------------------------------------------------

// What a field accepts when its allowed-key set is empty.
enum class FieldKind : int {
    anyText = 0,   // codes 32-126, as typed
    digits = 3,
    nameText = 4,  // blank, "-", ".", letters, as typed
    letters = 5,   // in capitals
    callText = 6,  // blank, digits, letters, in capitals
    keySet = 9,    // only the keys of the allowed set, in capitals
};

struct FormField {
    int row = 1;
    int col = 1;
    int width = 1;
    FieldKind kind = FieldKind::anyText;
    std::string allowed;  // e.g. " C W "; when not empty it alone decides
    std::string text;     // in and out; out without trailing blanks
};

// Edits the fields in place until Enter on the last field or Ctrl+F10. stopped when the
// platform stops first (the texts are then as they stood).
Outcome editForm(plat::Platform& io, std::vector<FormField>& fields);

// ---- Entry screens and menu ----------------------------------------------------------------

// The banner on row 1, then output confined to rows 2-25.
void drawBanner(text::Screen& s);
// Clears the screen, draws the banner and takes year, month and day from the clock.
void startUp(Tallyup& t);
// Contest, year, day, club name and the category questions, then ClubName.DAT.
Outcome contestScreen(Tallyup& t);
// The chief operator, and for multi-operator entries the other operators.
Outcome chiefOperatorScreen(Tallyup& t);
Outcome addressScreen(Tallyup& t);
// Menu item 1: the chief operator and the address screens again.
Outcome enterNameAndAddress(Tallyup& t);
// The menu until its quit item or a stop.
Outcome runMenu(Tallyup& t);

// True while the chief operator name is empty or still the menu's placeholder.
bool entryIncomplete(const EntryInfo& e);

// The single line of ClubName.DAT: the club name quoted, a comma, an empty quoted string.
std::string clubNameLine(std::string_view clubName);

}  // namespace prep
