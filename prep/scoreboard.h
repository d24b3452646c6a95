// The station's running score as the public contest scoreboards take it: the "dynamicresults"
// XML document, with the entry's category in Cabrillo 3.0 values and a breakdown of contacts,
// points and multipliers by band and mode. A writer of the mail-in family: a pure function of
// the entry answers and the logs' tallies.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/logfiles.h"
#include "prep/state.h"

namespace prep {

// One band/mode log's figures, by its name ("40CW").
struct LogScore {
    std::string logName;
    logfiles::PointTally tally;
};

struct ScoreboardPost {
    const EntryInfo& entry;
    std::string call;       // the station's call
    std::vector<LogScore> logs;
    double score = 0;       // the claimed score, by the one rule both programs use
    std::string timestamp;  // "yyyy-mm-dd hh:mm:ss", UTC
    std::string software;   // "Kestrel"
    std::string version;
};

// The scoreboards' band names: metres on HF, the band's MHz on 6 m and 2 m.
std::string_view scoreboardBand(std::string_view metres);

std::string dynamicResultsXml(const ScoreboardPost& p);

}  // namespace prep
