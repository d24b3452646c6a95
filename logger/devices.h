// The radio and the CW keyer as the operator sees them: their news on row 10, their state in
// the corner of the main screen, and ALT I, the screen of the station's interfaces.
#pragma once

#include <string>
#include <string_view>

#include "logger/state.h"

namespace logger {

// Between keys of the call-sign field: the next notice of the devices (a setting refused at
// start-up, the sound card gone, the radio or the keyer that stopped answering or answers
// again), or one already waiting, goes up on row 10. A notice on row 10 stays a few seconds
// before one of these takes its place.
void showDeviceNews(LoggerState& st);
// A notice on row 10 at once, as the answer to a key (a message that cannot be sent).
void tellNow(LoggerState& st, std::string_view text);

// The radio's frequency and mode and the keyer's speed, in the lower right box; nothing when
// neither is set. Drawn on every pass of the entry line.
void drawDeviceStatus(const LoggerState& st);

// The text of line 11 of the hot-key help after "ALT I  ", and whether it names a radio.
struct RadioLine {
    std::string text;
    bool radio = false;
};
RadioLine radioHelpLine(const LoggerState& st);

// ALT I: the radio, its link, its last frequency and mode, and the keyer, kept up to date
// until a key is pressed. Quit when the program is stopping.
Flow showDevices(LoggerState& st);

}  // namespace logger
