// The station of several positions as this logger sees it: its own contacts handed to the
// station link at every change, the other positions' contacts as they arrive (dupes across
// positions, the station's totals), positions on the same log told on row 10, and the station's
// page of ALT I. Without a station set, nothing here does anything and the logger is as alone.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/stationlog.h"
#include "logger/changes.h"
#include "logger/state.h"

namespace logger {

// At start-up, once the logs are loaded: the station of the settings, its link opened and this
// position's slots handed to it. A station that cannot be used is told on row 10.
void openStation(LoggerState& st);
bool stationSet(const LoggerState& st);

// Every change of this position's contacts (logger/changes.h).
void stationContactChanged(LoggerState& st, const ContactChange& change);

// Between keys of the call field: takes what arrived, says where this position is, and notes
// the positions that came onto its log.
void pumpStation(LoggerState& st);
// The next notice of the station for row 10 (the link's, a position on this log); empty: none.
std::string takeStationNews(LoggerState& st);

// Another position's contact of call in the current log; null when none has one.
const stationlog::Contact* stationDupe(LoggerState& st, std::string_view call);
// Row 10 shows that contact as a dupe, with the position that logged it, and DupeTones until a
// key; the contact is abandoned (restart), or quit when the program is stopping.
Flow showStationDupe(LoggerState& st, const stationlog::Contact& c, bool slashLayout);

// ALT N: the score box, the province table and the grid show the station's figures, or this
// position's again. False without a station (the key means nothing).
bool toggleStationFigures(LoggerState& st);
// The update step of the main screen: the station's figures, when they are shown.
void refreshStationFigures(LoggerState& st);
// The station's figures counted now: its own logs with the others' contacts, a call two
// positions logged once. Only with a station set.
void countStationFigures(LoggerState& st);
// The station's totals and tallies by BandList position, counted now (this position's own
// without a station).
const LogTotals& stationTotals(LoggerState& st);
const std::vector<logfiles::PointTally>& stationTallies(LoggerState& st);
// One position posts the station's score to the scoreboard: the one whose name sorts first of
// those whose link is up. A position alone, or whose link is down, posts.
bool postsStationScore(LoggerState& st);
// What the displays draw: the station's figures when ALT N chose them, else this position's.
const LogTotals& shownTotals(const LoggerState& st);
const logfiles::PointTally& shownTally(const LoggerState& st);
const std::vector<logfiles::PointTally>& shownTallies(const LoggerState& st);
// "OWN" or "STATION" for the title block; empty without a station.
std::string_view figuresTitle(const LoggerState& st);

// ALT I's second page: the broker, the link and each position, a line each (at most rows lines).
std::vector<std::string> stationPage(const LoggerState& st, int rows);

}  // namespace logger
