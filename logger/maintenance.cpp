#include "logger/maintenance.h"

namespace logger {

// Placeholders until the maintenance commands land.
Flow deleteLastContact(LoggerState&) { return Flow::restart; }
Flow eraseAll(LoggerState&) { return Flow::restart; }
Flow quitLogger(LoggerState&) { return Flow::quit; }

}  // namespace logger
