// The station's entry when this directory is one position of several: the other positions'
// contacts from the caches the logger keeps beside the logs (common/stationlog.h), without the
// broker. tallyup adds them to this position's own, so that the mail-in files hold every
// contact of the station once, in time order, and the score counts a call that two positions
// logged on one band and mode once.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/logfiles.h"
#include "common/rules.h"
#include "common/stationlog.h"
#include "prep/exportdata.h"

namespace prep {

struct StationPosition {
    std::string name;
    std::vector<stationlog::Contact> contacts;  // live ones, in log and record order
    std::string newestUtc;                      // the save of its newest contact held; "" none
};

struct StationEntry {
    stationlog::Tree tree;
    std::vector<StationPosition> others;
    bool any() const { return !others.empty(); }
};

// The caches in dir of one station's contest: the station and contest of the cache written
// last, so that last year's caches beside this year's are left out. None: no station.
StationEntry readStation(const std::string& dir);

// The others' contacts after this position's own, with their save's time and id as side lines.
void addStationContacts(std::vector<LoggedContact>& contacts, const StationEntry& station);

// A log's tally over its contacts of every position, a call counted once (the first saved).
logfiles::PointTally stationTally(const std::vector<logfiles::ContactRecord>& own,
                                  const std::vector<stationlog::Contact>& others, const rules::PointValues& values,
                                  std::string_view bonusText);

// The score screen's line naming each position with the time of its newest contact held:
// "Station VE3ABC, canada-day-2027: here 18:04, mult 17:59, pos3 none".
std::string stationLine(const StationEntry& station, const std::string& ownNewestUtc);

}  // namespace prep
