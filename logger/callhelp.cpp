#include "logger/callhelp.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <future>

#include "common/rules.h"
#include "common/strings.h"
#include "logger/changes.h"
#include "logger/scoring.h"
#include "logger/screen.h"
#include "platform/format.h"

namespace logger {

// ---- The logs and the rate ----------------------------------------------------------------------

void WorkedCalls::add(std::string_view call, int log, int province, bool searched) {
    const int id = index_.add(call, searched);
    if (id >= static_cast<int>(logs_.size())) {
        logs_.resize(static_cast<size_t>(id) + 1, 0);
        province_.resize(static_cast<size_t>(id) + 1, -1);
    }
    uint32_t& logs = logs_[static_cast<size_t>(id)];
    if (log >= 0 && log < 32) {
        if (logs == 0) ++inSomeLog_;
        logs |= uint32_t(1) << log;
    }
    if (province >= 0) province_[static_cast<size_t>(id)] = static_cast<int8_t>(province);
}

void WorkedCalls::setInLog(std::string_view call, int log, bool in) {
    const int id = index_.find(call);
    if (id < 0 || log < 0 || log >= 32) return;
    uint32_t& logs = logs_[static_cast<size_t>(id)];
    const bool before = logs != 0;
    logs = in ? logs | uint32_t(1) << log : logs & ~(uint32_t(1) << log);
    inSomeLog_ += (logs != 0) - before;
}

void ContactTimes::add(int minute) { minutes_.insert(std::upper_bound(minutes_.begin(), minutes_.end(), minute), minute); }

void ContactTimes::addAll(std::vector<int> minutes) {
    minutes_.insert(minutes_.end(), minutes.begin(), minutes.end());
    std::sort(minutes_.begin(), minutes_.end());
}

void ContactTimes::remove(int minute) {
    auto it = std::lower_bound(minutes_.begin(), minutes_.end(), minute);
    if (it != minutes_.end() && *it == minute) minutes_.erase(it);
}

namespace {

constexpr int minutesPerDay = 24 * 60;

int age(int minute, int now) { return ((now - minute) % minutesPerDay + minutesPerDay) % minutesPerDay; }

// The ages of the n most recent contacts, youngest first: back from now, then on from
// before midnight.
std::vector<int> youngest(const std::vector<int>& sorted, int now, size_t n) {
    std::vector<int> ages;
    auto split = std::upper_bound(sorted.begin(), sorted.end(), now);
    for (auto it = split; it != sorted.begin() && ages.size() < n;) ages.push_back(age(*--it, now));
    for (auto it = sorted.end(); it != split && ages.size() < n;) ages.push_back(age(*--it, now));
    return ages;
}

}  // namespace

int ContactTimes::lastHour(int now) const {
    auto between = [&](int from, int to) {
        return static_cast<int>(std::upper_bound(minutes_.begin(), minutes_.end(), to) -
                                std::lower_bound(minutes_.begin(), minutes_.end(), from));
    };
    const int from = now - 59;  // ages 0 to 59 minutes
    if (from >= 0) return between(from, now);
    return between(0, now) + between(from + minutesPerDay, minutesPerDay - 1);
}

int ContactTimes::lastTenPerHour(int now) const {
    std::vector<int> ages = youngest(minutes_, now, 10);
    if (ages.size() < 2) return 0;
    return static_cast<int>(ages.size()) * 60 / std::max(ages.back(), 1);
}

int minuteOf(std::string_view t) {
    auto digit = [&](size_t i) { return i < t.size() && t[i] >= '0' && t[i] <= '9'; };
    if (t.size() < 5 || !digit(0) || !digit(1) || t[2] != ':' || !digit(3) || !digit(4)) return -1;
    const int h = (t[0] - '0') * 10 + (t[1] - '0'), m = (t[3] - '0') * 10 + (t[4] - '0');
    if (h > 23 || m > 59) return -1;
    return h * 60 + m;
}

// ---- What the help works out ------------------------------------------------------------------

DatabaseIndex indexDatabase(std::string_view text) {
    DatabaseIndex d;
    callfiles::Database parsed = callfiles::parseDatabase(text);
    for (const std::string& call : parsed.calls) d.index.add(call, false);
    d.index.freeze();
    d.badLines = parsed.badLines;
    return d;
}

int provinceFor(std::string_view call, int remembered) {
    if (remembered >= 0) return remembered;
    // The save's rule on the report the default Enter would give.
    return rules::provinceOf(call, "", "599-" + std::string(rules::insertedProvinceText(call)));
}

namespace {

bool inLog(uint32_t logs, int log) { return log >= 0 && log < 32 && (logs >> log & 1u) != 0; }

bool byCall(const ListedCall& a, const ListedCall& b) { return a.call < b.call; }

}  // namespace

CallFacts lookUp(const Lookups& in, std::string_view typed, size_t atMost) {
    CallFacts f;
    if (typed.size() < 3) return f;
    f.typed = true;
    const bool wild = typed.find(callsearch::anyOne) != std::string_view::npos;
    const callsearch::CallSet* logs = in.worked ? &in.worked->index() : nullptr;
    // A call whose contacts were all taken out of the logs is in the index, but in no log.
    auto inSomeLog = [&](int id) { return in.worked->logsOf(id) != 0; };
    auto logged = [&](std::string_view call) {
        const int id = logs ? logs->find(call) : -1;
        return id >= 0 && inSomeLog(id) ? id : -1;
    };
    auto listed = [&](const std::vector<ListedCall>& list, std::string_view call) {
        return std::any_of(list.begin(), list.end(), [&](const ListedCall& c) { return c.call == call; });
    };

    if (logs) {
        for (int id : logs->containing(typed, atMost))
            if (inSomeLog(id)) f.partial.push_back({std::string(logs->call(id)), true, inLog(in.worked->logsOf(id), in.currentLog)});
        std::sort(f.partial.begin(), f.partial.end(), byCall);
    }
    // The database's calls after the logs', those the logs hold left out: at most as many of
    // them as the logs' matches are looked at in addition.
    if (in.database && f.partial.size() < atMost) {
        const size_t fromLogs = f.partial.size();
        for (int id : in.database->containing(typed, atMost)) {
            const std::string_view call = in.database->call(id);
            if (logged(call) >= 0) continue;
            if (f.partial.size() == atMost) break;
            f.partial.push_back({std::string(call), false, false});
        }
        std::sort(f.partial.begin() + static_cast<long>(fromLogs), f.partial.end(), byCall);
    }
    if (wild) return f;

    const int id = logged(typed);
    const bool inDatabase = in.database && in.database->find(typed) >= 0;
    if (id < 0 && !inDatabase) {
        if (logs)
            for (callsearch::Neighbour n : logs->oneAway(typed, atMost))
                if (inSomeLog(n.id) && !listed(f.partial, logs->call(n.id)))
                    f.oneAway.push_back({std::string(logs->call(n.id)), true, inLog(in.worked->logsOf(n.id), in.currentLog), n.at});
        if (in.database)
            for (callsearch::Neighbour n : in.database->oneAway(typed, atMost)) {
                const std::string_view call = in.database->call(n.id);
                if (f.oneAway.size() == atMost) break;
                if (logged(call) < 0 && !listed(f.partial, call)) f.oneAway.push_back({std::string(call), false, false, n.at});
            }
    }
    int remembered = -1;
    if (id >= 0) {
        f.workedIn = in.worked->logsOf(id);
        remembered = in.worked->provinceOf(id);
    }
    if (in.history)
        if (const callfiles::HistoryEntry* h = in.history->find(typed)) {
            f.history = *h;
            if (remembered < 0) remembered = h->province;
        }
    if (rules::isCallSign(typed)) {
        // A province remembered for a call outside Canada's blocks counts for nothing.
        f.province = provinceFor(typed, rules::inCanadianCallBlocks(typed) ? remembered : -1);
        if (f.province >= 0 && in.tally) f.needed = in.tally->province[static_cast<size_t>(f.province)] == 0;
    }
    return f;
}

// ---- The help in the logger ----------------------------------------------------------------

namespace {

// How one of the two files stands.
struct FileState {
    enum class Kind { reading, none, read, refused };
    Kind kind = Kind::reading;
    std::string where;  // "MASTER.SCP", "your MASTER.SCP"; both for a history read twice
    int calls = 0;
};

// What the work aside reads; the key loop looks at it only once the work is done.
struct Aside {
    std::string contestDir;
    std::string userDir;
    // The logs by BandList position and the bytes each held at the start: what is appended or
    // edited after that reaches the help as a change, never twice.
    std::vector<std::pair<std::string, size_t>> logs;
    WorkedCalls worked;
    std::vector<int> minutes;
    callsearch::CallSet database;
    FileState databaseState;
    callfiles::History history;
    FileState historyState;
    std::vector<std::string> notices;  // for row 10, one each
};

// A text cut to the box: the 24 columns from 55 to 78.
constexpr int boxCol = 55;
constexpr int boxWidth = 24;
constexpr int firstRow = 16;
constexpr int boxRows = 6;
constexpr int rateRow = 24;
constexpr size_t listLimit = 24;  // more calls than the box can ever show

enum class Role { label, logged, databaseOnly, dupe, near, mark, plain, good, note };

struct Segment {
    std::string text;
    Role role;
};
using Row = std::vector<Segment>;

}  // namespace

// The module's state, the one member of LoggerState it needs.
struct CallHelp {
    EntryStyle style;
    WorkedCalls worked;
    ContactTimes times;

