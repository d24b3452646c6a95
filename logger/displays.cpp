#include "logger/displays.h"

namespace logger {

// Placeholders until the displays land.
void drawScorePanel(LoggerState&) {}
void drawProvinceTable(LoggerState&) {}
void drawMultiplierGrid(LoggerState&) {}

}  // namespace logger
