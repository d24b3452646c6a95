/*
 * Gathers the settings into one map keyed by "section.key", in which a later source replaces an
 * earlier one. load passes the user's file and then the contest's through readText and sets the
 * environment's values last, so precedence is simply the order of those steps. The known table
 * decides which keys a file may give, which variables are asked for and what describe prints. A
 * line that cannot be used becomes a problem text and the reading goes on. Secrets stay out of the
 * map: readSecret opens the file a value names when it is asked to.
 */
#include "platform/settings.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "common/fsio.h"
#include "platform/userdirs.h"

namespace conf {

// The order of the rows is the order of describe's output. An empty second field means load asks
// for no variable. The third field is only text for describe to print: get answers an unset Value
// for a missing setting, not this fallback. A row whose value names a secret's file ends in true.
const std::vector<Known> known = {
    {"radio.rig", "KESTREL_RIG", "the radio of Presband.dat (none when it names none)",
     "the radio, through hamlib: rigctld[:HOST:PORT], MODEL:DEVICE[:BAUD] or none"},
    {"radio.device", "KESTREL_RIG_DEVICE", "COM n of Presband.dat is /dev/ttyS(n-1)",
     "the serial device of the radio Presband.dat names"},
    {"radio.follow", "KESTREL_RIG_FOLLOW", "on", "whether the log follows the radio's band and mode: on or off"},
    {"keyer.cw", "KESTREL_CW", "off", "the CW keyer for F2-F7: cwdaemon[:HOST[:PORT]], winkeyer:DEVICE, rig or off"},
    {"voice.output", "KESTREL_VOICE", "default", "the ALSA device the recorded phone messages play on, or wav:FILE"},
    {"voice.input", "KESTREL_VOICE_INPUT", "default", "the ALSA device ALT V records the messages from, or wav:FILE"},
    {"voice.ptt", "KESTREL_VOICE_PTT", "radio, which keys nothing without a radio",
     "how a voice message keys the transmitter: radio, cwdaemon or none (VOX)"},
    {"voice.cq_repeat", "KESTREL_CQ_REPEAT", "off", "seconds from the end of a phone CQ to the next (auto-CQ)"},
    {"sound.tones", "KESTREL_SOUND", "audio when a sound card opens, else bell",
     "where the tones go: audio[:DEVICE], wav:FILE, bell or off"},
    {"printer.output", "KESTREL_PRINTER", "kestrel-print.txt in the contest directory",
     "the file or printer device that printed lines are appended to"},
    {"feed.udp", "KESTREL_UDP_FEED", "none",
     "the UDP contact feed's destinations: HOST:PORT[,HOST:PORT...] (the feed's usual port is 12060)"},
    {"feed.app", "", "Kestrel", "the feed's app name"},
    {"feed.station", "", "the computer's host name", "the feed's StationName"},
    {"scoreboard.url", "KESTREL_SCOREBOARD", "none", "the live scoreboard's http:// or https:// address to post to"},
    {"scoreboard.user", "", "none", "the scoreboard's user name"},
    {"scoreboard.password_file", "", "none", "a file holding the scoreboard's password (mode 0600)", true},
    {"exchange.sent", "KESTREL_EXCHANGE", "auto",
     "what the station sends after the report: serial, province, or auto (by the station's own call)"},
    {"station.broker", "KESTREL_STATION", "none: this position logs alone",
     "the station's MQTT broker: mqtt[s]://[USER@]HOST[:PORT][/STATION] or none"},
    {"station.station", "", "the STATION of the broker's address", "the station's name in the topics: letters, digits, -"},
    {"station.position", "KESTREL_POSITION", "none (a broker needs one)", "this position's name: run, mult, pos3"},
    {"station.user", "", "the USER of the broker's address, else none", "the user the broker knows this position by"},
    {"station.password_file", "", "none", "the file that holds the broker's password (mode 0600)", true},
    {"station.ca_file", "", "the system's authorities (mqtts)", "the authority that signed the broker's certificate; TLS on"},
    {"station.contest", "", "canada-day-YYYY or winter-YYYY by the date", "the contest's name in the topics"},
    {"entry.flow", "KESTREL_ENTRY_FLOW", "quick",
     "the keys per contact: quick (the call, Enter, Enter) or classic (two Enters per report)"},
    {"entry.enter_sends", "KESTREL_ENTER_SENDS", "on",
     "whether Enter sends the keyer's F-key messages (Run: F2 F3 F4, S&P: F6 F3): on or off"},
};

namespace {

// What a settings file may show of a text on the operator's screen: printable ASCII, cut short.
std::string shown(std::string_view s, size_t most = 24) {
    std::string out;
    for (char c : s.substr(0, most)) out += (c >= 0x20 && c < 0x7f) ? c : '?';
    if (s.size() > most) out += "...";
    return out;
}

// The result points into the caller's text and is valid only as long as that is. A carriage return
// is dropped at the end only, which makes files with CRLF line ends read like the others.
std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// Changes A to Z only, whatever the locale; other bytes stay as they are.
std::string lowered(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// A section is known when a known name starts with it and a dot follows: "radio" fits "radio.rig",
// but "rad" does not, as an "i" comes next. An empty section fits nothing.
bool knownSection(std::string_view section) {
    return std::any_of(known.begin(), known.end(), [&](const Known& k) {
        return k.name.size() > section.size() && k.name.substr(0, section.size()) == section &&
               k.name[section.size()] == '.';
    });
}

bool hasControlByte(std::string_view s) {
    // Without the cast, a signed char would make the bytes of UTF-8 letters negative and so count
    // them as control bytes. A tab counts as one.
    return std::any_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
}

// A plain file of at most maxBytes, read whole; a FIFO or a device never holds the program up.
bool readSmallFile(const std::string& path, size_t maxBytes, std::string& out, std::string& why, bool& missing,
                   fsio::FollowedRead* info = nullptr) {
    fsio::FollowedRead f = fsio::readFollowing(path, maxBytes);
    using Refusal = fsio::FollowedRead::Refusal;
    // Kept apart from the other refusals so that load can pass over an absent file in silence.
    missing = f.refusal == Refusal::missing;
    switch (f.refusal) {
        case Refusal::none: break;
        case Refusal::missing: why = std::strerror(ENOENT); break;
        case Refusal::denied: why = "permission denied"; break;
        case Refusal::directory: why = "a directory, not a file"; break;
        case Refusal::fifo:
        case Refusal::notPlain: why = "not a plain file"; break;
        case Refusal::tooLarge: why = "larger than " + std::to_string(maxBytes / 1024) + " KiB"; break;
        case Refusal::failed: why = f.error; break;
    }
    out = std::move(f.text);
    // The text has already been moved out, so info serves for the file's other facts, such as its
    // mode and owner.
    if (info != nullptr) *info = std::move(f);
    // Success is judged by why alone, and why is written only on a refusal. The caller must hand
    // it in empty, or a good read would count as failed.
    return why.empty();
}

std::string joinPath(const std::string& dir, std::string_view name) {
    // Without a directory the bare name is returned, which is relative to the current directory.
    if (dir.empty()) return std::string(name);
    return dir.back() == '/' ? dir + std::string(name) : dir + "/" + std::string(name);
}

// The user's path as the operator knows it: "~/..." under the home directory.
std::string shownPath(const std::string& path, const std::string& home) {
    // The slash test keeps a longer sibling name out: with home "/home/op", "/home/op/x" becomes
    // "~/x", while "/home/operator/x" stays whole.
    if (!home.empty() && home != "/" && path.size() > home.size() && path.compare(0, home.size(), home) == 0 &&
        path[home.size()] == '/')
        return "~" + path.substr(home.size());
    return path;
}

const Value& unsetValue() {
    // One lasting object, so that get can return a reference even for a setting that has no value.
    // Its name is empty, and its label is "default".
    static const Value v;
    return v;
}

}  // namespace

const Known* find(std::string_view name) {
    for (const Known& k : known)
        if (k.name == name) return &k;
    return nullptr;
}

// Meant for a value that is set, since an unset one has neither file nor line to tell. The file
// form drops the section, so "keyer.cw" is told as "bad cw"; the environment form names the
// variable instead.
std::string Value::badNotice(std::string_view outcome) const {
    const size_t dot = name.find('.');
    const std::string key = dot == std::string::npos ? name : name.substr(dot + 1);
    if (source == Source::environment) return label() + " not understood: " + std::string(outcome);
    return file + " line " + std::to_string(line) + ": bad " + key + ": " + std::string(outcome);
}

std::string Value::label() const {
    switch (source) {
        case Source::unset:
            return "default";
        case Source::environment: {
            const Known* k = conf::find(name);
            // A setting without a variable can still have this source, through Settings::set; its
            // own name then stands in.
            return k != nullptr && !k->environment.empty() ? std::string(k->environment) : name;
        }
        case Source::userFile:
        case Source::contestFile: {
            const size_t dot = name.find('.');
            return file + " line " + std::to_string(line) + ": " + (dot == std::string::npos ? name : name.substr(dot + 1));
        }
    }
    return name;
}

Value environmentValue(std::string_view name, std::string text) {
    Value v;
    v.name = std::string(name);
    v.text = std::move(text);
    v.source = Source::environment;
    return v;
}

Environment processEnvironment() {
    return [](const char* var) -> const char* { return std::getenv(var); };
}

const Value& Settings::get(std::string_view name) const {
    // The map's std::less<> lets a string_view be looked up without building a string. A name that
    // is not known gives the unset value too, with no error.
    auto it = values_.find(name);
    return it == values_.end() ? unsetValue() : it->second;
}

// Replaces the whole value, file and line included. The name is not checked against known: a
// misspelt one is stored, but describe does not list it.
void Settings::set(std::string_view name, std::string text, Source source) {
    Value v = environmentValue(name, std::move(text));
    v.source = source;
    values_[v.name] = std::move(v);
}

void Settings::readText(std::string_view text, Source source, const std::string& shownFile, const std::string& home) {
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);  // an editor's byte-order mark
    std::string section;
    // True before the first heading, so lines at the top of the file are read as well; there a key
    // has to be written in full, as "radio.rig".
    bool sectionKnown = true;
    int lineNo = 0;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view raw = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // Counted before blank lines and comments are skipped, so that the numbers told match
        // those in an editor.
        ++lineNo;
        std::string_view line = trimmed(raw);
        if (line.empty() || line.front() == '#') continue;
        const std::string where = shownFile + " line " + std::to_string(lineNo) + ": ";
        if (line.front() == '[') {
            // A lone "[" is caught here as well, so the substr below has two brackets to take off.
            // Text after the "]", even a comment, makes the heading unusable.
            if (line.back() != ']') {
                noteProblem(where + "no ] after the section");
                // The keys below a broken heading are skipped, since they would otherwise land in
                // the section before it.
                sectionKnown = false;
                continue;
            }
            section = lowered(trimmed(line.substr(1, line.size() - 2)));
            sectionKnown = knownSection(section);
            if (!sectionKnown) noteProblem(where + "unknown section [" + shown(section, 12) + "]");
            continue;
        }
        // Only the first "=" splits the line; later ones belong to the value. This test comes
        // before the section's, so a line without "=" is told even under an unknown heading.
        const size_t eq = line.find('=');
        if (eq == std::string_view::npos) {
            noteProblem(where + "no = in the line");
            continue;
        }
        if (!sectionKnown) continue;  // told once, at its heading
        const std::string key = lowered(trimmed(line.substr(0, eq)));
        std::string_view value = trimmed(line.substr(eq + 1));
        // " # ..." after a value is a comment; a "#" inside a value is kept.
        for (size_t i = 0; i + 1 < value.size(); ++i) {
            if ((value[i] == ' ' || value[i] == '\t') && value[i + 1] == '#') {
                value = trimmed(value.substr(0, i));
                break;
            }
        }
        // Done after the comment is cut, so that a quoted value followed by a comment ends in its
        // quote again. One pair is taken off, and blanks inside it stay. The size test keeps a
        // single quote mark from counting as both ends.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        // Under [radio], "rig" becomes "radio.rig"; a key that has a dot is taken as a full name
        // under any known heading.
        const std::string name = section.empty() || key.find('.') != std::string::npos ? key : section + "." + key;
        // Tested before the lookup, which would only call the key unknown. The notice leaves the
        // value out, so a password written here does not reach the screen; "password_file" does
        // not match and goes on.
        if (key == "password" || key.ends_with(".password")) {
            noteProblem(where + "password: name a file");
            continue;
        }
        if (find(name) == nullptr) {
            noteProblem(where + "unknown key " + shown(key, 12));
            continue;
        }
        if (hasControlByte(value)) {
            noteProblem(where + "a control character");
            continue;
        }
        Value v;
        v.name = name;
        // "~/" is the home directory here, as the shell makes it for the environment.
        v.text = value.starts_with("~/") && !home.empty() ? joinPath(home, value.substr(2)) : std::string(value);
        v.source = source;
        v.file = shownFile;
        v.line = lineNo;
        // The last line to give a name wins, within a file and from one file to the next. An empty
        // value is stored too, and so hides what an earlier file gave.
        values_[name] = std::move(v);
    }
}

