// What may reach the printer: plain text in lines. Records and files may hold any byte, but a
// printout moves the paper only with the CR, LF and FF it lays itself out with; no byte from a
// record may move the print head, eject a page, or command the printer (or the terminal of
// whoever shows the printer file).
#pragma once

#include <string>
#include <string_view>

namespace plat {

// The character that stands in for a byte the printer must not get.
inline constexpr char unprintable = '?';

// Text for a printed line: every control byte (C0, DEL and C1) becomes unprintable, so the text
// keeps its width.
std::string printable(std::string_view text);

// Bytes for the printer: as given, but the only control bytes left are CR, LF and FF.
std::string printerBytes(std::string_view bytes);

}  // namespace plat
