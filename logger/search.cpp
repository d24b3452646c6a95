#include "logger/search.h"

namespace logger {

// Placeholders until search and edit land.
Flow showLogList(LoggerState&) { return Flow::restart; }
Flow searchAndEdit(LoggerState&, std::string_view) { return Flow::restart; }

}  // namespace logger
