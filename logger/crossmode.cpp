#include "logger/crossmode.h"

#include "logger/bandmode.h"
#include "logger/displays.h"
#include "logger/scoring.h"
#include "logger/screen.h"

namespace logger {
namespace {

// "needed on 40CW" after four arrows, right of the call field.
constexpr int alertRow = 11;
constexpr int alertCol = 33;
constexpr int alertWidth = 18;

}  // namespace

void carryCallForCrossCheck(LoggerState& st) {
    int last = st.nextContact - 1;
    st.carriedCall = std::string(st.calls.at(last));
}

bool crossModeAlert(LoggerState& st, Field& f) {
    if (!withinCarryWindow(st) || st.carriedCall.empty() || st.foundInOtherMode) return false;
    text::Screen& s = st.io.screen;
    errorTone(st);
    text::colour(s, st.palette.blinkYellow);
    text::locate(s, alertRow, alertCol);
    for (int i = 0; i < 4; ++i) text::printChar(s, 17);
    text::print(s, "needed on " + st.base);
    if (st.newMultiplier) text::put(s, 12, 42, st.palette.blinkLightRed, "NEW MULT!  ");
    text::colour(s, st.palette.brightWhite);
    text::locate(s, f.row, f.col);
    text::print(s, st.carriedCall);
    f.text = st.carriedCall;
    f.position = static_cast<int>(f.text.size());
    showFieldMarker(st, f);
    st.carriedCall.clear();
    st.lastSaveSeconds = 0;
    st.newMultiplier = false;
    st.returnPending = true;
    return true;
}

void clearCrossModeAlert(LoggerState& st) {
    setColour(st, st.palette.brightWhite);
    text::blank(st.io.screen, alertRow, alertCol, alertWidth);
    drawLastContactRow(st, alertRow + 1);  // under "NEW MULT!"
    setColour(st, st.palette.brightWhite);
}

Flow returnIfPending(LoggerState& st) {
    if (!st.returnPending) return Flow::done;
    // A switch reads the figures of the log it comes back to; a refused one leaves them as shown.
    if (switchMode(st) != FileError::none) return Flow::quit;
    drawMultiplierGrid(st);
    st.returnPending = false;
    return Flow::done;
}

}  // namespace logger
