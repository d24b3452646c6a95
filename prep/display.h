// What every screen of the preparation program draws with, and the one place that tells the
// operator how an action ended.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/fileerror.h"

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
// 80 "-" in light green across the row (79 on row 25), then the foreground back to bright white.
void dashedRule(text::Screen& s, int row);
// Waits for a key; nothing once the platform is stopping, or when the key is Ctrl-C or ALT X,
// which end the program from any screen.
std::optional<kb::Key> readKey(plat::Platform& io);
// Why readKey() gave no key: stopped or left.
Outcome noKey(const plat::Platform& io);

// A message for tell() when the file called file in dir could not be read or written, short
// enough for row 25 with pressAnyKey: the file name is cut when it would not fit, e.g. "NOT
// WRITTEN: VE3ABC.log, disk full (error 61)." The words are the logger's (logfiles::failureWords):
// "a symbolic link", "not a plain file" and the like for a denied access.
std::string fileFailureMessage(const std::string& dir, std::string_view before, std::string_view file, FileError e,
                               std::string_view after);


// The alert tone of a failure, heard whatever else is going on.
inline constexpr double alertHz = 300;
inline constexpr double alertTicks = 6;

// What tell() puts after a message, since it waits for a key.
inline constexpr std::string_view pressAnyKey = " Press any Key.";

// Row 25 from column 1, up to column 79: text in bright white on blue, the rest blank. The
// colours in force are kept.
void showMessage(text::Screen& s, std::string_view text);
// Row 25 up to column 79 blank, in the colours in force.
void clearMessage(text::Screen& s);

// Shows the message an action ended with on row 25, followed by pressAnyKey (a failure with the alert tone) and waits
// for a key, so that the operator has read it before the next screen is drawn. Returns o, or
// stopped when the platform stops first; an outcome without a message passes straight on.
Outcome tell(plat::Platform& io, Outcome o);

}  // namespace prep
