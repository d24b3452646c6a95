// The call-sign help in the lower right box of the entry screen, fed by the entry line: from
// the third character of a call, the calls of the station's logs and of the call database
// (MASTER.SCP) that contain what is typed ('?' any one character), or "no match"; for a call in
// neither, the calls one character away with the difference marked; a mark on the calls that
// would be dupes here; where the call was worked before, whether its province is still a new
// multiplier on this log, and what the call history (history.csv) says of it. Below the
// devices' rows, the rate and the Run or S&P mode.
//
// The module keeps its own state: the files as read (off the key loop, taken up between keys),
// an index of every call of the sixteen logs, built at start-up and kept up to date by each
// change of the log, so that no keystroke reads the records, and the times of the contacts for
// the rate. The entry style (quick or classic flow, Enter that sends, Run or S&P) lives here
// too; the contact's steps ask it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/callfiles.h"
#include "common/callsearch.h"
#include "logger/state.h"

namespace logger {

// ---- What the help works out, a function of its inputs ---------------------------------------

// Every call of the station's logs: the logs (BandList positions - 1, as bits) it was worked
// in and the province its last report named (-1: none, or a portable station's).
class WorkedCalls {
public:
    // unsearched: as the logs are read at start-up, to be frozen once read (common/callsearch.h).
    void add(std::string_view call, int log, int province, bool searched = true);
    // After a contact left log: whether the call is still in it.
    void setInLog(std::string_view call, int log, bool in);
    uint32_t logsOf(int id) const { return logs_[static_cast<size_t>(id)]; }
    int inSomeLog() const { return inSomeLog_; }  // the calls still in a log
    int provinceOf(int id) const { return province_[static_cast<size_t>(id)]; }
    const callsearch::CallSet& index() const { return index_; }
    // The calls as they are now made quick to search one character away: after loading, and
    // again every few hundred new calls (a few milliseconds at a save, none at a key).
    void freeze() { index_.freeze(); }
    void freezeWhenDue() {
        if (index_.sinceFreeze() > std::max(256, index_.size() / 8)) index_.freeze();
    }

private:
    callsearch::CallSet index_;
    std::vector<uint32_t> logs_;
    std::vector<int8_t> province_;
    int inSomeLog_ = 0;
};

// The times of the contacts (minutes of the day), for the rate.
class ContactTimes {
public:
    void add(int minute);
    void remove(int minute);
    // Many at once, as the logs are read at start-up: sorted once.
    void addAll(std::vector<int> minutes);
    int count() const { return static_cast<int>(minutes_.size()); }
    // Contacts in the 60 minutes up to now (a clock that wraps at midnight).
    int lastHour(int now) const;
    // The rate of the last ten contacts (fewer when the log has fewer): their number per hour
    // over the minutes from the oldest of them to now, at least one minute; 0 without two.
    int lastTenPerHour(int now) const;

private:
    std::vector<int> minutes_;  // sorted
};
// "HH:MM" as a minute of the day; -1 for a text that is no time.
int minuteOf(std::string_view hhmm);

// One call in a list of the box.
struct ListedCall {
    std::string call;
    bool logged = false;  // in the station's logs (else only in the database)
    bool dupe = false;    // in the current log: a dupe if it were saved here
    int mark = -1;        // one character away: the position of the difference
};

// What the box has to say about the text typed in the call field.
struct CallFacts {
    bool typed = false;                // three characters or more
    std::vector<ListedCall> partial;   // the calls that contain it: the logs' first
    std::vector<ListedCall> oneAway;   // for a call in neither: those one character away
    uint32_t workedIn = 0;             // the logs the call itself was worked in
    int province = -1;                 // its province, when a call sign of Canada names one
    bool needed = false;               // that province is a new multiplier on the current log
    std::optional<callfiles::HistoryEntry> history;
};

// What the help looks in.
struct Lookups {
    const callsearch::CallSet* database = nullptr;
    const callfiles::History* history = nullptr;
    const WorkedCalls* worked = nullptr;
    int currentLog = -1;  // BandList position - 1 of the current log; -1 when it is not listed
    const logfiles::PointTally* tally = nullptr;  // the current log's, for the multipliers it has
};
// at most: the calls each list may hold.
CallFacts lookUp(const Lookups& in, std::string_view typed, size_t atMost);

// The call database's text as the help looks in it: its calls indexed, the lines left out counted.
struct DatabaseIndex {
    callsearch::CallSet index;
    int badLines = 0;
};
DatabaseIndex indexDatabase(std::string_view text);

// The province a call counts for as the save would count it, by the contest rules: the one
// remembered (the logs', else the history's) when there is one, else its call area's.
int provinceFor(std::string_view call, int remembered);

// ---- The help in the logger ----------------------------------------------------------------

// How contacts are entered, from the settings.
struct EntryStyle {
    bool quick = true;       // a plain contact in the call and two Enters; classic: each field its own
    bool enterSends = true;  // with a keyer, Enter sends the messages of the F-keys
    bool run = false;        // Run (calling CQ); S&P (answering) otherwise
};

// After loading: the entry style from the settings, the logs indexed, and the files read aside.
void setUpCallHelp(LoggerState& st);
const EntryStyle& entryStyle(const LoggerState& st);
// ALT R: Run and S&P change places.
void switchRunMode(LoggerState& st);

// Each pass of the call-sign field: the files taken up once read (their notices for row 10),
// and the box worked out again when the text or the logs changed.
void followCallField(LoggerState& st, std::string_view typed);
// The box (rows 16-21) and the rate row (24); drawn on every pass of the entry line.
void drawCallHelp(const LoggerState& st);

// The province the logs or the history remember for a call; -1 when neither does.
int rememberedProvince(const LoggerState& st, std::string_view call);

// A contact saved, edited, erased or deleted, told once the log in memory holds the change
// (logger/changes.h): the index and the rate follow it, the calls that left a log looked up in
// its CallList alone.
struct ContactChange;
void callHelpFollowsChange(LoggerState& st, const ContactChange& change);

// The lines of the second help page about the files: where each came from, how many calls.
std::vector<std::string> callHelpFileLines(const LoggerState& st);

}  // namespace logger