Settings load(const Places& places, const Environment& env) {
    Settings s;
    auto readOne = [&](const std::string& dir, Source source) {
        if (dir.empty()) return;
        const std::string path = joinPath(dir, fileName);
        const std::string shownFile = source == Source::contestFile ? std::string(fileName) : "your " + std::string(fileName);
        std::string text, why;
        bool missing = false;
        if (!readSmallFile(path, maxFileBytes, text, why, missing)) {
            // Only a file that exists and cannot be read is a problem; the other source is still
            // used.
            if (!missing) s.noteProblem(shownFile + " not read: " + why);
            return;
        }
        s.noteFileRead(source == Source::contestFile ? shownFile + " (in the contest directory)"
                                                     : shownFile + " (" + shownPath(path, places.home) + ")");
        s.readText(text, source, shownFile, places.home);
    };
    readOne(places.userDir, Source::userFile);
    // The same file twice (the contest kept in the settings directory) is read once.
    if (places.contestDir != places.userDir) readOne(places.contestDir, Source::contestFile);
    for (const Known& k : known) {
        // An empty std::function would throw when called, so an env without a target means no
        // variables at all.
        if (k.environment.empty() || !env) continue;
        const std::string var(k.environment);
        const char* value = env(var.c_str());
        // A variable set to nothing counts as not set and leaves the files' value in force, unlike
        // an empty value in a file. The text is copied at once, so the pointer env gave is not
        // kept.
        if (value != nullptr && *value != '\0') s.set(k.name, value, Source::environment);
    }
    return s;
}

