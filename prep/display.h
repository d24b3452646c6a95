// What every screen of the preparation program draws with, and the one place that tells the
// operator how an action ended.
#pragma once

#include <optional>
#include <string_view>

#include "platform/keys.h"
#include "prep/state.h"

namespace prep {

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
std::optional<kb::Key> readKey(plat::Platform& io);

// The alert tone of a failure, heard whatever else is going on.
inline constexpr double alertHz = 300;
inline constexpr double alertTicks = 6;

// Shows the message an action ended with on row 25 (a failure with the alert tone) and waits
// for a key, so that the operator has read it before the next screen is drawn. Returns o, or
// stopped when the platform stops first; an outcome without a message passes straight on.
Outcome tell(plat::Platform& io, Outcome o);

}  // namespace prep
