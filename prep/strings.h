// The small text helpers of the preparation program, defined once for all its files. ASCII
// only: the entry fields and the logger's records hold nothing else that these would change.
#pragma once

#include <string>
#include <string_view>

namespace prep {

// The line end of every file tallyup writes.
inline constexpr std::string_view crlf = "\r\n";

constexpr bool isDigit(char c) { return c >= '0' && c <= '9'; }
constexpr bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
constexpr char capital(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// True for a text of one digit or more and nothing else.
bool allDigits(std::string_view s);
// Without blanks at either end.
std::string_view trimmed(std::string_view s);
// Small letters turned to capitals.
std::string capitals(std::string_view s);

// A record may hold any byte. Every text a writer takes from a record or the entry goes
// through this: bytes outside printable ASCII become "?", so that no control byte reaches a
// mail-in file, or a terminal that shows one.
std::string printable(std::string_view text);
// The same, in place, for the bytes of text from position from on.
void makePrintable(std::string& text, size_t from = 0);
// printable() without blanks: one field of a line whose fields blanks separate.
std::string token(std::string_view text);

}  // namespace prep
