// The preparation program's one state: the entry information, the score figures and the
// platform they are shown on. Lives for one run; the entry answers are kept for the next
// (prep/remembered.h).
#pragma once

#include <array>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/logfiles.h"
#include "common/rules.h"
#include "common/version.h"
#include "platform/platform.h"

namespace prep {

// How an action ended, with what the operator is to read about it. abandoned is the one error
// rule: an error no screen handles itself ends the action and the menu is drawn afresh, after
// the message, when there is one, has been read (tell() in prep/display.h shows it). stopped:
// the platform is shutting down; left: the operator ended the program with Ctrl-C or ALT X.
class Outcome {
public:
    enum Status { done, abandoned, stopped, left };
    Outcome(Status s) : status_(s) {}
    // An action that ended as s, with a message for row 25.
    Outcome(Status s, std::string message) : status_(s), message_(std::move(message)) {}
    static Outcome failed(std::string message) { return Outcome(abandoned, std::move(message)); }

    Status status() const { return status_; }
    bool endsProgram() const { return status_ == stopped || status_ == left; }
    const std::string& message() const { return message_; }
    friend bool operator==(const Outcome& o, Status s) { return o.status_ == s; }
    friend std::ostream& operator<<(std::ostream& out, const Outcome& o) {
        static constexpr const char* names[] = {"done", "abandoned", "stopped", "left"};
        return out << names[o.status_] << (o.message_.empty() ? "" : ": ") << o.message_;
    }

private:
    Status status_;
    std::string message_;
};

inline constexpr std::string_view versionText = version::tallyup;
// With its leading and trailing blank, so that a plain substring search checks a band answer.
inline constexpr std::string_view bandListText = " 160 80 40 20 15 10 6 2 ";

// The category codes; codes above 4 are multi-operator entries. Low power is 5, high power 6.
// A single-band entry (4) is asked its power like an all-band one; the power word holds it.
enum CategoryCode : int {
    noCategory = 0,
    singleAllHigh = 1,
    singleAllLow = 2,
    singleAllQrp = 3,
    singleBandAny = 4,
    multiSingleLow = 5,
    multiSingleHigh = 6,
    multiMultiAny = 7,
};

// What the menu shows, and the fields then hold, for answers not given yet.
inline constexpr std::string_view namePlaceholder = "Name??";
inline constexpr std::string_view streetPlaceholder = "Address??";
inline constexpr std::string_view cityPlaceholder = "City??";
inline constexpr std::string_view postalCodePlaceholder = "Post Code??";

struct EntryInfo {
    std::string contest;      // "C" Canada Day or "W" RAC Winter (blank means Canada Day)
    std::string year;
    std::string month;        // "07" or "12"
    std::string day;
    std::string contestDate;  // year-month-day
    std::string clubName;
    std::string categoryText;
    std::string operatorClass;     // "S" or "M"
    std::string bandClass;         // single operator: "A" or "S"
    std::string transmitterClass;  // multi-operator: "S" or "M"
    std::string singleBand;        // single band entries: metres, e.g. "20"
    std::string powerAnswer;       // "H", "L" or "Q"
    std::string powerWord;         // "HIGH", "LOW", "QRP" or "ANY"
    CategoryCode categoryCode = noCategory;
    std::string chiefCall;
    std::string chiefName;
    std::array<std::string, 15> otherOperators;
    std::string operatorList;  // the non-empty other operators joined by ", "
    std::string street;
    std::string city;
    std::string province;
    std::string postalCode;
    // The station sends serial numbers (it is outside Canada, or VE0): no answer of the screens,
    // but what the chief operator's call and the [exchange] sent setting say when the mail-in
    // files are written.
    bool sendsSerials = false;

    bool multiOperator() const { return categoryCode > 4; }
    // The band a single-band entry claims ("20"); empty when every band counts.
    std::string claimedBand() const {
        return !multiOperator() && operatorClass == "S" && bandClass == "S" ? singleBand : std::string();
    }
};

// The two contests an entry is for, by the answer that names them.
enum class Contest { canadaDay, winter };
// "W" is the Winter contest; anything else (blank included) Canada Day.
inline Contest contestOf(std::string_view answer) { return answer == "W" ? Contest::winter : Contest::canadaDay; }

// The answers that belong to one contest (its year and day, the category and the other
// operators) are kept for each contest apart, so that those of one are never offered for the
// other. Each holds only those fields; an empty one was never given.
struct ContestAnswers {
    EntryInfo canadaDay;
    EntryInfo winter;
    // What a contest without answers of its own starts from: the logs' year and day.
    EntryInfo starting;
    Contest inEntry = Contest::canadaDay;  // the contest whose answers EntryInfo holds now

    EntryInfo& of(Contest c) { return c == Contest::winter ? winter : canadaDay; }
    const EntryInfo& of(Contest c) const { return c == Contest::winter ? winter : canadaDay; }
};

// One band/mode log as the last calculation counted it from its contact file.
struct LogFigures {
    std::string entry;  // the BandList entry, e.g. "40PH.BND"
    std::string name;   // the entry up to its first ".", e.g. "40PH"
    logfiles::PointTally tally;
    bool counted = true;  // it counts for the entry: a single-band entry claims its band only
};

struct ScoreFigures {
    std::vector<LogFigures> logs;  // each log once, in BandList order
    std::string singleBand;        // the band a single-band entry claims; empty for all bands
    // Sums over the logs that count.
    double points = 0;       // P
    double multipliers = 0;  // M
    double contacts = 0;     // Q
    double rac = 0;          // R, a whole number
    double canadian = 0;     // C, Canadian contacts other than RAC
    double notCounted = 0;   // contacts in the logs of other bands
    // With a station of several positions: each position and the time of its newest contact.
    std::string stationText;

    double dx() const { return contacts - (rac + canadian); }
    // The logger's rule (rules::claimedScore), so that both programs claim one figure.
    double claimed() const { return rules::claimedScore(points, multipliers); }
};

struct Tallyup {
    explicit Tallyup(plat::Platform& p) : io(p) {}
    plat::Platform& io;
    EntryInfo entry;
    ContestAnswers contests;
    ScoreFigures score;
    bool scoreCalculated = false;  // set by the first completed calculation, never cleared
    // The address screen took its answers in this run: the mail-in files are written only
    // from answers the entry screens checked.
    bool entryChecked = false;
    // A message on row 25 of the entry screens, kept there until the next answer is given.
    std::string notice;
    // Why this directory looks like no contest's, said on the first entry screen; empty when
    // the logs are here.
    std::string noLogsHere;
    text::Screen& screen() { return io.screen; }
};

}  // namespace prep