Places defaultPlaces() {
    Places p;
    p.userDir = userdirs::configDir();
    p.contestDir = ".";
    // A HOME that is not an absolute path is ignored. home then stays empty, "~/" in a value is
    // kept as written and paths are shown in full.
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
        p.home = home;
        while (p.home.size() > 1 && p.home.back() == '/') p.home.pop_back();
    }
    return p;
}

std::string readSecret(const Value& v, std::string& problem) {
    problem.clear();
    // The second test is for a file line with nothing after its "=", which counts as set.
    if (!v || v.text.empty()) {
        problem = v.label() + ": no file named";
        return {};
    }
    std::string text, why;
    bool missing = false;
    fsio::FollowedRead st;
    if (!readSmallFile(v.text, 4096, text, why, missing, &st)) {
        problem = v.label() + ": " + shown(v.text, 48) + ": " + (missing ? "no such file" : why);
        return {};
    }
    // Mode and owner come from the read that gave the text, not from a second look at the path.
    // The mask covers the group's and the others' bits: 0600 leaves 0 and passes, 0640 leaves 040
    // and is refused. Another user's file is refused whatever its mode.
    if ((st.mode & 077) != 0 || st.owner != ::geteuid()) {
        problem = v.label() + ": " + shown(v.text, 48) + " must be yours and readable by you alone (chmod 600)";
        return {};
    }
    // Cutting at either character handles CRLF too. A file that is empty or starts with a line end
    // gives an empty secret and no problem, so callers must look at problem to tell a failure.
    const size_t end = text.find_first_of("\r\n");
    return end == std::string::npos ? text : text.substr(0, end);
}

