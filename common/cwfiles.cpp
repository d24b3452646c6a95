/*
 * Turns the text of a messages file into what the keyer sends or the phone keys play, and keeps
 * the keyer speed on disk. Settings flow one way: load starts from the defaults and lays the
 * operator's file and then the contest's over them through apply, which checks each line before it
 * counts; expand later fills in the macros of one key at the moment it is pressed. The state
 * passed between these steps is a Messages value held by the caller. Index 0 of its arrays is F2,
 * so key numbers are shifted by firstKey before use.
 */
#include "common/cwfiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "common/fsio.h"

namespace cwfiles {
namespace {

// The message in applyFile spells this limit out as 64 KiB, so the two change together.
constexpr size_t maxFileBytes = 64 * 1024;
// A value longer than any call sign with a portable prefix is cut there.
constexpr size_t maxValueLength = 13;
// The signs that checkText lets through besides letters, digits and blanks. Braces are left out
// because they only mark macros, so they can never be sent themselves.
constexpr std::string_view signs = ".,?/=+-()'\":;@!&*<>~";

enum class Macro { myCall, call, province, report, serial, cutSerial };
struct MacroName {
    std::string_view name;
    Macro macro;
};
// Names are compared whole and in capitals, without their braces. SERIAL:CUT is therefore a name
// of its own, not SERIAL with an option. A new macro needs a line here and a case in expand.
constexpr MacroName macroNames[] = {
    {"MYCALL", Macro::myCall},
    {"CALL", Macro::call},
    {"PROV", Macro::province},
    {"RST", Macro::report},
    {"SERIAL", Macro::serial},
    {"SERIAL:CUT", Macro::cutSerial},
};

// One text for each key in key order, found at fkey - firstKey. defaults() reads as many entries
// as Messages::keys has, so widening the key range needs more texts here.
constexpr std::string_view defaultTexts[] = {
    "CQ TEST {MYCALL} {MYCALL} TEST",  // F2
    "{CALL} {RST} {PROV}",             // F3
    "TU {MYCALL}",                     // F4
    "{CALL}",                          // F5
    "{MYCALL}",                        // F6
    "?",                               // F7
};

// The exchange key's default sends the serial number in place of the province for a station
// that sends one; a file that gives the key this same text means the default too.
constexpr int exchangeKey = 3;
// It differs from the default of F3 only in its last macro. With call VE3ABC and serial 001 it
// goes out as VE3ABC 5NN 001.
constexpr std::string_view serialExchangeText = "{CALL} {RST} {SERIAL}";

// Cut numbers: 0 keyed as T and 9 as N, as operators send them in an exchange.
std::string cut(std::string digits) {
    // Each digit is replaced on its own, so the length stays the same: 190 becomes 1NT, and 001
    // becomes TT1.
    for (char& c : digits) c = c == '0' ? 'T' : c == '9' ? 'N' : c;
    return digits;
}

// Only ASCII letters change, whatever the locale. The bytes of an accented letter pass unchanged
// and are later refused by checkText or dropped by value.
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
bool isLetter(char c) { return c >= 'A' && c <= 'Z'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Takes off blanks and tabs but not line ends, which apply and loadSpeed remove themselves. The
// result is a view into s and lives no longer than the text behind it.
std::string_view trim(std::string_view s) {
    size_t b = s.find_first_not_of(" \t");
    if (b == std::string_view::npos) return {};
    size_t e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

// What the operator is shown of a text from the file: printable characters only.
std::string printable(std::string_view s) {
    // Works byte by byte, so a letter stored as two bytes in UTF-8 shows as two question marks.
    // This keeps control characters of a file out of the problem line.
    std::string out;
    for (char c : s) out += static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7f ? c : '?';
    return out;
}

std::string upperCase(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = upper(c);
    return out;
}

std::optional<Macro> macroNamed(std::string_view name) {
    for (const MacroName& m : macroNames)
        if (m.name == name) return m.macro;
    return std::nullopt;
}

// A character of a message as the operator sees it: the character itself when it is printable.
std::string shown(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    // The range starts above the blank, 0x20. Bytes of 0x7f and over get the wording below, since
    // one byte of a longer character would mean nothing on its own.
    if (u >= 0x21 && u < 0x7f) return std::string("'") + c + "'";
    return "a character that is no letter, digit or sign";
}

// Checks a message's text (already in capitals); the problem, or empty.
std::string checkText(std::string_view text) {
    // The length is that of the text as written, macros included: {MYCALL} counts as 8 whatever
    // call replaces it. The expanded message may thus be longer than the limit.
    if (text.size() > maxTextLength) return "the text is longer than " + std::to_string(maxTextLength) + " characters";
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '{') {
            size_t close = text.find('}', i);
            if (close == std::string_view::npos) return "{ without }";
            // The name runs to the nearest closing brace, so "{CALL {RST}" is read as one macro
            // named "CALL {RST" and refused as unknown.
            std::string_view name = text.substr(i + 1, close - i - 1);
            if (!macroNamed(name)) return "unknown macro {" + printable(name.substr(0, 12)) + "}";
            // Continues after the closing brace, so the brace is not taken for a stray one and the
            // name's characters are not checked as text.
            i = close;
        } else if (c == '}') {
            return "} without {";
        } else if (!isLetter(c) && !isDigit(c) && c != ' ' && signs.find(c) == std::string_view::npos) {
            return shown(c) + " cannot be sent";
        }
    }
    return {};
}

// Index into Messages::keys for a key name, or -1; -2 for PROVINCE.
constexpr int provinceKey = -2;
int keyIndex(std::string_view name) {
    if (name == "PROVINCE") return provinceKey;
    // F2 gives 0 and F7 gives 5. The name must be in capitals already, and the test compares a
    // single digit, so it works only while the last key is below 10.
    if (name.size() == 2 && name[0] == 'F' && name[1] >= '0' + firstKey && name[1] <= '0' + lastKey)
        return name[1] - '0' - firstKey;
    return -1;
}

// A value as it may go into a message: capitals and the characters kept, cut to its length.
std::string value(std::string_view raw, bool keep(char)) {
    // Characters that keep refuses are dropped rather than reported, so " ve3abc-" taken with
    // callChar gives VE3ABC. The limit counts kept characters only, and the result is empty when
    // none is left, which expand tests for.
    std::string out;
    for (char c : raw) {
        c = upper(c);
        if (keep(c) && out.size() < maxValueLength) out += c;
    }
    return out;
}
bool callChar(char c) { return isLetter(c) || isDigit(c) || c == '/'; }
bool letterOrDigit(char c) { return isLetter(c) || isDigit(c); }

// Blanks between words become one; none at the ends.
std::string oneBlankBetweenWords(std::string_view s) {
    std::string out;
    bool blank = false;
    for (char c : s) {
        if (c == ' ') {
            // A blank is only remembered here and written when the next word begins. Leading
            // blanks are forgotten because out is still empty, and trailing ones because no word
            // follows.
            blank = !out.empty();
            continue;
        }
        if (blank) out += ' ';
        blank = false;
        out += c;
    }
    return out;
}

// A recording's name as the phone lines may give it: no directory, nothing hidden.
bool plainFileName(std::string_view s) {
    // An empty name is valid: it is how a line makes a key play nothing.
    if (s.empty()) return true;
    // Refusing a leading dot also rules out "." and "..", and the slash is missing from the
    // characters allowed below, so the name stays within the directory it is joined to.
    if (s.size() > 40 || s.front() == '.') return false;
    return std::all_of(s.begin(), s.end(), [](char c) {
        return isLetter(upper(c)) || isDigit(c) || c == '.' || c == '_' || c == '-';
    });
}

// "cwmessages.txt" for the contest directory (the current one), the path under the home
// directory with "~" for the operator's.
std::string shownPath(const std::string& dir) {
    if (dir == "." || dir == "./") return std::string(messagesFileName);
    std::string path = fsio::join(dir, messagesFileName);
    const char* home = std::getenv("HOME");
    if (home != nullptr && *home != '\0') {
        std::string h = home;
        // The slash makes the comparison stop at a whole directory name: with HOME as /home/op, a
        // path under /home/operator is not shortened.
        if (h.back() != '/') h += '/';
        if (path.compare(0, h.size(), h) == 0) return "~/" + path.substr(h.size());
    }
    return path;
}

// Applies one file's messages over m; a problem line when it cannot be used.
std::optional<std::string> applyFile(const std::string& dir, Messages& m) {
    std::string data;
    FileError e = fsio::readWhole(dir, messagesFileName, maxFileBytes, false, data);
    // A missing file is normal and gives no problem line; the messages stay as they were before
    // it.
    if (e == FileError::notFound) return std::nullopt;
    if (e == FileError::overflow) return shownPath(dir) + ": larger than 64 KiB, not read";
    if (e != FileError::none) return shownPath(dir) + ": cannot be read (error " + std::to_string(errorCode(e)) + ")";
    if (auto bad = apply(data, m)) return shownPath(dir) + " line " + std::to_string(bad->line) + ": " + bad->what;
    return std::nullopt;
}

}  // namespace

std::string_view Messages::text(int fkey) const {
    if (fkey < firstKey || fkey > lastKey) return {};
    return keys[static_cast<size_t>(fkey - firstKey)];
}

std::string_view Messages::voiceFile(int fkey) const {
    if (fkey < firstKey || fkey > lastKey) return {};
    return voice[static_cast<size_t>(fkey - firstKey)];
}

Messages defaults() {
    Messages m;
    // The texts are copied into the strings of m, so a file can replace one without touching the
    // table. The loop after it names the recordings f2.wav to f7.wav.
    for (size_t i = 0; i < m.keys.size(); ++i) m.keys[i] = std::string(defaultTexts[i]);
    for (size_t i = 0; i < m.voice.size(); ++i) m.voice[i] = "f" + std::to_string(firstKey + static_cast<int>(i)) + ".wav";
    return m;
}

std::string voicePath(const Messages& m, int fkey, const std::string& userDir, const std::string& contestDir) {
    std::string_view name = m.voiceFile(fkey);
    if (name.empty()) return {};
    // The contest's directory is tried first, the same precedence that load gives its messages by
    // applying them last. An empty directory name is skipped.
    for (const std::string* dir : {&contestDir, &userDir})
        if (!dir->empty() && fsio::exists(*dir, name)) return fsio::join(*dir, name);
    return {};
}

std::string recordingPath(const Messages& m, int fkey, const std::string& userDir, const std::string& contestDir) {
    std::string_view name = m.voiceFile(fkey);
    if (name.empty()) return {};
    // An existing recording is reused as the target, so a new take replaces the one the key plays
    // now instead of lying unheard behind it.
    if (std::string found = voicePath(m, fkey, userDir, contestDir); !found.empty()) return found;
    // The directory is made here, as a recording may be the first thing put in it. If that fails,
    // the contest's directory takes the recording.
    if (!userDir.empty() && makeDirectories(userDir) == FileError::none) return fsio::join(userDir, name);
    return fsio::join(contestDir, name);
}

std::string defaultFileText() {
    std::string s =
        "# The CW messages of kestrel: F2 to F7 send them in a CW log.\n"
        "# One setting a line, KEY = TEXT; KEY is F2 ... F7, or PROVINCE.\n"
        "# Macros: {MYCALL} the operator's call, {CALL} the call in the entry line,\n"
        "#         {PROV} our province, {RST} the report we send (599 goes out as 5NN),\n"
        "#         {SERIAL} the serial number sent (001), {SERIAL:CUT} the same in cut numbers (TT1).\n"
        "# A station outside Canada, or VE0, sends a serial number: F3 as given here then sends\n"
        "# {SERIAL} in place of {PROV}.\n"
        "# PROVINCE = ON sets what {PROV} sends; without it, the province of the operator's call.\n"
        "# A cwmessages.txt in the contest's directory overrides the keys it sets.\n";
    Messages m = defaults();
    // The key lines come from defaults(), so applying the file unedited changes nothing. F3 then
    // still equals its default text, which expand needs to swap in the serial number.
    for (int k = firstKey; k <= lastKey; ++k) s += "F" + std::to_string(k) + " = " + std::string(m.text(k)) + "\n";
    s += "# In a phone log F2 to F7 play recordings (ALT V then the key records one): f2.wav ...\n"
         "# f7.wav in the contest's directory or this one, unless lines after [phone] name others:\n"
         "# [phone]\n"
         "# F2 = cq.wav\n";
    return s;
}

std::optional<BadLine> apply(std::string_view data, Messages& m) {
    // All changes go to a copy that replaces m only after the last line has passed, so an error
    // halfway leaves none of the file's settings behind.
    Messages out = m;
    // These flags live for one call: a key given twice in one file is an error, while a second
    // file may set it again. They are not reset at a section line, so returning to [cw] does not
    // permit a repeat.
    std::array<bool, std::tuple_size_v<decltype(Messages::keys)>> seen{};
    std::array<bool, std::tuple_size_v<decltype(Messages::voice)>> voiceSeen{};
    bool provinceSeen = false;
    bool phone = false;
    int lineNo = 0;
    if (data.starts_with("\xEF\xBB\xBF")) data.remove_prefix(3);  // an editor's byte-order mark
    while (!data.empty()) {
        size_t nl = data.find('\n');
        std::string_view raw = data.substr(0, nl);
        // The last line may lack its line end; data then becomes empty and the loop stops after
        // it.
        data = nl == std::string_view::npos ? std::string_view() : data.substr(nl + 1);
        ++lineNo;
        // Files with CR LF line ends would otherwise keep the CR at the end of each text, where
        // checkText would refuse it.
        if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
        std::string_view line = trim(raw);
        if (line.empty() || line.front() == '#') continue;
        if (line.front() == '[') {
            std::string section = upperCase(line);
            if (section != "[PHONE]" && section != "[CW]") return BadLine{lineNo, "unknown section (write [phone] or [cw])"};
            phone = section == "[PHONE]";
            continue;
        }
        // The first equals sign divides the line, so the text may hold more of them: "F7 = = ?"
        // sets F7 to "= ?".
        size_t eq = line.find('=');
        if (eq == std::string_view::npos) return BadLine{lineNo, "no \"=\": write KEY = TEXT"};
        std::string name = upperCase(trim(line.substr(0, eq)));
        std::string text = upperCase(trim(line.substr(eq + 1)));
        // A tab inside the text counts as a blank; checkText would refuse it as a tab.
        for (char& c : text)
            if (c == '\t') c = ' ';
        int k = keyIndex(name);
        if (k == -1) {
            std::string what = name.empty() ? "no key before \"=\"" : "unknown key " + printable(name.substr(0, 12));
            return BadLine{lineNo, what + " (F2 to F7 or PROVINCE)"};
        }
        if (phone) {
            if (k == provinceKey) return BadLine{lineNo, "PROVINCE belongs before [phone]"};
            // Taken from the line again, not from text, because the capitals there would name
            // another file where case matters.
            std::string file(trim(line.substr(eq + 1)));
            if (voiceSeen[static_cast<size_t>(k)]) return BadLine{lineNo, name + " given twice in [phone]"};
            voiceSeen[static_cast<size_t>(k)] = true;
            if (!plainFileName(file)) return BadLine{lineNo, "not a plain file name (letters, digits, . _ -)"};
            out.voice[static_cast<size_t>(k)] = file;
            continue;
        }
        if (k == provinceKey) {
            if (provinceSeen) return BadLine{lineNo, "PROVINCE given twice"};
            provinceSeen = true;
            // An empty value passes both tests and clears the province, so a contest's file can
            // undo the operator's PROVINCE line and let expand use the one in the Context.
            if (text.size() > 8 || !std::all_of(text.begin(), text.end(), isLetter))
                return BadLine{lineNo, "PROVINCE takes up to 8 letters"};
            out.province = text;
            continue;
        }
        // From here on k is 0 to 5: -1 has returned above and PROVINCE has been dealt with, so the
        // index is in range.
        if (seen[static_cast<size_t>(k)]) return BadLine{lineNo, name + " given twice"};
        seen[static_cast<size_t>(k)] = true;
        if (std::string problem = checkText(text); !problem.empty()) return BadLine{lineNo, problem};
        out.keys[static_cast<size_t>(k)] = text;
    }
    m = std::move(out);
    return std::nullopt;
}

Expanded expand(const Messages& m, int fkey, const Context& c) {
    std::string_view text = m.text(fkey);
    // The text must match exactly. An F3 edited in any way, even by a second blank between two
    // macros, is sent as written, and its {PROV} then needs a province.
    if (fkey == exchangeKey && !c.serial.empty() && text == defaultTexts[exchangeKey - firstKey]) text = serialExchangeText;
    std::string province = value(m.province.empty() ? c.province : m.province, isLetter);
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '{') {
            out += text[i];
            continue;
        }
        size_t close = text.find('}', i);
        // apply accepts no such text, but the fields of Messages are open to any code that fills
        // them. An unclosed brace ends the message here, and an unknown macro below adds nothing.
        if (close == std::string_view::npos) break;
        std::optional<Macro> macro = macroNamed(text.substr(i + 1, close - i - 1));
        i = close;
        if (!macro) continue;
        switch (*macro) {
            case Macro::myCall: {
                std::string v = value(c.myCall, callChar);
                // A missing value gives up the whole message, so that no half of an exchange goes
                // on the air; the empty text tells the caller to send nothing.
                if (v.empty()) return {{}, "no operator call signed in"};
                out += v;
                break;
            }
            case Macro::call:
                // An empty call is no problem: with province ON, the default F3 then gives " 5NN
                // ON", and the blank in front is removed at the end.
                out += value(c.call, callChar);
                break;
            case Macro::province:
                if (province.empty()) return {{}, "no province: set PROVINCE in cwmessages.txt"};
                out += province;
                break;
            case Macro::report: {
                // Only the 9 is changed in a report, so 579 goes out as 57N and a 0 stays a digit,
                // unlike in cut().
                std::string v = value(c.report.empty() ? std::string_view("599") : c.report, letterOrDigit);
                for (char& ch : v)
                    if (ch == '9') ch = 'N';
                out += v;
                break;
            }
            case Macro::serial:
            case Macro::cutSerial: {
                // Non-digits are dropped before the test, so a serial without a single digit
                // counts as missing. Leading zeros are kept, since it is never turned into a
                // number.
                std::string v = value(c.serial, isDigit);
                if (v.empty()) return {{}, "no serial number: this station sends its province"};
                out += *macro == Macro::cutSerial ? cut(v) : v;
                break;
            }
        }
    }
    return {oneBlankBetweenWords(out), {}};
}

