// The voice keyer on the entry line of a phone log: F2-F7 play the operator's recordings, Esc
// stops, ALT V then a key records that key's message, and F2's CQ may come again by itself
// (auto-CQ) until a key is pressed. In a CW log these keys are the CW keyer's (logger/cwkeys.h).
// The keyer plays on a thread of its own, so typing goes on while a message plays, and it never
// touches the log.
#pragma once

#include "logger/fieldedit.h"
#include "logger/state.h"

namespace logger {

// Whenever the main screen is drawn again: a phone log that became current with recordings in
// reach opens the voice keyer's device, so that the first message starts at once.
void prepareVoice(LoggerState& st);
// F2..F7 in a phone log: the key's recording plays, in place of what played.
KeyOutcome playVoice(LoggerState& st, int fkey);
// The key has a recording to play (for the Enters of contact entry, which play nothing and say
// nothing where there is none).
bool voiceRecorded(const LoggerState& st, int fkey);
// Esc in a phone log: the message stops at once, and the auto-CQ with it.
KeyOutcome stopVoice(LoggerState& st);
// ALT V in a phone log: asks for the key, records until a key is pressed, showing the level on
// row 10; the keyer writes the file.
KeyOutcome recordVoice(LoggerState& st);
// The first letter of a call while F2's CQ plays: the CQ stops.
void stopVoiceCq(LoggerState& st);
// Every key read: the auto-CQ waits for no more CQs.
void voiceKeyPressed(LoggerState& st);
// On every pass of the entry line: the end of a message, the next auto-CQ, the keyer's news.
void followVoice(LoggerState& st);

}  // namespace logger
