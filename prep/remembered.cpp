#include "prep/remembered.h"

#include "common/cwfiles.h"
#include "common/logfiles.h"
#include "prep/display.h"

namespace prep {

namespace {

struct KeptAnswer {
    std::string_view key;
    std::string EntryInfo::*field;
    bool station;  // one of the station's own answers, kept for the user too
};

constexpr KeptAnswer keptAnswers[] = {
    {"contest", &EntryInfo::contest, false},
    {"year", &EntryInfo::year, false},
    {"day", &EntryInfo::day, false},
    {"club", &EntryInfo::clubName, true},
    {"operator-class", &EntryInfo::operatorClass, false},
    {"band-class", &EntryInfo::bandClass, false},
    {"transmitter-class", &EntryInfo::transmitterClass, false},
    {"power", &EntryInfo::powerAnswer, false},
    {"single-band", &EntryInfo::singleBand, false},
    {"call", &EntryInfo::chiefCall, true},
    {"name", &EntryInfo::chiefName, true},
    {"street", &EntryInfo::street, true},
    {"city", &EntryInfo::city, true},
    {"province", &EntryInfo::province, true},
    {"postal-code", &EntryInfo::postalCode, true},
};

// The other operators go by number: other-operator-1 ... other-operator-15.
constexpr std::string_view otherOperatorKey = "other-operator-";

// A remembered file is a few hundred bytes; anything far larger is no file of ours.
constexpr size_t maxRememberedBytes = 64 * 1024;

constexpr std::string_view heading = "# tallyup's entry answers, offered as the starting texts of its next run\n";

// The menu's stand-ins for what was never typed are no answers.
bool isPlaceholder(std::string_view value) {
    for (std::string_view p : {namePlaceholder, streetPlaceholder, cityPlaceholder, postalCodePlaceholder})
        if (value == p) return true;
    return false;
}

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

bool printableLine(std::string_view s) {
    for (char c : s)
        if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126) return false;
    return true;
}

// Reads one file over e; a file that is not there is no problem.
RecallProblem recallFrom(const std::string& dir, std::string_view name, std::string shownAs, EntryInfo& e) {
    Result<std::string> text = logfiles::readFile(dir, name, maxRememberedBytes);
    if (text.error == FileError::notFound) return {};
    if (!text.ok()) return {dir, std::move(shownAs), text.error};
    applyRemembered(text.value, e);
    return {};
}

}  // namespace

std::string rememberedText(const EntryInfo& e, Answers which) {
    std::string out(heading);
    auto line = [&out](std::string_view key, std::string_view value) {
        if (value.empty() || isPlaceholder(value)) return;
        out.append(key).append("=").append(value).append("\n");
    };
    for (const KeptAnswer& k : keptAnswers)
        if (which == Answers::all || k.station) line(k.key, e.*k.field);
    if (which == Answers::all)
        for (size_t i = 0; i < e.otherOperators.size(); ++i)
            line(std::string(otherOperatorKey) + std::to_string(i + 1), e.otherOperators[i]);
    return out;
}

void applyRemembered(std::string_view text, EntryInfo& e) {
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.ends_with('\r')) line.remove_suffix(1);
        const size_t eq = line.find('=');
        if (line.empty() || line[0] == '#' || eq == std::string_view::npos || !printableLine(line)) continue;
        if (std::string* field = fieldFor(e, line.substr(0, eq))) *field = std::string(line.substr(eq + 1));
    }
}

RecallProblem recallAnswers(Tallyup& t) {
    RecallProblem problem;
    if (const std::string user = t.io.userConfigDir(); !user.empty())
        problem = recallFrom(user, stationFile, std::string(stationFile), t.entry);
    RecallProblem contest = recallFrom(t.io.dataDir(), logfiles::entryInfoFile, std::string(logfiles::entryInfoFile), t.entry);
    return contest.error != FileError::none ? contest : problem;
}

Outcome saveAnswers(Tallyup& t) {
    const std::string dataDir = t.io.dataDir();
    if (FileError e = logfiles::replaceFile(dataDir, logfiles::entryInfoFile, rememberedText(t.entry, Answers::all));
        e != FileError::none)
        return Outcome::failed(fileFailureMessage(dataDir, "NOT SAVED: ", logfiles::entryInfoFile, e, "."));
    const std::string user = t.io.userConfigDir();
    if (user.empty()) return Outcome::done;
    FileError e = cwfiles::makeDirectories(user);
    if (e == FileError::none) e = logfiles::replaceFile(user, stationFile, rememberedText(t.entry, Answers::station));
    if (e != FileError::none) return Outcome::failed(fileFailureMessage(user, "NOT SAVED: ", stationFile, e, "."));
    return Outcome::done;
}

}  // namespace prep
