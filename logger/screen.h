// The palettes, boxes, the main frame and the logger's tones.
#pragma once

#include <string_view>

#include "logger/palette.h"

namespace logger {

struct LoggerState;

struct BoxParams {
    int top = 1, left = 1, width = 1, height = 1;
};

// Steps the background 1 -> 8 -> 5 -> 6 -> 4 -> 1 (anything else becomes 1) and sets the
// other entries to the colour palette.
void applyColourPalette(ScreenPalette& p);
// Mono palette B when A is in force (Cyan 7), else A.
void toggleMonoPalette(ScreenPalette& p);

// A single-line box in BrightWhite covering rows top..top+height, columns left..left+width.
void drawBox(const LoggerState& st, const BoxParams& b);
void clearBoxInterior(const LoggerState& st, const BoxParams& b);
// The panel of rows 15-25 that the report help and the device screen open over the grid: the
// rising sweep, the text window of those rows cleared, and its box.
void openLowerPanel(const LoggerState& st);
void clearRightColumn(const LoggerState& st);
// The junctions of the main frame, and the lower right box cleared.
void drawFrameJunctions(const LoggerState& st);
// Sets the screen colours to fg on the palette's background.
void setColour(const LoggerState& st, int fg);
// A text on a row of the entry box (a prompt, a question, a warning on row 10): the row is
// blanked from column 2 to the frame first, so that nothing of a longer text drawn there before
// is left beside it. The text stops at the frame.
void sayInEntryBox(const LoggerState& st, int row, int col, int fg, std::string_view text);
// The colour a text of fixed colour fg is drawn in: fg, or the palette's White where fg would
// vanish into the background (the black texts on mono palette A's black).
int visible(const LoggerState& st, int fg);

// ALT S: flips SoundFlag, chimes when it comes on, shows the state on row 11.
void toggleSound(LoggerState& st);

// The named tones; all but bell are silent while SoundFlag is 0.
void risingSweep(const LoggerState& st, int soundFlag);
void fallingSweep(const LoggerState& st);
void soundOnChime(const LoggerState& st);
void twoToneAlert(const LoggerState& st);
void dupeTones(const LoggerState& st);
// DupeTones again and again until a key is pressed (the key is dropped); false when the program
// is stopping. Where tones are queued, the key must cut the queued ones off.
bool dupeTonesUntilKey(LoggerState& st);
void errorTone(const LoggerState& st);
void entryClick(const LoggerState& st);
void bell(const LoggerState& st);
// The single tones of the field editor: the full-field click, the key without meaning,
// and the VE1 refusal that sounds whatever SoundFlag says.
void fullFieldClick(const LoggerState& st);
void badKeyTone(const LoggerState& st);
void ve1RefusalTone(const LoggerState& st);

}  // namespace logger
