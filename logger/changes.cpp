#include "logger/changes.h"

#include "logger/station.h"

namespace logger {

void contactChanged(LoggerState& st, const ContactChange& change) { stationContactChanged(st, change); }

}  // namespace logger
