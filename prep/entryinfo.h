// Start-up and the three entry screens: contest and category, the chief operator (with the
// other operators), the address; and ClubName.DAT.
#pragma once

#include <string>
#include <string_view>

#include "prep/state.h"

namespace prep {

// The banner on row 1, naming the contest, then output confined to rows 2-25.
void drawBanner(text::Screen& s, Contest contest);
// The banner's row alone, the screen's colours and cursor kept.
void drawBannerTitle(text::Screen& s, Contest contest);
// Clears the screen, draws the banner and takes year, month and day from the clock, then the
// remembered answers over them; sees whether the logs are here.
void startUp(Tallyup& t);
// Contest, year, day, club name and the category questions, then ClubName.DAT.
Outcome contestScreen(Tallyup& t);
// The chief operator, and for multi-operator entries the other operators.
Outcome chiefOperatorScreen(Tallyup& t);
Outcome addressScreen(Tallyup& t);
// Menu item 1: the chief operator and the address screens again.
Outcome enterNameAndAddress(Tallyup& t);

// True until the chief operator and address screens have checked their answers in this run,
// and while the chief operator name is empty or still the menu's placeholder.
bool entryIncomplete(const Tallyup& t);
// The figures the entry screens make of remembered answers: the month and the contest's date,
// the category code and its power word.
void completeAnswers(EntryInfo& e);

// The contest year must give a date the mail-in files' readers take.
inline constexpr int firstContestYear = 1930;
// Four digits, firstContestYear or later.
bool isContestYear(std::string_view year);
// Why a call sign cannot stand in the mail-in files and name them: a blank or any other
// character that is no letter or digit. Empty when there is none.
std::string callSignProblem(std::string_view call);

// The single line of ClubName.DAT: the club name quoted, a comma, an empty quoted string.
std::string clubNameLine(std::string_view clubName);

}  // namespace prep