std::string describe(const Settings& s, const std::map<std::string, std::string>& derived) {
    std::string out = "Settings in force (the environment, then kestrel.conf in the contest directory, then the\n"
                      "user's, then the defaults):\n";
    for (const Known& k : known) {
        const Value& v = s.get(k.name);
        std::string left = "  " + std::string(k.name) + " = ";
        std::string from;
        // derived is keyed by the setting's full name and is consulted only when neither a file
        // nor the environment gave a value; its entries are credited to Presband.dat.
        auto d = derived.find(std::string(k.name));
        if (v) {
            left += shown(v.text, 60);
            from = v.fromEnvironment() ? v.label() : v.file + " line " + std::to_string(v.line);
            if (k.namesSecretFile) from += ", the file holding the secret";
        } else if (d != derived.end()) {
            left += d->second;
            from = "Presband.dat";
        } else {
            left += "(" + std::string(k.fallback) + ")";
            from = "default";
        }
        // Short entries are padded so that the sources line up: "  radio.follow = (on)" has 21
        // characters and gets 27 blanks. A longer entry is left whole and pushes its source to the
        // right.
        if (left.size() < 48) left.resize(48, ' ');
        out += left + "  " + from + "\n";
    }
    out += "Files read: ";
    if (s.filesRead().empty()) out += "none";
    for (size_t i = 0; i < s.filesRead().size(); ++i) out += (i ? ", " : "") + s.filesRead()[i];
    out += "\n";
    for (const std::string& p : s.problems()) out += "Not used: " + p + "\n";
    return out;
}

}  // namespace conf