Loaded load(const std::string& userDir, const std::string& contestDir) {
    Loaded l;
    l.messages = defaults();
    for (const std::string* dir : {&userDir, &contestDir}) {
        if (dir->empty()) continue;
        // A problem in one file does not stop the other: with a bad contest file, the operator's
        // messages stay in force and the problem is listed beside them.
        if (auto problem = applyFile(*dir, l.messages)) l.problems.push_back(*problem);
    }
    return l;
}

FileError ensureUserFile(const std::string& userDir) {
    if (userDir.empty()) return FileError::notFound;
    if (FileError e = makeDirectories(userDir); e != FileError::none) return e;
    // An existing file is left alone whatever it holds, so the operator's edits survive each
    // start.
    if (fsio::exists(userDir, messagesFileName)) return FileError::none;
    return fsio::replace(userDir, messagesFileName, defaultFileText());
}

std::optional<int> loadSpeed(const std::string& stateDir) {
    if (stateDir.empty()) return std::nullopt;
    std::string data;
    if (fsio::readWhole(stateDir, speedFileName, 64, false, data) != FileError::none) return std::nullopt;
    // trim leaves line ends in place, so the loop below takes them off one at a time, along with
    // blanks before them: "28 \r\n" becomes "28".
    std::string_view t = trim(data);
    while (!t.empty() && (t.back() == '\n' || t.back() == '\r')) t = trim(t.substr(0, t.size() - 1));
    // At most three digits also keeps std::stoi within range, so it cannot throw. A sign or any
    // text after the number means no speed; 0 is refused below.
    if (t.empty() || t.size() > 3 || !std::all_of(t.begin(), t.end(), isDigit)) return std::nullopt;
    int wpm = std::stoi(std::string(t));
    if (wpm < 1) return std::nullopt;
    return wpm;
}

