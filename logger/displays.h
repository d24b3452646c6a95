// The live displays of the main screen, drawn from the point files on every pass.
#pragma once

#include "logger/state.h"

namespace logger {

void drawScorePanel(LoggerState& st);
void drawProvinceTable(LoggerState& st);
void drawMultiplierGrid(LoggerState& st);

}  // namespace logger
