// The programs' settings: one file, "kestrel.conf", of "key = value" lines under [section]
// headings, read from the user's settings directory and then the contest directory, each value
// overridden by the environment variable named for it. A setting the files do not give keeps
// its default (the radio's falls back on Presband.dat, which the logger reads itself).
//
//   # the station's radio and keyer
//   [radio]
//   rig = rigctld
//   [keyer]
//   cw = cwdaemon:localhost:6789
//
// A line that cannot be used (no "=", an unknown key, a password written in the clear) is
// named with its file and line and left out; the rest of the file is used. Secrets are never
// values: a setting that needs one names a file of its own (readSecret).
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace conf {

inline constexpr std::string_view fileName = "kestrel.conf";
// A settings file longer than this is not read.
inline constexpr size_t maxFileBytes = 64 * 1024;

// Every setting the programs know, in the order --settings and the manual page list them.
struct Known {
    std::string_view name;         // "section.key", as kestrel.conf spells it under [section]
    std::string_view environment;  // the variable that overrides it; empty for none
    std::string_view fallback;     // the default, in words
    std::string_view summary;      // what it sets, one line
    bool namesSecretFile = false;  // the value names a file that holds a secret (mode 0600)
};
extern const std::vector<Known> known;
// The setting called name; null when there is none.
const Known* find(std::string_view name);

enum class Source { unset, userFile, contestFile, environment };

// A setting's value and where it came from.
struct Value {
    std::string text;
    Source source = Source::unset;
    std::string file;  // the settings file as the operator is told of it: "kestrel.conf", "your kestrel.conf"
    int line = 0;
    std::string name;  // "radio.rig"

    explicit operator bool() const { return source != Source::unset; }
    const std::string& operator*() const { return text; }
    const std::string* operator->() const { return &text; }
    bool fromEnvironment() const { return source == Source::environment; }
    // What names the value for the operator: "KESTREL_RIG", "kestrel.conf line 3: rig";
    // "default" when unset.
    std::string label() const;
    // The short notice for row 10 when the value cannot be used, with what follows for the
    // device: "your kestrel.conf line 4: bad cw: no keyer".
    std::string badNotice(std::string_view outcome) const;
};

// The value a setting's environment variable gives it.
Value environmentValue(std::string_view name, std::string text);

// The environment as the settings read it: the value of a variable, or null.
using Environment = std::function<const char*(const char*)>;
Environment processEnvironment();

// Where the settings files are: the user's directory ($XDG_CONFIG_HOME/kestrel) and the
// contest directory; either may be empty for none. home shortens the user's path for display.
struct Places {
    std::string userDir;
    std::string contestDir;
    std::string home;
};

class Settings {
public:
    // The value of a known setting; unset when no file or variable gives it.
    const Value& get(std::string_view name) const;
    // Sets a value as the environment would (for tests and for programs that choose a
    // setting themselves).
    void set(std::string_view name, std::string text, Source source = Source::environment);
    // The lines that could not be used, one short text each for row 10 ("kestrel.conf line 4:
    // unknown key rgi"), in the order they were read.
    const std::vector<std::string>& problems() const { return problems_; }
    // The settings files read, each with where it is.
    const std::vector<std::string>& filesRead() const { return filesRead_; }

    // Reads one settings file's text over what is already set; "~/" at the start of a value is
    // home.
    void readText(std::string_view text, Source source, const std::string& shownFile, const std::string& home = {});
    void noteProblem(std::string text) { problems_.push_back(std::move(text)); }
    void noteFileRead(std::string shown) { filesRead_.push_back(std::move(shown)); }

private:
    std::map<std::string, Value, std::less<>> values_;
    std::vector<std::string> problems_;
    std::vector<std::string> filesRead_;
};

// The user's kestrel.conf, then the contest directory's, then the environment. A file that is
// missing is no problem; one that cannot be read (a directory, too large, unreadable) is named.
Settings load(const Places& places, const Environment& env = processEnvironment());

// The places of the real programs: the user's settings directory and the current directory.
Places defaultPlaces();

// The secret in the file a setting names (its first line, without the line end). The file must
// be a plain file readable by its owner only (mode 0600 or stricter), else problem says why and
// the result is empty. A relative name is taken in the contest directory.
std::string readSecret(const Value& v, std::string& problem);

// The settings in force, one line each with where it came from, then the lines not used; for
// `--settings`. Secrets never appear: a setting that names a secret's file shows the file.
std::string describe(const Settings& s, const std::map<std::string, std::string>& derived = {});

}  // namespace conf
