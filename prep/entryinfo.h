// Start-up and the three entry screens: contest and category, the chief operator (with the
// other operators), the address; and ClubName.DAT.
#pragma once

#include <string>
#include <string_view>

#include "prep/state.h"

namespace prep {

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

// What the menu shows for a chief operator name not yet given.
inline constexpr std::string_view namePlaceholder = "Name??";
// True while the chief operator name is empty or still the menu's placeholder.
bool entryIncomplete(const EntryInfo& e);

// The single line of ClubName.DAT: the club name quoted, a comma, an empty quoted string.
std::string clubNameLine(std::string_view clubName);

}  // namespace prep
