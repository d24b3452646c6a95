#include "logger/crossmode.h"

#include "logger/bandmode.h"
#include "logger/displays.h"
#include "logger/scoring.h"
#include "logger/screen.h"

namespace logger {

void carryCallForCrossCheck(LoggerState& st) {
    int last = st.nextContact - 1;
    st.carriedCall = std::string(st.calls.at(last));
}

void crossModeAlert(LoggerState& st, Field& f) {
    if (!withinCarryWindow(st) || st.carriedCall.empty() || st.foundInOtherMode) return;
    text::Screen& s = st.io.screen;
    errorTone(st);
    text::colour(s, st.palette.blinkYellow);
    text::locate(s, 11, 33);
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
