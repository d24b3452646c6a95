/*
 * Keeps the entry answers between runs as key=value lines, driven by one table that ties a key to
 * its EntryInfo field and says which file and contest it belongs to. Reading goes in layers: the
 * user's file fills the entry, that state is noted as the starting values, then the contest
 * directory's file goes over it. During the run ContestAnswers holds the fields of the contest not
 * in entry, and enterContest() swaps them. Saving writes from the same table; recallAnswers() has
 * to run before enterContest() and saveAnswers(), which rely on the starting values it notes.
 */
#include "prep/remembered.h"

#include "common/cwfiles.h"
#include "common/logfiles.h"
#include "prep/display.h"

namespace prep {

namespace {

struct KeptAnswer {
    std::string_view key;
    std::string EntryInfo::*field;
    bool station;     // one of the station's own answers, kept for the user too
    bool perContest;  // kept for each contest apart
};

// The order here is the order of the lines written. No row is both station and perContest, and
// "contest" is neither: it goes to the contest directory's file alone, as a plain line that says
// whose answers the other plain lines are.
constexpr KeptAnswer keptAnswers[] = {
    {"contest", &EntryInfo::contest, false, false},
    {"year", &EntryInfo::year, false, true},
    {"day", &EntryInfo::day, false, true},
    {"club", &EntryInfo::clubName, true, false},
    {"operator-class", &EntryInfo::operatorClass, false, true},
    {"band-class", &EntryInfo::bandClass, false, true},
    {"transmitter-class", &EntryInfo::transmitterClass, false, true},
    {"power", &EntryInfo::powerAnswer, false, true},
    {"single-band", &EntryInfo::singleBand, false, true},
    {"call", &EntryInfo::chiefCall, true, false},
    {"name", &EntryInfo::chiefName, true, false},
    {"street", &EntryInfo::street, true, false},
    {"city", &EntryInfo::city, true, false},
    {"province", &EntryInfo::province, true, false},
    {"postal-code", &EntryInfo::postalCode, true, false},
};

// The other operators go by number: other-operator-1 ... other-operator-15. They belong to the
// contest too.
constexpr std::string_view otherOperatorKey = "other-operator-";

// The answers of the contest not being entered stand under its name: "winter.day=14".
constexpr std::string_view canadaDayPrefix = "canada-day.";
constexpr std::string_view winterPrefix = "winter.";
std::string_view prefixOf(Contest c) { return c == Contest::winter ? winterPrefix : canadaDayPrefix; }
Contest theOther(Contest c) { return c == Contest::winter ? Contest::canadaDay : Contest::winter; }

// A remembered file is a few hundred bytes; anything far larger is no file of ours.
constexpr size_t maxRememberedBytes = 64 * 1024;

// The leading # makes forEachLine() pass the heading over when the file is read back.
constexpr std::string_view heading = "# tallyup's entry answers, offered as the starting texts of its next run\n";

// The menu's stand-ins for what was never typed are no answers.
bool isPlaceholder(std::string_view value) {
    for (std::string_view p : {namePlaceholder, streetPlaceholder, cityPlaceholder, postalCodePlaceholder})
        if (value == p) return true;
    return false;
}

bool printableLine(std::string_view s) {
    for (char c : s)
        if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126) return false;
    return true;
}

// Takes a key without its contest prefix and gives a pointer into e, null for an unknown key.
// Operator numbers count from 1 and must match as text: other-operator-3 is otherOperators[2],
// while other-operator-03 is nothing.
std::string* fieldFor(EntryInfo& e, std::string_view key) {
    for (const KeptAnswer& k : keptAnswers)
        if (k.key == key) return &(e.*k.field);
    if (key.starts_with(otherOperatorKey)) {
        const std::string_view number = key.substr(otherOperatorKey.size());
        for (size_t i = 0; i < e.otherOperators.size(); ++i)
            if (number == std::to_string(i + 1)) return &e.otherOperators[i];
    }
    return nullptr;
}

bool isContestKey(std::string_view key) {
    if (key.starts_with(otherOperatorKey)) return true;
    for (const KeptAnswer& k : keptAnswers)
        if (k.key == key) return k.perContest;
    return false;
}

// Every field that belongs to one contest, from one EntryInfo to another: all of them, or only
// those that were given.
enum class Copy { all, given };
void copyContestFields(const EntryInfo& from, EntryInfo& to, Copy which) {
    // With all, an empty source clears the target; with given, the target keeps its value there.
    auto copy = [which](const std::string& a, std::string& b) {
        if (which == Copy::all || !a.empty()) b = a;
    };
    for (const KeptAnswer& k : keptAnswers)
        if (k.perContest) copy(from.*k.field, to.*k.field);
    for (size_t i = 0; i < from.otherOperators.size(); ++i) copy(from.otherOperators[i], to.otherOperators[i]);
}

void dropStartingValues(EntryInfo& e, const EntryInfo& starting) {
    for (const KeptAnswer& k : keptAnswers)
        if (k.perContest && e.*k.field == starting.*k.field) (e.*k.field).clear();
}

// The key=value lines of a text, each given to f as key and value.
template <typename F>
void forEachLine(std::string_view text, F f) {
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // The \r goes before the line is checked: as a control character it would make
        // printableLine() refuse the whole line.
        if (line.ends_with('\r')) line.remove_suffix(1);
        const size_t eq = line.find('=');
        if (line.empty() || line[0] == '#' || eq == std::string_view::npos || !printableLine(line)) continue;
        f(line.substr(0, eq), line.substr(eq + 1));
    }
}

