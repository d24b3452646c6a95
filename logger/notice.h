// Row 10's notices: what the operator must hear about and would otherwise miss (a write that
// failed, a file that could not be read, a repair at start-up, a printer out of paper, a device
// that stopped answering). One notice waits at a time until the entry line shows it; a more
// urgent one takes its place, a less urgent one is dropped, and every text fits the frame.
#pragma once

#include <string>
#include <string_view>

#include "logger/state.h"

namespace logger {

// Row 10 from column 2 to the frame at column 53.
inline constexpr int noticeRow = 10;
inline constexpr int noticeCol = 2;
inline constexpr int noticeWidth = 51;

// A notice text naming a file: the name is shortened so that what comes after it stays in view.
std::string naming(std::string_view before, std::string_view name, std::string_view after);
// Posts a notice; a text longer than the row is cut to fit it.
void tell(LoggerState& st, Urgency urgency, std::string_view text);
// The waiting notice on row 10, after which none waits. The entry line calls it at the
// call-sign field.
void showNotice(LoggerState& st);
// A notice that is no longer true (the radio is back in the bands): dropped while it waits,
// and row 10 cleared while it shows there.
void withdrawNotice(LoggerState& st, std::string_view text);

}  // namespace logger
