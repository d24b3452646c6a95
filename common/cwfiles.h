// The keyer's files: the CW messages of the function keys F2-F7, a plain text file the
// operator edits, with the macros in it; and the remembered keyer speed.
//
// The messages file, "cwmessages.txt", holds one setting a line:  KEY = TEXT
// - blank lines and lines whose first non-blank character is "#" are skipped;
// - KEY is F2 to F7, or PROVINCE (either case);
// - TEXT is sent in capitals, blanks between words as one word gap. It holds letters, digits,
//   blanks, the signs . , ? / = + - ( ) ' " : ; @ and the keyer's own ! & * < > ~ (cwdaemon
//   keys * = < ( ! & > as the prosigns AR BT SK KN SN AS BK, takes + and - as 2 WPM faster or
//   slower and ~ as half a gap), at most 80 characters, and these macros:
//     {MYCALL}  the call sign of the operator signed in
//     {CALL}    the call sign in the entry line (nothing when it is empty)
//     {PROV}    our province: the PROVINCE line, else the one the logger gives
//     {RST}     the report we send (599 unless another was typed), 9 keyed as N: 5NN
//     {SERIAL}  the serial number the contact is sent (001), for a station outside Canada or
//               VE0; {SERIAL:CUT} the same in cut numbers, 0 keyed as T and 9 as N (TT1)
// - PROVINCE = TEXT (letters only) is what {PROV} sends; F2 = (nothing) makes F2 send nothing.
// - after a line "[phone]", F2 to F7 name the WAV files the voice keyer plays in a phone log
//   (a plain file name of letters, digits and . _ -, looked up in the contest directory, then
//   the operator's settings directory; nothing: the key plays nothing); "[cw]" goes back to
//   the CW messages. Without a phone line, F2 plays f2.wav, F3 f3.wav and so on.
// Two files are read: the operator's, $XDG_CONFIG_HOME/kestrel/cwmessages.txt (default
// ~/.config/kestrel/), then the contest directory's. Each key a file sets replaces what came
// before it, so a contest's file needs only the keys it changes; keys no file sets keep their
// defaults. A file with a bad line is not used at all, and the line is named.
//
// The speed: one line with the words per minute, "cw-speed" in $XDG_STATE_HOME/kestrel/
// (default ~/.local/state/kestrel/).
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/fileerror.h"

namespace cwfiles {

inline constexpr std::string_view messagesFileName = "cwmessages.txt";
inline constexpr std::string_view speedFileName = "cw-speed";
inline constexpr int firstKey = 2;  // F2
inline constexpr int lastKey = 7;   // F7
inline constexpr size_t maxTextLength = 80;

struct Messages {
    std::array<std::string, lastKey - firstKey + 1> keys;  // F2..F7, macros as written
    std::string province;                                  // from a PROVINCE line; empty: none
    std::array<std::string, lastKey - firstKey + 1> voice; // F2..F7 in a phone log: WAV file names

    // The text of F<fkey>; empty outside F2-F7.
    std::string_view text(int fkey) const;
    // The WAV file name of F<fkey> in a phone log; empty outside F2-F7 or when it plays nothing.
    std::string_view voiceFile(int fkey) const;
};

// The messages of the RAC contests: F2 CQ, F3 the exchange, F4 thanks, F5 the other call,
// F6 our call, F7 a question mark. F3 sends the province; expand() sends the serial number in
// its place for a station that sends one.
Messages defaults();
// A file with the defaults and a few lines on the format, for the operator to start from.
std::string defaultFileText();

struct BadLine {
    int line = 0;
    std::string what;
};
// Applies each line of data over m: a key set here replaces its text. On a bad line m is
// left as it was and the first bad line is returned.
std::optional<BadLine> apply(std::string_view data, Messages& m);

// What the macros stand for when a key is pressed.
struct Context {
    std::string myCall;    // the operator signed in
    std::string call;      // the call-sign field of the entry line
    std::string province;  // ours, used when the messages set none
    std::string report;    // the report we send; empty means 599
    std::string serial;    // the serial number we send ("001"); empty: we send our province
};
struct Expanded {
    std::string text;     // what the keyer is to send; empty when nothing is to go
    std::string problem;  // why nothing goes: a macro had no value
    bool ok() const { return problem.empty(); }
};
Expanded expand(const Messages& m, int fkey, const Context& c);

// The operator's file, then the contest directory's, over the defaults. userDir may be empty
// (no home directory). Each problem is a line for the operator: the file, the line, what.
struct Loaded {
    Messages messages;
    std::vector<std::string> problems;
};
Loaded load(const std::string& userDir, const std::string& contestDir);
// The recording a phone key plays: the file named for it in the contest directory, else in the
// operator's settings directory; empty when neither holds it (or the key plays nothing).
std::string voicePath(const Messages& m, int fkey, const std::string& userDir, const std::string& contestDir);
// Where ALT V records the key's message: where voicePath finds it, else the operator's settings
// directory (the contest directory when there is none); empty when the key plays nothing.
std::string recordingPath(const Messages& m, int fkey, const std::string& userDir, const std::string& contestDir);
// Writes defaultFileText() to userDir (made when missing) unless the file is there already.
FileError ensureUserFile(const std::string& userDir);

// The speed saved last; none when there is no file or it holds no whole number 1-999.
std::optional<int> loadSpeed(const std::string& stateDir);
// Saves wpm, making stateDir when missing. Written and renamed into place without a sync, so
// a speed key never waits for the disk; a crash may lose the last change.
FileError saveSpeed(const std::string& stateDir, int wpm);

// Makes dir and its missing parents, private to the user.
FileError makeDirectories(const std::string& dir);

}  // namespace cwfiles
