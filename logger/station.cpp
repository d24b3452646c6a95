/*
 * Keeps one logger in step with the other positions of its station. Own contacts go out through
 * the station link, all of them when it opens and then at each change, while arrivals land in the
 * table of others that the dupe check and the station's figures read. The shared state is the
 * StationView in st.station; functions reach the link through linkOf, and without a link they do
 * nothing or fall back to this position's own figures. openStation comes first, then pumpStation
 * runs regularly. Drawing only reads the last count, so countStationFigures must have run before
 * the shown figures are right.
 */
#include "logger/station.h"

#include <algorithm>
#include <deque>
#include <map>
#include <set>

#include "common/rules.h"
#include "common/sidefile.h"
#include "logger/scoring.h"
#include "logger/screen.h"
#include "platform/format.h"

namespace logger {

// The station as this logger keeps it; LoggerState holds it only while a station is set.
struct StationView {
    // Stays empty when the settings gave a problem instead of a position.
    std::string position;
    std::string problem;  // why there is no link although the settings name a broker
    // Changed by takeArrivals alone; the dupe check and the count read it.
    stationlog::Table others;
    std::set<std::pair<std::string, int>> ownSlots;  // log, record: what the link was given
    std::set<std::string> sharing;  // "position@log" of the others on this position's log
    // Notices found by pumpStation, handed out one at a time by takeStationNews.
    std::deque<std::string> news;
    // What announce last sent. The empty log and the -1 below make the first call differ from any
    // real count, so it goes out even with 0 contacts.
    std::string announcedLog;
    int announcedContacts = -1;
    bool showStation = false;
    // The results of the last countStationFigures, this and the two below; they are not kept
    // current between counts.
    LogTotals totals;
    std::vector<logfiles::PointTally> tallies;
    logfiles::PointTally current;
};

namespace {

// The test of st.station comes first, so a non-null result also means that the view may be
// dereferenced; callers rely on that.
station::StationLink* linkOf(const LoggerState& st) { return st.station ? st.io.station() : nullptr; }

std::string utcOf(const plat::ClockReading& t) {
    auto two = [](int v) { return numtext::zeroPadded(v, 2); };
    return std::to_string(t.year) + "-" + two(t.month) + "-" + two(t.day) + "T" + two(t.hour) + ":" + two(t.minute) +
           ":" + two(t.second) + "Z";
}

// Calls from the files and from other positions pass through the same trim and cut, so that
// padding or an overlong call does not make two equal calls differ.
std::string wanted(std::string_view call) { return logfiles::trimRight(call).substr(0, logfiles::callField.width); }

// What the side line of a slot adds to its record: the revision, the save's time, the id.
void addSideLine(stationlog::Contact& c, const std::optional<sidefile::Entry>& e) {
    // Without a side line the contact stays as its record made it. A time or id that fails its
    // check is left out in the same way, and a deleted contact does not take the line's time.
    if (!e) return;
    c.rev = sidefile::revisionOf(e);
    if (!c.deleted && sidefile::validUtc(e->utc)) c.utc = e->utc;
    if (sidefile::validId(e->id)) c.id = e->id;
}

// This position's slots of one log as its files hold them: every record up to the last contact.
std::vector<stationlog::Contact> slotsOfLog(const LoggerState& st, const std::string& log) {
    // Records are numbered from 1 while the vector counts from 0. With five records of which 2 and
    // 5 are erased, last becomes 4: slots 1 to 4 go out, the erased 2 among them, and the erased
    // tail is dropped. A log that cannot be read gives no slots.
    std::vector<stationlog::Contact> out;
    Result<std::vector<logfiles::ContactRecord>> records = logfiles::readAllContacts(st.dir, log);
    if (!records.ok()) return out;
    int last = 0;
    for (size_t i = 0; i < records.value.size(); ++i)
        if (!logfiles::isErased(records.value[i])) last = static_cast<int>(i) + 1;
    const std::string base = logfiles::baseName(log);
    Result<sidefile::Reading> side = sidefile::read(st.dir, log);
    for (int n = 1; n <= last; ++n) {
        stationlog::Contact c = stationlog::contactOf(st.station->position, base, n, records.value[n - 1]);
        // A side line counts only when it describes the record as it now stands; otherwise its
        // revision, time and id would be put on a different contact. A missing line is tested as
        // an empty entry, and addSideLine then adds nothing.
        if (side.ok() && sidefile::describes(side.value.log.at(n).value_or(sidefile::Entry{}), records.value[n - 1]))
            addSideLine(c, side.value.log.at(n));
        out.push_back(std::move(c));
    }
    return out;
}

int ownContacts(const LoggerState& st) { return static_cast<int>(st.totals.totalContacts); }

void announce(LoggerState& st, station::StationLink& link) {
    StationView& v = *st.station;
    const int contacts = ownContacts(st);
    // pumpStation comes here on every pass, so a status goes out only when the log or the number
    // of contacts has changed.
    if (v.announcedLog == st.base && v.announcedContacts == contacts) return;
    v.announcedLog = st.base;
    v.announcedContacts = contacts;
    link.announce(stationlog::Status{v.position, st.base, contacts, true, {}});
}

void takeArrivals(LoggerState& st, station::StationLink& link) {
    for (const stationlog::Contact& c : link.takeArrived()) {
        st.station->others.apply(c);
        st.outward.changed = true;  // the station's score moved: the scoreboard is due again
    }
}

// Gives the time of day, with whole days dropped by the modulo. 45296000 ms is 45296 s, which
// gives 12:34:56. Zero or less means that nothing was heard.
std::string heardText(int64_t ms) {
    if (ms <= 0) return "not heard this run";
    const int64_t s = (ms / 1000) % 86400;
    auto two = [](int64_t v) { return numtext::zeroPadded(static_cast<long>(v), 2); };
    return "heard " + two(s / 3600) + ":" + two(s / 60 % 60) + ":" + two(s % 60);
}

// Pads a short text and cuts a long one, so the columns of the page line up whatever the names
// are.
std::string fitted(std::string s, size_t width) {
    s.resize(width, ' ');
    return s;
}

}  // namespace

// Ends in one of three ways: no station at all, a view that holds only a problem, or an open link
// with this position's slots published. The logs in st.bandList must be known by then, since the
// slots are read from them.
void openStation(LoggerState& st) {
    const plat::ClockReading today = plat::now(st.io);
    station::Setup setup = station::chooseStation(st.io.settings, today.year, today.month, today.day, st.dir);
    if (!setup.choice && setup.problem.empty()) return;
    // The view is made for a failed setup too, because stationPage shows its problem. From here on
    // st.station alone does not mean that there is a link.
    st.station = std::make_shared<StationView>();
    StationView& v = *st.station;
    if (!setup.choice) {
        v.problem = setup.problem;
        st.deviceNews.waiting.push_back(setup.problem);
        return;
    }
    v.position = setup.choice->position;
    std::string error;
    if (!st.io.openStation(*setup.choice, error)) {
        v.problem = "Station link off: " + error;
        st.deviceNews.waiting.push_back(v.problem);
        return;
    }
    std::vector<stationlog::Contact> slots;
    for (const std::string& log : st.bandList)
        for (stationlog::Contact& c : slotsOfLog(st, log)) {
            // Remembered because erasing everything later builds its tombstones from this set and
            // not from the files.
            v.ownSlots.insert({c.log, c.record});
            slots.push_back(std::move(c));
        }
    // The slots of all logs go in one call, and the status with the contact count follows them.
    st.io.station()->publish(std::move(slots));
    announce(st, *st.io.station());
}

bool stationSet(const LoggerState& st) { return linkOf(st) != nullptr; }

void stationContactChanged(LoggerState& st, const ContactChange& change) {
    // The others' caches go with the rest of the contest's files, station or none.
    if (change.kind == ChangeKind::erasedAll) logfiles::removeByExtension(st.dir, stationlog::cacheExtension);
    station::StationLink* link = linkOf(st);
    if (link == nullptr) return;
    StationView& v = *st.station;
    std::vector<stationlog::Contact> slots;
    if (change.kind == ChangeKind::erasedAll) {
        // Every slot the broker holds of this position becomes a tombstone.
        for (const auto& [log, record] : v.ownSlots) {
            stationlog::Contact gone;
            gone.position = v.position;
            gone.log = log;
            gone.record = record;
            gone.deleted = true;
            // Each tombstone carries the time of the erasure, not that of the contact it replaces.
            gone.utc = utcOf(plat::now(st.io));
            slots.push_back(gone);
        }
    } else {
        const std::string base = logfiles::baseName(change.log);
        for (const ChangedSlot& s : change.slots) {
            stationlog::Contact c = stationlog::contactOf(v.position, base, s.record, s.contact);
            // This leaves the time of a deleted contact alone; the branch below gives it the
            // present time.
            addSideLine(c, s.line);
            // The operator signed in logged a saved contact; an edit keeps whoever logged it.
            if (c.deleted) c.utc = utcOf(plat::now(st.io));
            else if (change.kind == ChangeKind::saved) c.operatorCall = st.presband.operatorCall;
            // A set, so editing a slot again adds nothing, while a new record becomes known for a
            // later erasure of everything.
            v.ownSlots.insert({base, s.record});
            slots.push_back(std::move(c));
        }
    }
    link->publish(std::move(slots));
}

void pumpStation(LoggerState& st) {
    station::StationLink* link = linkOf(st);
    if (link == nullptr) return;
    takeArrivals(st, *link);
    announce(st, *link);
    StationView& v = *st.station;
    // Built afresh on each pass and compared with the previous one, so a position is told once
    // when it comes onto this log. If it goes offline or changes log and then returns, it is told
    // again.
    std::set<std::string> sharing;
    for (const station::Position& p : link->positions()) {
        if (!p.online || p.log.empty() || p.log != st.base) continue;
        const std::string key = p.name + "@" + p.log;
        sharing.insert(key);
        if (v.sharing.count(key) == 0) v.news.push_back("Position " + p.name + " is on " + p.log + " too");
    }
    // Replaced only after the loop, which still needs the previous set for its comparison.
    v.sharing = std::move(sharing);
}

// The view's own notices go before the link's, one for each call, so the caller asks again until
// it gets an empty text.
std::string takeStationNews(LoggerState& st) {
    if (!st.station) return {};
    StationView& v = *st.station;
    if (!v.news.empty()) {
        std::string n = std::move(v.news.front());
        v.news.pop_front();
        return n;
    }
    station::StationLink* link = linkOf(st);
    return link != nullptr ? link->takeNews() : std::string();
}

// The pointer comes from the others' table, so use it before arrivals are applied to that table
// again.
const stationlog::Contact* stationDupe(LoggerState& st, std::string_view call) {
    station::StationLink* link = linkOf(st);
    if (link == nullptr) return nullptr;
    takeArrivals(st, *link);
    const std::string w = wanted(call);
    // A blank call field is no call and matches nothing.
    if (w.empty()) return nullptr;
    return st.station->others.firstWithCall(st.base, w);
}

Flow showStationDupe(LoggerState& st, const stationlog::Contact& c, bool slashLayout) {
    text::Screen& s = st.io.screen;
    const int shift = slashLayout ? 3 : 0;
    text::blank(s, 10, 2, 51);
    text::put(s, 10, 2, st.palette.lightCyan, c.position.substr(0, 8));
    // The size is capped before the subtraction because it is unsigned: a text longer than 8 would
    // otherwise wrap round to a huge padding. "12:34" gets three spaces, and ten characters get
    // none. The call below is padded to 9 in the same way.
    text::put(s, 10, slashLayout ? 14 : timeCol, st.palette.white, c.time + std::string(8 - std::min<size_t>(8, c.time.size()), ' '));
    text::put(s, 10, 20 + shift, st.palette.brightWhite, c.call + std::string(9 - std::min<size_t>(9, c.call.size()), ' '));
    text::put(s, 10, 30 + shift, st.palette.lightGreen, c.received.substr(0, 10));
    text::put(s, 10, 41, st.palette.blinkYellow, "<<D U P E ");
    setColour(st, st.palette.brightWhite);
    if (!dupeTonesUntilKey(st)) return Flow::quit;
    text::blank(s, 9, 31, 22);
    return Flow::restart;
}

// Only flips the choice. The figures are counted by the next refreshStationFigures, so that has to
// run before the displays are drawn.
bool toggleStationFigures(LoggerState& st) {
    if (!stationSet(st)) return false;
    st.station->showStation = !st.station->showStation;
    return true;
}

// Counting reads every log file again, so it is skipped while the displays show this position's
// own figures.
void refreshStationFigures(LoggerState& st) {
    if (!stationSet(st) || !st.station->showStation) return;
    countStationFigures(st);
}

bool postsStationScore(LoggerState& st) {
    if (!stationSet(st)) return true;
    station::StationLink* link = linkOf(st);
    if (link == nullptr) return true;
    // Each logger decides this for itself from the list of positions, with no message between
    // them. With RUN1 and RUN2 online, RUN2 gets false; once RUN1 is offline, RUN2 posts. The
    // comparison is strict, so an entry with its own name would not stop it.
    const std::string& own = st.station->position;
    for (const station::Position& p : link->positions())
        if (p.online && p.name < own) return false;
    return true;
}

const LogTotals& stationTotals(LoggerState& st) {
    if (!stationSet(st)) return st.totals;
    countStationFigures(st);
    return st.station->totals;
}

// Counts nothing itself: these are the tallies of the last countStationFigures, so call
// stationTotals first when they must be current.
const std::vector<logfiles::PointTally>& stationTallies(LoggerState& st) {
    return stationSet(st) ? st.station->tallies : st.logTallies;
}

// Merges each log of st.bandList with the others' contacts on it, recounts the points and stores
// tallies, totals and the current log's tally in the view. It dereferences st.station unchecked,
// so callers test stationSet first.
void countStationFigures(LoggerState& st) {
    StationView& v = *st.station;
    if (station::StationLink* link = linkOf(st)) takeArrivals(st, *link);
    // The others' contacts by log, oldest first, so that a call two positions logged counts
    // for the one that logged it first.
    std::map<std::string, std::vector<stationlog::Contact>> byLog;
    for (const std::string& p : v.others.positions())
        for (stationlog::Contact& c : v.others.slotsOf(p))
            if (!c.deleted) byLog[c.log].push_back(std::move(c));
    for (auto& [log, contacts] : byLog)
        std::stable_sort(contacts.begin(), contacts.end(), [](const stationlog::Contact& a, const stationlog::Contact& b) {
            // The UTC text runs from year to second in fixed widths, so comparing text compares
            // times. A contact without a time goes after those that have one, and two without keep
            // their order because the sort is stable.
            return !a.utc.empty() && (b.utc.empty() || a.utc < b.utc);
        });
    const rules::PointValues values = rules::pointValues(st.presband);
    // Starts at 1 and grows by the DX contacts of each log as unionOf runs: logs with 3 and 2 of
    // them leave 6 for totalsOf. The tallies must therefore be built before the totals.
    double dxSerial = 1;
    // The first record to bring a call keeps it: this position's records go in first, then the
    // others' in time order. The merged list is recounted as a whole, since adding up separate
    // tallies would count shared calls twice.
    auto unionOf = [&](const std::string& log) {
        std::vector<logfiles::ContactRecord> records;
        std::set<std::string> calls;
        if (Result<std::vector<logfiles::ContactRecord>> own = logfiles::readAllContacts(st.dir, log); own.ok())
            for (const logfiles::ContactRecord& r : own.value)
                // A record set aside counts for nothing, and takes no call from another position.
                if (!logfiles::isErased(r) && rules::recordFault(r) == rules::RecordFault::none &&
                    calls.insert(wanted(r.call)).second)
                    records.push_back(r);
        // The others' contacts are keyed by base name, so the list entry is reduced to that. A log
        // nobody else has used yields an empty list.
        for (const stationlog::Contact& c : byLog[logfiles::baseName(log)])
            if (calls.insert(wanted(c.call)).second) records.push_back(stationlog::recordOf(c));
        const rules::Recount counted = rules::recount(records, values, st.bonusText);
        dxSerial += counted.dxContacts;
        return counted.tally;
    };
    v.tallies.clear();
    for (size_t i = 0; i < st.bandList.size() && i < static_cast<size_t>(maxBandPositions); ++i)
        v.tallies.push_back(unionOf(st.bandList[i]));
    v.totals = totalsOf(v.tallies, dxSerial);
    // Band positions count from 1, so position 3 reads tallies[2]. A position outside the list
    // falls back to this position's own tally.
    v.current = st.bandPosition >= 1 && st.bandPosition <= static_cast<int>(v.tallies.size())
                    ? v.tallies[st.bandPosition - 1]
                    : st.tally;
}

// Like the two below, it returns a reference to the last count and never counts, so drawing stays
// quick.
const LogTotals& shownTotals(const LoggerState& st) {
    return stationSet(st) && st.station->showStation ? st.station->totals : st.totals;
}

const logfiles::PointTally& shownTally(const LoggerState& st) {
    return stationSet(st) && st.station->showStation ? st.station->current : st.tally;
}

const std::vector<logfiles::PointTally>& shownTallies(const LoggerState& st) {
    return stationSet(st) && st.station->showStation ? st.station->tallies : st.logTallies;
}

std::string_view figuresTitle(const LoggerState& st) {
    if (!stationSet(st)) return {};
    return st.station->showStation ? "STATION" : "OWN";
}

std::vector<std::string> stationPage(const LoggerState& st, int rows) {
    std::vector<std::string> lines;
    station::StationLink* link = linkOf(st);
    if (link == nullptr) {
        // A station that failed to open shows its reason; with no view at all, none was set.
        lines.push_back("Station: " + (st.station ? st.station->problem : std::string("none: KESTREL_STATION is not set")));
        return lines;
    }
    station::Description d = link->describe();
    lines.push_back("Broker:  " + d.broker);
    std::string linkText = "Link:    " + d.link;
    if (d.link != "up" && !d.problem.empty()) linkText += ": " + d.problem;
    if (d.refused > 0) linkText += "; " + std::to_string(d.refused) + " messages refused (" + d.lastRefusal + ")";
    lines.push_back(linkText);
    std::vector<std::string> positions;
    // This position comes first, with its log and count taken from the logger's own state and not
    // from the link's list.
    positions.push_back(fitted(st.station->position + " (here)", 14) + fitted(st.base, 6) +
                        std::to_string(ownContacts(st)) + " contacts");
    for (const station::Position& p : link->positions())
        positions.push_back(fitted(p.name, 14) + fitted(p.online ? p.log : "-", 6) + fitted(std::to_string(p.contacts) + " contacts", 15) +
                            (p.online ? heardText(p.lastHeardMs) : "offline"));
    // The broker and link lines take two of the rows. With rows 6 and eight positions, room is 4:
    // three positions are listed and the fourth line reads "and 5 more positions". With two rows
    // or fewer no position is shown.
    const size_t room = rows > 2 ? static_cast<size_t>(rows - 2) : 0;
    for (size_t i = 0; i < positions.size() && i < room; ++i) {
        if (i + 1 == room && positions.size() > room) {
            lines.push_back("and " + std::to_string(positions.size() - i) + " more positions");
            break;
        }
        lines.push_back(positions[i]);
    }
    return lines;
}

}  // namespace logger
