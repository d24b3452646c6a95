// The CW keyer on the entry line: F2-F7 send the messages of the operator's file, Esc stops
// the sending, F9 and F10 set the speed. They act in a CW log with a keyer set; elsewhere they
// are keys without meaning, as before there was a keyer. The keyer never waits, so typing goes
// on while a message is sent, and it never touches the log.
#pragma once

#include <string>

#include "logger/fieldedit.h"
#include "logger/state.h"

namespace logger {

// At start-up, with a keyer set: the messages read (the operator's file, written with the
// defaults when there is none, then the contest directory's) and the speed of the last run.
void setUpKeyer(LoggerState& st);

// A keyer is set and the current log is a CW log.
bool keyerInUse(const LoggerState& st);

// F2..F7: the key's message with its macros filled in from the contact being typed in f. A
// message still going out is stopped first, so that the key pressed last is what is heard.
KeyOutcome sendMessage(LoggerState& st, const Field& f, int fkey);
// Esc: the sending stops at once.
KeyOutcome stopSending(LoggerState& st);
// F9 (-1) and F10 (+1): the speed a step slower or faster, remembered for the next run.
KeyOutcome changeSpeed(LoggerState& st, int direction);
// The first character of a call typed while the CQ of F2 goes out: the CQ stops, since a
// station answered and is being copied.
void stopCallingCq(LoggerState& st);
// On every pass of the entry line: a key paddled on the keyer while a message went out
// (break-in) ends the message, as Esc does.
void followKeyer(LoggerState& st);

// The Enters of contact entry that send a message of the keyer, with the setting on: in Run,
// F2 (CQ) on an empty call field, F3 (the exchange) after a call, F4 (thanks) at the save; in
// S&P, F6 (our call) after a call and F3 at the save. In a CW log the CW keyer sends the key's
// text; in a phone log the voice keyer plays the key's recording, where there is one.
enum class EnterPoint { emptyCall, call, save };
int enterKey(bool run, EnterPoint at);  // 0: that Enter sends nothing
// A message filled in with the contact as it stands, to be sent by sendPrepared: the save's is
// made before the save, which clears the contact. No key when the Enter sends nothing; a
// macro without a value is told on row 10 and nothing is sent.
struct PreparedMessage {
    int fkey = 0;
    std::string text;
    bool voice = false;  // the voice keyer's recording of the key
};
PreparedMessage prepareEnterMessage(LoggerState& st, EnterPoint at);
void sendPrepared(LoggerState& st, const PreparedMessage& m);

}  // namespace logger
