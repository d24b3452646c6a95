/*
 * Brings the contacts of a station's other positions, read from cache files in the log directory,
 * into this position's figures. readStation gathers them into a StationEntry, which
 * addStationContacts turns into logged contacts and stationLine into a line of text. stationTally
 * recounts one log from its own records and the others' contacts, counting a call once.
 */
#include "prep/station.h"

#include <algorithm>
#include <filesystem>
#include <set>

#include "common/rules.h"
#include "common/strings.h"

namespace prep {
namespace {

// The key for comparing calls: cut to the width of the record's call field, so that a longer call
// from a cache matches its stored form.
std::string wanted(std::string_view call) { return logfiles::trimRight(call).substr(0, logfiles::callField.width); }

// Characters 11 to 15 of "yyyy-mm-dd hh:mm:ss"; a shorter text, such as the empty one of a
// position without contacts, gives "none".
std::string hoursMinutes(const std::string& utc) { return utc.size() >= 16 ? utc.substr(11, 5) : "none"; }

}  // namespace

StationEntry readStation(const std::string& dir) {
    StationEntry out;
    struct Found {
        stationlog::Cache cache;
        std::filesystem::file_time_type written;
    };
    std::vector<Found> found;
    std::error_code ec;
    // A directory that cannot be opened yields no entries, and the result is then an empty
    // StationEntry.
    for (const auto& e : std::filesystem::directory_iterator(dir.empty() ? "." : dir, ec)) {
        const std::string name = e.path().filename().string();
        // The length test comes first because the subtraction below would wrap round on a shorter
        // name.
        if (name.size() <= stationlog::cacheExtension.size() ||
            !strings::equalsIgnoringCase(name.substr(name.size() - stationlog::cacheExtension.size()),
                                         stationlog::cacheExtension) ||
            !e.is_regular_file(ec))
            continue;
        // The limit passed is 16 MiB. A file that cannot be read or parsed is passed over, and the
        // others still count.
        Result<std::string> bytes = logfiles::readFile(dir, name, 16u << 20);
        if (!bytes.ok()) continue;
        std::optional<stationlog::Cache> c = stationlog::parseAnyCache(bytes.value);
        if (!c) continue;
        // If the time cannot be read, last_write_time returns the earliest value, so that file
        // ranks as oldest.
        found.push_back({std::move(*c), e.last_write_time(ec)});
    }
    if (found.empty()) return out;
    // The most recently written cache decides which station and contest are meant; caches of
    // another one are left out below.
    const Found& newest = *std::max_element(found.begin(), found.end(),
                                            [](const Found& a, const Found& b) { return a.written < b.written; });
    out.tree = newest.cache.tree;
    for (Found& f : found) {
        if (f.cache.tree.station != out.tree.station || f.cache.tree.contest != out.tree.contest) continue;
        StationPosition p;
        p.name = f.cache.position;
        for (stationlog::Contact& c : f.cache.slots) {
            if (c.deleted) continue;
            // Comparing as text works because year-first times of fixed width sort in time order.
            p.newestUtc = std::max(p.newestUtc, c.utc);
            p.contacts.push_back(std::move(c));
        }
        // A position whose contacts are all deleted is still listed, with an empty newest time.
        out.others.push_back(std::move(p));
    }
    // Directory order is unspecified; sorting by name keeps the output steady.
    std::sort(out.others.begin(), out.others.end(),
              [](const StationPosition& a, const StationPosition& b) { return a.name < b.name; });
    return out;
}

void addStationContacts(std::vector<LoggedContact>& contacts, const StationEntry& station) {
    for (const StationPosition& p : station.others)
        for (const stationlog::Contact& c : p.contacts) {
            sidefile::Entry line;
            line.call = c.call;
            line.utc = c.utc;
            line.id = c.id;
            // Always live, since readStation has already dropped the deleted contacts.
            line.state = std::string(sidefile::live);
            contacts.push_back(LoggedContact{c.log, stationlog::recordOf(c), line});
        }
}

logfiles::PointTally stationTally(const std::vector<logfiles::ContactRecord>& own,
                                  const std::vector<stationlog::Contact>& others, const rules::PointValues& values,
                                  std::string_view bonusText) {
    std::vector<logfiles::ContactRecord> records;
    std::set<std::string> calls;
    // The insert comes last in the test, so an erased or faulty record does not claim its call and
    // another position's contact can still count.
    for (const logfiles::ContactRecord& r : own)
        if (!logfiles::isErased(r) && rules::recordFault(r) == rules::RecordFault::none && calls.insert(wanted(r.call)).second)
            records.push_back(r);
    std::vector<const stationlog::Contact*> byTime;
    for (const stationlog::Contact& c : others) byTime.push_back(&c);
    // Oldest first, those without a time last, equals in their given order. The earliest contact
    // with a call is thus the one kept.
    std::stable_sort(byTime.begin(), byTime.end(), [](const stationlog::Contact* a, const stationlog::Contact* b) {
        return !a->utc.empty() && (b->utc.empty() || a->utc < b->utc);
    });
    // Own records went in first and win: a call logged here and twice elsewhere counts once, from
    // the record here.
    for (const stationlog::Contact* c : byTime)
        if (calls.insert(wanted(c->call)).second) records.push_back(stationlog::recordOf(*c));
    return rules::recountTally(records, values, bonusText);
}

std::string stationLine(const StationEntry& station, const std::string& ownNewestUtc) {
    std::string line = "Station " + station.tree.station + ", " + station.tree.contest + ": here " +
                       hoursMinutes(ownNewestUtc);
    for (const StationPosition& p : station.others) line += ", " + p.name + " " + hoursMinutes(p.newestUtc);
    return line;
}

}  // namespace prep
