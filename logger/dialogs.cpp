#include "logger/dialogs.h"

#include <algorithm>
#include <array>

#include "logger/callhelp.h"
#include "logger/devices.h"
#include "logger/displays.h"
#include "logger/fieldedit.h"
#include "logger/input.h"
#include "logger/maintenance.h"
#include "logger/screen.h"
#include "logger/writes.h"
#include "platform/format.h"

namespace logger {
namespace {

// The sign-in can be left or the program ended, nothing else. Its field stands on the entry
// line, whose clock, band title and reminder run on.
// The sign-in takes the entry line's place, so the lower right box stays as the entry line
// keeps it: the help with nothing typed, the rate, the devices.
void drawLowerRightBox(LoggerState& st) {
    drawDeviceStatus(st);
    followCallField(st, "");
    drawCallHelp(st);
}

FieldScreen signInScreen() {
    return FieldScreen{leaveOrQuitKeys(), [reminded = false](LoggerState& st, const Field&) mutable {
                           drawEntryLinePass(st, reminded);
                           drawLowerRightBox(st);
                       }};
}

// The new time is typed where the call sign is, after the clock's.
constexpr int clockCol = 20;

// The clock dialog's template and its prompt.
void drawClockTemplate(const LoggerState& st) {
    text::Screen& s = st.io.screen;
    text::blank(s, 10, 2, 51);
    setColour(st, st.palette.brightWhite);
    text::put(s, 10, 23, visible(st, 0), "HH:MM:SS");
    text::put(s, 11, clockCol, 31, "00:00:00");
    text::colour(s, visible(st, 0));
    text::print(s, " <<Enter correct time.");
}

enum class ClockEdit { complete, left, quit };

// The dialog's own digit loop: digits fill HH:MM:SS, colons come by themselves.
ClockEdit typeClock(LoggerState& st, std::string& typed) {
    text::Screen& s = st.io.screen;
    int position = 0;
    typed.clear();
    while (position < 8) {
        if (st.io.stopping()) return ClockEdit::quit;
        std::optional<kb::Key> key = readKey(st);
        text::colours(s, st.palette.brightWhite, st.palette.background);
        text::put(s, 11, timeCol, st.palette.brightWhite, plat::timeOfDay(st.io));
        text::put(s, 10, 12, visible(st, 0), "  Zulu");
        if (!key) continue;
        kb::Key k = *key;
        if (k == kb::esc || k == kb::altW) return ClockEdit::left;
        if (!k.extended() && k.ch >= '0' && k.ch <= '9') {
            ++position;
            text::put(s, 11, clockCol - 1 + position, st.palette.brightWhite, std::string(1, static_cast<char>(k.ch)));
            typed.push_back(static_cast<char>(k.ch));
            if (position == 2 || position == 5) {
                typed.push_back(':');
                ++position;
            }
        } else if (k == kb::backspace && position > 0) {
            text::put(s, 11, clockCol - 1 + position, st.palette.brightWhite, " ");
            --position;
            typed.resize(std::min<size_t>(typed.size(), position));
        } else {
            errorTone(st);
        }
    }
    return ClockEdit::complete;
}

}  // namespace

Flow signInOperator(LoggerState& st) {
    text::Screen& s = st.io.screen;
    std::string lastTime;
    if (auto lines = logfiles::readSignIns(st.dir); lines.ok() && !lines.value.empty()) {
        lastTime = lines.value.back().time;
        st.lastSignedIn = lines.value.back().operatorCall;
    }
    text::colour(s, visible(st, 0));
    text::blank(s, 10, 2, 51);
    // Operator.dat may hold anything; a call and a time of day fit their places on row 10.
    text::locate(s, 10, 2);
    text::print(s, st.lastSignedIn.substr(0, logfiles::callField.width) + " | " + lastTime.substr(0, 8));
    text::colour(s, st.palette.blinkYellow);
    text::print(s, "   Enter YOUR CALL for log.");
    // ALT O comes from the call field, whose marker and dots stand left of this one.
    setColour(st, st.palette.brightWhite);
    text::blank(s, 11, 20, 33);

    drawLowerRightBox(st);
    FieldResult call = editField(st, {11, 23, logfiles::callField.width, LetterDigitChars, signInScreen()});
    if (call.flow != Flow::done) return call.flow;
    if (!call.text.empty()) {
        // A sign-in is the operator in Presband.dat and its line in Operator.dat, both or neither;
        // memory takes the operator only when the files have it.
        logfiles::PresentBandState pb = st.presband;
        pb.operatorCall = call.text;
        const logfiles::SignIn line{plat::timeOfDay(st.io), call.text, st.currentFile};
        const std::string& dir = st.dir;
        ChangeOutcome out = writeTogether({
            presentBandChange(st, pb),
            {std::string(logfiles::operatorFile), [&] { return logfiles::appendSignIn(dir, line); }, [] { return FileError::none; }},
        });
        if (out.ok()) {
            st.presband = pb;
            st.lastSignedIn = call.text;
        } else {
            reportUnsaved(st, "NOT SIGNED IN", out);
        }
    }
    text::blank(s, 10, 2, 51);
    return Flow::done;
}

Flow setClock(LoggerState& st) {
    text::Screen& s = st.io.screen;
    while (true) {
        drawClockTemplate(st);
        std::string typed;
        ClockEdit edit = typeClock(st, typed);
        if (edit == ClockEdit::quit) return Flow::quit;
        if (edit == ClockEdit::left) return Flow::done;

        text::put(s, 10, 12, st.palette.brightWhite, "Press <ENTER> or ALT W to erase");
        std::optional<kb::Key> key = waitKey(st);
        if (!key) return Flow::quit;
        setColour(st, st.palette.brightWhite);
        text::blank(s, 11, 11, 42);
        drawEntryNumber(st);
        if (*key == kb::altW) continue;
        if (plat::setTimeOfDay(st.io, typed)) return Flow::done;
        errorTone(st);
    }
}

}  // namespace logger