    std::shared_ptr<Aside> aside;
    std::future<void> reading;
    // While the logs' index is aside (reading is valid), the changes to the logs wait here.
    std::vector<ContactChange> pending;
    callsearch::CallSet database;
    callfiles::History history;
    FileState databaseState;
    FileState historyState;

    // Bumped by whatever changes what a text looks up.
    uint64_t generation = 1;
    std::string shownFor;
    uint64_t shownGeneration = 0;
    int shownLog = -2;
    std::vector<Row> rows;
};

// Out of line, where the help's state is a complete type.
LoggerState::LoggerState(plat::Platform& platform)
    : io(platform), dir(platform.dataDir()), help(std::make_unique<CallHelp>()) {}
LoggerState::~LoggerState() = default;

namespace {

std::string withCount(std::string_view label, int n) {
    return std::string(label) + " " + std::to_string(n) + (n == 1 ? " call" : " calls");
}

// Of a call from a stored report: the province it names, unless the station was portable
// then. (The report's province is the one the record counts for, by the rules; the call's
// area, where the report names none, is worked out again from the call when asked.)
int rememberedOf(std::string_view report) {
    if (report.find('/') != std::string_view::npos) return rules::noProvince;
    return rules::reportedProvince(report);
}

std::string_view fieldOf(std::string_view record, logfiles::Field f) {
    return record.substr(static_cast<size_t>(f.offset), static_cast<size_t>(f.width));
}

std::string_view trimmedView(std::string_view s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.remove_suffix(1);
    return s;
}

// ---- Reading the files aside --------------------------------------------------------------------

std::string linesSkipped(std::string_view where, int n) {
    return std::string(where) + ": " + std::to_string(n) + (n == 1 ? " bad line" : " bad lines") + " skipped";
}

struct Place {
    std::string dir;
    std::string label;  // how the operator is told of a file there
};

std::vector<Place> placesOf(const Aside& a, std::string_view name) {
    std::vector<Place> places;
    if (!a.contestDir.empty()) places.push_back({a.contestDir, std::string(name)});
    if (!a.userDir.empty()) places.push_back({a.userDir, "your " + std::string(name)});
    return places;
}

// The first database found (the contest directory's, else the user's).
void readDatabase(Aside& a) {
    a.databaseState.kind = FileState::Kind::none;
    for (const Place& p : placesOf(a, callfiles::databaseFileName)) {
        callfiles::FileRead r = callfiles::readFile(p.dir, callfiles::databaseFileName);
        if (r.status == callfiles::FileRead::Status::missing) continue;
        if (r.status == callfiles::FileRead::Status::refused) {
            a.notices.push_back(p.label + " not read: " + r.why);
            a.databaseState = {FileState::Kind::refused, p.label, 0};
            continue;
        }
        DatabaseIndex d = indexDatabase(r.text);
        if (d.badLines > 0) a.notices.push_back(linesSkipped(p.label, d.badLines));
        a.databaseState = {FileState::Kind::read, p.label, d.index.size()};
        a.database = std::move(d.index);
        return;
    }
}

// Both histories: where both have a line for a call, the contest directory's counts.
void readHistory(Aside& a) {
    a.historyState.kind = FileState::Kind::none;
    bool any = false;
    for (const Place& p : placesOf(a, callfiles::historyFileName)) {
        callfiles::FileRead r = callfiles::readFile(p.dir, callfiles::historyFileName);
        if (r.status == callfiles::FileRead::Status::missing) continue;
        if (r.status == callfiles::FileRead::Status::refused) {
            a.notices.push_back(p.label + " not read: " + r.why);
            if (!any) a.historyState = {FileState::Kind::refused, p.label, 0};
            continue;
        }
        callfiles::History h = callfiles::parseHistory(r.text);
        if (!h.problem.empty()) {
            a.notices.push_back(p.label + " not used: " + h.problem);
            continue;
        }
        if (h.badLines > 0) a.notices.push_back(linesSkipped(p.label, h.badLines));
        a.history = any ? callfiles::overlay(std::move(a.history), h) : std::move(h);
        a.historyState.where = any ? std::string(callfiles::historyFileName) + " (both)" : p.label;
        any = true;
    }
    if (any) a.historyState = {FileState::Kind::read, a.historyState.where, static_cast<int>(a.history.entries.size())};
}

// Each record's call by its place in the record's layout, without decoding the record: a
// contest of 100 000 contacts a log is indexed in a blink.
void indexLogs(Aside& a) {
    for (size_t i = 0; i < a.logs.size(); ++i) {
        const auto& [name, size] = a.logs[i];
        if (size < logfiles::recordSize) continue;
        Result<std::string> bytes = logfiles::readFileStart(a.contestDir, name, size);
        if (!bytes.ok()) continue;  // the log's own loading says what is wrong with it
        const std::string_view all = bytes.value;
        for (size_t at = 0; at + logfiles::recordSize <= all.size(); at += logfiles::recordSize) {
            const std::string_view record = all.substr(at, logfiles::recordSize);
            const std::string_view call = trimmedView(fieldOf(record, logfiles::callField));
            if (call.empty()) continue;  // an erased record
            a.worked.add(call, static_cast<int>(i), rememberedOf(fieldOf(record, logfiles::reportField)), false);
            if (int m = minuteOf(fieldOf(record, logfiles::timeField)); m >= 0) a.minutes.push_back(m);
        }
    }
    a.worked.freeze();
}

void readAside(Aside& a) {
    indexLogs(a);
    readDatabase(a);
    readHistory(a);
}

// Between keys: the files, once read, become the help's.
void takeUp(LoggerState& st, CallHelp& h) {
    if (!h.reading.valid() || h.reading.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
    try {
        h.reading.get();
        Aside& a = *h.aside;
        h.worked = std::move(a.worked);
        h.times.addAll(std::move(a.minutes));
        h.database = std::move(a.database);
        h.history = std::move(a.history);
        h.databaseState = a.databaseState;
        h.historyState = a.historyState;
        for (std::string& n : a.notices) st.deviceNews.waiting.push_back(std::move(n));
    } catch (const std::exception&) {
        h.databaseState = h.historyState = FileState{FileState::Kind::none, "", 0};
        st.deviceNews.waiting.push_back("Call help: the call files could not be read");
    }
    h.aside.reset();
    std::vector<ContactChange> pending = std::move(h.pending);
    for (const ContactChange& c : pending) callHelpFollowsChange(st, c);
    ++h.generation;
}

// ---- The box's rows -------------------------------------------------------------------------

std::string fileLine(const FileState& f, std::string_view name) {
    switch (f.kind) {
        case FileState::Kind::reading: return "Reading " + std::string(name);
        case FileState::Kind::none: return "No " + std::string(name);
        case FileState::Kind::refused: return std::string(name) + " not read";
        case FileState::Kind::read: break;
    }
    return withCount(name, f.calls);
}

std::vector<Row> idleRows(const CallHelp& h) {
    std::vector<Row> rows(boxRows);
    rows[1] = {{fileLine(h.databaseState, callfiles::databaseFileName), Role::note}};
    rows[2] = {{fileLine(h.historyState, callfiles::historyFileName), Role::note}};
    rows[3] = {{withCount("Logs", h.worked.inSomeLog()), Role::note}};
    return rows;
}

int width(const Row& r) {
    int w = 0;
    for (const Segment& s : r) w += static_cast<int>(s.text.size());
    return w;
}

// The calls packed into rows of the box, a blank between them; no call is split.
void pack(std::vector<Row>& rows, const std::vector<ListedCall>& calls, size_t lastRow, bool near) {
    Row row;
    for (const ListedCall& c : calls) {
        Row token;
        const Role role = c.dupe ? Role::dupe : near ? Role::near : c.logged ? Role::logged : Role::databaseOnly;
        if (c.mark >= 0) {
            const size_t at = static_cast<size_t>(c.mark);
            token.push_back({c.call.substr(0, at), role});
            // A character dropped at the end is marked on the blank after the call.
            token.push_back({at < c.call.size() ? c.call.substr(at, 1) : " ", Role::mark});
            if (at + 1 < c.call.size()) token.push_back({c.call.substr(at + 1), role});
            if (c.dupe) token.push_back({"*", role});
        } else {
            token.push_back({c.call + (c.dupe ? "*" : ""), role});
        }
        const int needed = width(token) + (row.empty() ? 0 : 1);
        if (width(row) + needed > boxWidth) {
            if (!row.empty()) rows.push_back(std::move(row));
            row.clear();
            if (rows.size() > lastRow) return;
        }
        // The blank between two calls takes the colour of the one before, so that a row of one
        // colour goes to the terminal without a change of colour between its calls.
        if (!row.empty()) {
            if (row.back().role == Role::mark)
                row.push_back({" ", role});  // not in reverse, as the mark before it is
            else
                row.back().text += " ";
        }
        for (Segment& s : token) row.push_back(std::move(s));
    }
    if (!row.empty() && rows.size() <= lastRow) rows.push_back(std::move(row));
}

Row workedRow(const LoggerState& st, uint32_t logs) {
    Row row{{"Wkd", Role::label}};
    for (int i = 0; i < static_cast<int>(st.bandList.size()) && i < 32; ++i) {
        if (!inLog(logs, i)) continue;
        std::string base = logfiles::baseName(st.bandList[static_cast<size_t>(i)]);
        if (width(row) + 1 + static_cast<int>(base.size()) > boxWidth) {
            row.push_back({"+", Role::label});
            break;
        }
        row.back().text += " ";
        row.push_back({base, i == st.bandPosition - 1 ? Role::dupe : Role::logged});
    }
    return row;
}

// The lists from the top of the box, what is known of the call itself in its last rows: a
// fact that comes as a key is typed adds a row at the foot, and the lists stay where they are.
std::vector<Row> factRows(const LoggerState& st, const CallFacts& f) {
    std::vector<Row> facts;
    if (f.workedIn != 0) facts.push_back(workedRow(st, f.workedIn));
    if (f.province >= 0) {
        std::string prov(rules::provinceTexts[static_cast<size_t>(f.province)].current);
        if (f.needed)
            facts.push_back({{prov, Role::logged}, {" new multiplier", Role::good}});
        else
            facts.push_back({{prov, Role::logged}, {" worked on " + st.base, Role::plain}});
    }
    if (f.history && (!f.history->name.empty() || !f.history->userText.empty())) {
        Row r{{f.history->name, Role::logged}};
        if (!f.history->userText.empty()) r.push_back({(f.history->name.empty() ? "" : " ") + f.history->userText, Role::databaseOnly});
        facts.push_back(std::move(r));
    }
    std::vector<Row> rows;
    const size_t last = boxRows - facts.size() - 1;  // the last row the lists may take
    if (f.partial.empty()) {
        rows.push_back({{"no match", Role::plain}});
    } else {
        // The partial list leaves a row for the calls one away, when there are any.
        pack(rows, f.partial, f.oneAway.empty() ? last : last - 1, false);
    }
    if (rows.size() <= last) pack(rows, f.oneAway, last, true);
    rows.resize(boxRows - facts.size());
    for (Row& r : facts) rows.push_back(std::move(r));
    return rows;
}

Lookups lookupsOf(const LoggerState& st, const CallHelp& h) {
    Lookups in;
    in.database = &h.database;
    in.history = &h.history;
    in.worked = &h.worked;
    in.currentLog = st.bandPosition - 1;
    in.tally = &st.tally;
    return in;
}

void tellBadSetting(LoggerState& st, const conf::Value& v, std::string_view kept) {
    st.deviceNews.waiting.push_back(v.badNotice(kept));
}

EntryStyle styleOf(LoggerState& st) {
    EntryStyle style;
    if (const conf::Value& v = st.io.settings.get("entry.flow")) {
        const std::string t = strings::upper(*v);
        if (t == "CLASSIC")
            style.quick = false;
        else if (t != "QUICK")
            tellBadSetting(st, v, "quick flow");
    }
    if (const conf::Value& v = st.io.settings.get("entry.enter_sends")) {
        const std::string t = strings::upper(*v);
        if (t == "OFF")
            style.enterSends = false;
        else if (t != "ON")
            tellBadSetting(st, v, "Enter sends");
    }
    return style;
}

}  // namespace

void setUpCallHelp(LoggerState& st) {
    CallHelp& h = *st.help;
    h.style = styleOf(st);
    h.aside = std::make_shared<Aside>();
    h.aside->contestDir = st.dir;
    h.aside->userDir = st.io.userDataDir();
    // The logs are indexed aside too: reading every log again would hold up the first screen
    // of a large contest by tens of milliseconds.
    for (size_t i = 0; i < st.bandList.size() && i < 32; ++i) {
        std::error_code ec;
        const std::string path = logfiles::resolve(st.dir, st.bandList[i]);
        const uintmax_t size = path.empty() ? 0 : std::filesystem::file_size(path, ec);
        h.aside->logs.emplace_back(st.bandList[i], ec ? 0 : std::min<uintmax_t>(size, logfiles::contactFileLimit));
    }
    h.reading = st.io.runAside([a = h.aside] { readAside(*a); });
    ++h.generation;
    h.rows = idleRows(h);
}

const EntryStyle& entryStyle(const LoggerState& st) {
    static const EntryStyle standard;
    return st.help ? st.help->style : standard;
}

void switchRunMode(LoggerState& st) {
    CallHelp& h = *st.help;
    h.style.run = !h.style.run;
}

void followCallField(LoggerState& st, std::string_view typed) {
    CallHelp& h = *st.help;
    takeUp(st, h);
    const int log = st.bandPosition - 1;
    if (typed == h.shownFor && h.shownGeneration == h.generation && h.shownLog == log) return;
    h.shownFor = std::string(typed);
    h.shownGeneration = h.generation;
    h.shownLog = log;
    if (typed.size() < 3) {
        h.rows = idleRows(h);
        return;
    }
    h.rows = factRows(st, lookUp(lookupsOf(st, h), typed, listLimit));
}

void drawCallHelp(const LoggerState& st) {
    if (!st.help) return;
    const CallHelp& h = *st.help;
    text::Screen& s = st.io.screen;
    const ScreenPalette& p = st.palette;
    const uint8_t fg = s.fg, bg = s.bg;
    const int row = s.row, col = s.col;
    auto colourOf = [&](Role r) {
        switch (r) {
            case Role::label: return p.lightCyan;
            case Role::logged: return p.brightWhite;
            case Role::databaseOnly: return p.cyan;
            case Role::dupe: return p.lightRed;
            case Role::near: return p.white;
            case Role::good: return p.lightGreen;
            case Role::note: return p.cyan;
            case Role::plain:
            case Role::mark: break;
        }
        return p.white;
    };
    for (int i = 0; i < boxRows; ++i) {
        setColour(st, p.white);
        text::blank(s, firstRow + i, boxCol - 1, boxWidth + 1);
        if (i >= static_cast<int>(h.rows.size())) continue;
        int c = boxCol;
        for (const Segment& seg : h.rows[static_cast<size_t>(i)]) {
            const int room = boxCol + boxWidth - c;
            if (room <= 0) break;
            const std::string t = seg.text.substr(0, static_cast<size_t>(room));
            if (seg.role == Role::mark)
                text::colours(s, static_cast<uint8_t>(p.background), static_cast<uint8_t>(p.brightWhite));
            else
                setColour(st, colourOf(seg.role));
            text::locate(s, firstRow + i, c);
            text::print(s, t);
            c += static_cast<int>(t.size());
        }
    }
    // The rate, and the mode the Enters send for.
    const int now = minuteOf(plat::hoursMinutes(st.io));
    char rate[32];
    std::snprintf(rate, sizeof rate, "Rate%4d/h 10:%4d/h", h.times.lastHour(now), h.times.lastTenPerHour(now));
    setColour(st, p.white);
    text::blank(s, rateRow, boxCol - 1, boxWidth + 1);
    text::put(s, rateRow, boxCol, p.lightCyan, rate);
    text::put(s, rateRow, boxCol + boxWidth - 3, p.brightWhite, h.style.run ? "RUN" : "S&P");
    text::colours(s, fg, bg);
    text::locate(s, row, col);
}

int rememberedProvince(const LoggerState& st, std::string_view call) {
    if (!st.help || !rules::inCanadianCallBlocks(call)) return rules::noProvince;
    const CallHelp& h = *st.help;
    if (int id = h.worked.index().find(call); id >= 0 && h.worked.logsOf(id) != 0 && h.worked.provinceOf(id) >= 0)
        return h.worked.provinceOf(id);
    if (const callfiles::HistoryEntry* e = h.history.find(call)) return e->province;
    return rules::noProvince;
}

namespace {

int positionOf(const LoggerState& st, std::string_view log) {
    for (size_t i = 0; i < st.bandList.size(); ++i)
        if (strings::equalsIgnoringCase(st.bandList[i], log)) return static_cast<int>(i);
    return -1;
}

void logged(LoggerState& st, int log, const logfiles::ContactRecord& rec) {
    CallHelp& h = *st.help;
    h.worked.add(logfiles::trimRight(rec.call), log, rememberedOf(rec.report));
    h.worked.freezeWhenDue();
    if (int m = minuteOf(rec.time); m >= 0) h.times.add(m);
}

// The call taken out is looked for in what the log still holds: the current log's CallList.
void unlogged(LoggerState& st, int log, const logfiles::ContactRecord& rec) {
    CallHelp& h = *st.help;
    const std::string call = logfiles::trimRight(rec.call);
    const bool current = log == st.bandPosition - 1;
    h.worked.setInLog(call, log, current && findDupe(st.calls, st.nextContact - 1, call) != 0);
    if (int m = minuteOf(rec.time); m >= 0) h.times.remove(m);
}

}  // namespace

void callHelpFollowsChange(LoggerState& st, const ContactChange& c) {
    CallHelp& h = *st.help;
    if (h.reading.valid()) {
        h.pending.push_back(c);
        return;
    }
    const int log = positionOf(st, c.log);
    switch (c.kind) {
        case ChangeKind::saved:
            if (!c.slots.empty()) logged(st, log, c.slots.front().contact);
            break;
        case ChangeKind::edited:
            if (c.before) unlogged(st, log, c.before->contact);
            if (!c.slots.empty()) logged(st, log, c.slots.front().contact);
            break;
        case ChangeKind::erased:
        case ChangeKind::deleted:
            if (c.before) unlogged(st, log, c.before->contact);
            break;
        case ChangeKind::erasedAll:
            h.worked = WorkedCalls{};
            h.times = ContactTimes{};
            break;
    }
    ++h.generation;
}

std::vector<std::string> callHelpFileLines(const LoggerState& st) {
    if (!st.help) return {};
    const CallHelp& h = *st.help;
    auto line = [](const FileState& f, std::string_view name) {
        if (f.kind == FileState::Kind::read) return withCount(f.where, f.calls);
        return fileLine(f, name);
    };
    return {line(h.databaseState, callfiles::databaseFileName), line(h.historyState, callfiles::historyFileName)};
}

}  // namespace logger