// Reads one file and gives its text to apply; a file that is not there is no problem.
template <typename F>
RecallProblem recallFrom(const std::string& dir, std::string_view name, std::string shownAs, F apply) {
    Result<std::string> text = logfiles::readFile(dir, name, maxRememberedBytes);
    if (text.error == FileError::notFound) return {};
    if (!text.ok()) return {dir, std::move(shownAs), text.error};
    apply(text.value);
    return {};
}

}  // namespace

std::string rememberedText(const EntryInfo& e, Answers which, const EntryInfo* otherContest) {
    std::string out(heading);
    auto line = [&out](std::string_view prefix, std::string_view key, std::string_view value) {
        if (value.empty() || isPlaceholder(value)) return;
        out.append(prefix).append(key).append("=").append(value).append("\n");
    };
    auto answers = [&](const EntryInfo& from, std::string_view prefix, bool contestOnly) {
        for (const KeptAnswer& k : keptAnswers)
            if ((which == Answers::all || k.station) && (!contestOnly || k.perContest)) line(prefix, k.key, from.*k.field);
        if (which == Answers::all)
            for (size_t i = 0; i < from.otherOperators.size(); ++i)
                line(prefix, std::string(otherOperatorKey) + std::to_string(i + 1), from.otherOperators[i]);
    };
    answers(e, "", false);
    // The prefix comes from e.contest, while saveAnswers() picks the other answers by inEntry, so
    // both must name the same contest here. With winter in entry, a Canada Day answer of day 1
    // becomes "canada-day.day=1".
    if (which == Answers::all && otherContest) answers(*otherContest, prefixOf(theOther(contestOf(e.contest))), true);
    return out;
}

void applyRemembered(std::string_view text, EntryInfo& e) {
    forEachLine(text, [&e](std::string_view key, std::string_view value) {
        if (std::string* field = fieldFor(e, key)) *field = std::string(value);
    });
}

void applyContestFile(std::string_view text, EntryInfo& e, ContestAnswers& kept) {
    // Plain lines of a contest's own answers belong to the contest the file names.
    forEachLine(text, [&e](std::string_view key, std::string_view value) {
        if (key == "contest") e.contest = std::string(value);
    });
    // The contest is found in a pass of its own, so its line may stand anywhere in the file;
    // without one, the contest e already has counts.
    const Contest named = contestOf(e.contest);
    forEachLine(text, [&](std::string_view key, std::string_view value) {
        EntryInfo* into = &e;
        if (key.starts_with(canadaDayPrefix) || key.starts_with(winterPrefix)) {
            const Contest c = key.starts_with(winterPrefix) ? Contest::winter : Contest::canadaDay;
            key.remove_prefix(prefixOf(c).size());
            // Station answers have no copy per contest, so a prefixed line such as winter.call is
            // dropped.
            if (!isContestKey(key)) return;
            into = &kept.of(c);
        } else if (isContestKey(key)) {
            into = &kept.of(named);
        }
        if (std::string* field = fieldFor(*into, key)) *field = std::string(value);
    });
}

void enterContest(Tallyup& t, Contest c) {
    ContestAnswers& kept = t.contests;
    if (c == kept.inEntry) return;
    // The order matters. Everything is stored first, blanks included, so that an erased answer
    // does not come back from an older copy; the starting values then replace the old contest's
    // fields, and the answers given for c go on top. t.entry.contest is not set here, since its
    // row in keptAnswers is not perContest.
    copyContestFields(t.entry, kept.of(kept.inEntry), Copy::all);
    copyContestFields(kept.starting, t.entry, Copy::all);
    copyContestFields(kept.of(c), t.entry, Copy::given);
    kept.inEntry = c;
}

RecallProblem recallAnswers(Tallyup& t) {
    RecallProblem problem;
    EntryInfo& e = t.entry;
    if (const std::string user = t.io.userConfigDir(); !user.empty())
        problem = recallFrom(user, stationFile, std::string(stationFile),
                             [&e](std::string_view text) { applyRemembered(text, e); });
    ContestAnswers& kept = t.contests;
    // Taken before the contest's own answers are copied into e: otherwise they would pass for
    // starting values, carried into the other contest by enterContest() and left out of the file
    // by saveAnswers().
    kept.starting = e;
    RecallProblem contest = recallFrom(t.io.dataDir(), logfiles::entryInfoFile, std::string(logfiles::entryInfoFile),
                                       [&](std::string_view text) { applyContestFile(text, e, kept); });
    kept.inEntry = contestOf(e.contest);
    copyContestFields(kept.of(kept.inEntry), e, Copy::given);
    // When both files failed, the contest directory's problem is the one reported.
    return contest.error != FileError::none ? contest : problem;
}

Outcome saveAnswers(Tallyup& t) {
    const std::string dataDir = t.io.dataDir();
    // Of the other contest's answers, those it would start from anyway need no line.
    EntryInfo other = t.contests.of(theOther(t.contests.inEntry));
    // other is a copy, so clearing fields here drops their lines from the file but leaves the
    // answers in memory.
    dropStartingValues(other, t.contests.starting);
    if (FileError e = logfiles::replaceFile(dataDir, logfiles::entryInfoFile, rememberedText(t.entry, Answers::all, &other));
        e != FileError::none)
        return Outcome::failed(fileFailureMessage(dataDir, "NOT SAVED: ", logfiles::entryInfoFile, e, "."));
    const std::string user = t.io.userConfigDir();
    // Without a settings directory the contest's file is enough for success.
    if (user.empty()) return Outcome::done;
    FileError e = cwfiles::makeDirectories(user);
    if (e == FileError::none) e = logfiles::replaceFile(user, stationFile, rememberedText(t.entry, Answers::station));
    if (e != FileError::none) return Outcome::failed(fileFailureMessage(user, "NOT SAVED: ", stationFile, e, "."));
    return Outcome::done;
}

}  // namespace prep