FileError saveSpeed(const std::string& stateDir, int wpm) {
    if (stateDir.empty()) return FileError::notFound;
    if (FileError e = makeDirectories(stateDir); e != FileError::none) return e;
    std::string path = fsio::join(stateDir, speedFileName);
    // The temporary file lies in the same directory because rename cannot cross file systems, and
    // the process number keeps two running programs from writing the same one.
    std::string temp = fsio::join(stateDir, std::string(fsio::tempPrefix) + std::to_string(getpid()) + "-speed");
    std::string line = std::to_string(wpm) + "\n";
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0644);
    if (fd < 0) return fsio::errorOf(errno);
    ssize_t n = ::write(fd, line.data(), line.size());
    // A short write sets no errno, so it is reported as a full disk. The first error is kept:
    // close may add one only when writing went well.
    int err = n == static_cast<ssize_t>(line.size()) ? 0 : n < 0 ? errno : ENOSPC;
    if (::close(fd) != 0 && err == 0) err = errno;
    // The rename comes last and only after a complete write, so a failure before it leaves the old
    // speed file untouched.
    if (err == 0 && ::rename(temp.c_str(), path.c_str()) != 0) err = errno;
    if (err != 0) {
        ::unlink(temp.c_str());
        return fsio::errorOf(err);
    }
    return FileError::none;
}

FileError makeDirectories(const std::string& dir) {
    if (dir.empty()) return FileError::notFound;
    // The search starts at 1 to pass over the slash of an absolute path. For /a/b it makes /a,
    // then finds no further slash and makes the whole path before leaving the loop.
    for (size_t at = dir.find('/', 1);; at = dir.find('/', at + 1)) {
        std::string part = dir.substr(0, at);
        if (!part.empty() && ::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return fsio::errorOf(errno);
        if (at == std::string::npos) break;
    }
    struct stat st;
    // mkdir reports EEXIST for a plain file of that name too, so the final check makes sure that
    // dir really is a directory.
    if (::stat(dir.c_str(), &st) != 0) return fsio::errorOf(errno);
    return S_ISDIR(st.st_mode) ? FileError::none : FileError::accessDenied;
}

}  // namespace cwfiles
