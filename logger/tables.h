// The logger's fixed tables, in the order and spelling the contest rules and screens use.
#pragma once

#include <array>
#include <string_view>

#include "common/logfiles.h"

namespace logger {

inline constexpr std::array<std::string_view, 2> OnOffTexts = {"OFF", "ON "};

// Index 0 means no radio.
inline constexpr std::array<std::string_view, 4> RadioModelNames = {"", "TS-850", "IC-731", "FT-1000"};

// Titles by BandList position 1-16 (index 0 unused); the 80 m logs read "7 5".
inline constexpr std::array<std::string_view, 17> BandTitles = {
    "",
    "1 6 0   P H O N E", "   1 6 0   C W   ", " 7 5   P H O N E ", "    7 5    C W   ",
    " 4 0   P H O N E ", "    4 0    C W   ", " 2 0   P H O N E ", "    2 0    C W   ",
    " 1 5   P H O N E ", "    1 5    C W   ", " 1 0   P H O N E ", "    1 0    C W   ",
    "  6    P H O N E ", "     6    C W    ", "  2    P H O N E ", "     2    C W    "};

inline constexpr std::string_view ProvinceCodeText = "NF NS NB PE QU ON MB SK AB BC NT YU NU";

// The sizes the logger is built for.
inline constexpr int maxBandPositions = 25;
// A log holds as many contacts as its record numbers reach (a contact file's limit); the six
// digits of the contact-number columns show them all.
inline constexpr int maxContacts = logfiles::maxRecords;

// Where a contact's number and time stand on the entry line (row 11), the last-contact rows and
// row 10's dupe line: six places for the number, columns 5-10, and the time from column 12.
inline constexpr int numberCol = 5;
inline constexpr std::string_view numberMask = "######";
inline constexpr int timeCol = 12;

// Field character sets.
inline constexpr std::string_view CallSignChars = "ABCDEFGHIJKLMNOP*QRSTUVWXYZ1234567890";
// The call field's: "?" stands for any one character in the call-sign help.
inline constexpr std::string_view CallFieldChars = "ABCDEFGHIJKLMNOP*QRSTUVWXYZ1234567890?";
inline constexpr std::string_view LetterDigitChars = "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890";
inline constexpr std::string_view DigitChars = "1234567890";
inline constexpr std::string_view ReportChars = "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890- ";

}  // namespace logger
