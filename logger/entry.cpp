#include "logger/entry.h"

#include <array>
#include <string>

#include "logger/bandmode.h"
#include "logger/callhelp.h"
#include "logger/contact.h"
#include "logger/crossmode.h"
#include "logger/cwkeys.h"
#include "logger/devices.h"
#include "logger/dialogs.h"
#include "logger/displays.h"
#include "logger/fieldedit.h"
#include "logger/help.h"
#include "logger/maintenance.h"
#include "logger/notice.h"
#include "logger/outward.h"
#include "logger/printing.h"
#include "logger/screen.h"
#include "logger/search.h"
#include "logger/station.h"
#include "logger/voicekeys.h"

namespace logger {
namespace {

// ---- The entry line's command keys -----------------------------------------------------------

KeyOutcome fromFlow(Flow f, KeyOutcome otherwise) {
    // Only done falls through to otherwise; a handler that passes restart there therefore treats
    // done and restart alike.
    if (f == Flow::quit) return KeyOutcome::quit;
    if (f == Flow::restart) return KeyOutcome::restart;
    return otherwise;
}

// After ALT C / ALT M the screen takes the new background and is redrawn from scratch.
KeyOutcome repaint(LoggerState& st) {
    setColour(st, st.palette.brightWhite);
    text::clear(st.io.screen);
    return KeyOutcome::restart;
}

KeyOutcome loadAndRestart(LoggerState& st) {
    // A failed load answers quit, so that entry does not go on with a log that was not loaded.
    if (loadBandMode(st) != FileError::none) return KeyOutcome::quit;
    return KeyOutcome::restart;
}

// A panel over the lower right box gives it back with what the entry line's pass draws there,
// before the next key is waited for.
KeyOutcome afterPanel(LoggerState& st, Flow f) {
    if (f == Flow::done) {
        drawDeviceStatus(st);
        drawCallHelp(st);
    }
    return fromFlow(f, KeyOutcome::stay);
}

KeyOutcome help(LoggerState& st, Field&) { return afterPanel(st, showHotKeyHelp(st)); }

KeyOutcome nextColour(LoggerState& st, Field&) {
    applyColourPalette(st.palette);
    return repaint(st);
}

KeyOutcome mono(LoggerState& st, Field&) {
    toggleMonoPalette(st.palette);
    return repaint(st);
}

KeyOutcome signIn(LoggerState& st, Field&) { return fromFlow(signInOperator(st), KeyOutcome::restart); }

KeyOutcome printer(LoggerState& st, Field&) {
    togglePrinter(st);
    return KeyOutcome::stay;
}

KeyOutcome sound(LoggerState& st, Field&) {
    toggleSound(st);
    return KeyOutcome::stay;
}

// setClock types over row 11 and blanks it, so the field's text is gone from the screen;
// clearField makes the field start empty to match.
KeyOutcome clock(LoggerState& st, Field&) { return fromFlow(setClock(st), KeyOutcome::clearField); }

KeyOutcome killLast(LoggerState& st, Field&) { return fromFlow(deleteLastContact(st), KeyOutcome::restart); }

KeyOutcome listLog(LoggerState& st, Field&) {
    // nextContact is 1 in an empty log, so there is nothing to list and the key counts as no
    // command.
    if (st.nextContact <= 1) return KeyOutcome::notHot;
    Flow f = showLogList(st);
    // The clearing and the full window of rows 1 to 25 come before the flow is looked at, so they
    // happen on quit too.
    text::clear(st.io.screen);
    text::setWindow(st.io.screen, 1, 25);
    return fromFlow(f, KeyOutcome::restart);
}

KeyOutcome quit(LoggerState& st, Field&) { return fromFlow(quitLogger(st), KeyOutcome::restart); }

KeyOutcome wipe(LoggerState& st, Field&) {
    text::blank(st.io.screen, 11, 11, 42);
    return KeyOutcome::restart;
}

KeyOutcome search(LoggerState& st, Field& f) {
    Flow flow = Flow::restart;
    // Only the text before the cursor is searched: position 3 in VE3AB looks for VE3. At position
    // 0 there is no search and the entry line just restarts.
    if (f.position > 0) flow = searchAndEdit(st, f.text.substr(0, f.position));
    return fromFlow(flow, KeyOutcome::restart);
}

KeyOutcome bandUp(LoggerState& st, Field&) {
    stepBand(st, +1);
    return loadAndRestart(st);
}

KeyOutcome bandDown(LoggerState& st, Field&) {
    stepBand(st, -1);
    return loadAndRestart(st);
}

KeyOutcome otherMode(LoggerState& st, Field&) {
    // The call must be carried before the switch, because the restart that follows resets st.call
    // and st.contact.
    carryCallForCrossCheck(st);
    if (switchMode(st) != FileError::none) return KeyOutcome::quit;
    return loadAndRestart(st);
}

// Ctrl-W, Ctrl-X and Del abandon the contact; a report field's rules make them wipe the report.
KeyOutcome abandon(LoggerState&, Field&) { return KeyOutcome::restart; }

KeyOutcome interfaces(LoggerState& st, Field&) { return afterPanel(st, showDevices(st)); }

// ALT N: this position's figures or the station's; a key without meaning when no station is set.
KeyOutcome stationFigures(LoggerState& st, Field&) {
    return toggleStationFigures(st) ? KeyOutcome::restart : KeyOutcome::notHot;
}

// F2-F7 and Esc: the voice keyer's in a phone log, the CW keyer's in a CW log.
template <int fkey>
KeyOutcome message(LoggerState& st, Field& f) {
    return st.phoneLog ? playVoice(st, fkey) : sendMessage(st, f, fkey);
}

KeyOutcome stopCw(LoggerState& st, Field&) { return st.phoneLog ? stopVoice(st) : stopSending(st); }
KeyOutcome record(LoggerState& st, Field&) { return recordVoice(st); }

KeyOutcome runOrSp(LoggerState& st, Field&) {
    switchRunMode(st);
    return KeyOutcome::stay;
}
KeyOutcome slower(LoggerState& st, Field&) { return changeSpeed(st, -1); }
KeyOutcome faster(LoggerState& st, Field&) { return changeSpeed(st, +1); }

constexpr std::array<HotKey, 33> entryKeys = {{
    {kb::f1, help},       {kb::altH, help},     {kb::altC, nextColour}, {kb::altM, mono},
    {kb::altO, signIn},   {kb::altP, printer},  {kb::altS, sound},      {kb::altT, clock},
    {kb::altK, killLast}, {kb::altL, listLog},  {kb::altQ, quit},       {kb::altW, wipe},
    {kb::f8, search},     {kb::pgUp, bandUp},   {kb::pgDn, bandDown},   {kb::home, otherMode},
    {kb::end, otherMode}, {kb::ctrlW, abandon}, {kb::ctrlX, abandon},   {kb::del, abandon},
    {kb::altI, interfaces}, {kb::altN, stationFigures},
    {kb::f2, message<2>}, {kb::f3, message<3>}, {kb::f4, message<4>},   {kb::f5, message<5>},
    {kb::f6, message<6>}, {kb::f7, message<7>}, {kb::esc, stopCw},      {kb::f9, slower},
    {kb::f10, faster},    {kb::altV, record},      {kb::altR, runOrSp},
}};

// The entry line as its fields see it: every command key of the hot-key help, and on each pass
// the clock, the band title, the half-hour reminder (which beeps once per field), the state
// of the radio and the keyer, the call-sign help and the rate.
FieldScreen entryLineScreen() {
    return FieldScreen{entryKeys, [reminded = false](LoggerState& st, const Field&) mutable {
                           drawEntryLinePass(st, reminded);
                           followKeyer(st);
                           followVoice(st);
                           drawDeviceStatus(st);
                           drawCallHelp(st);
                           outwardPass(st);
                       }};
}

// ---- The entry loop ------------------------------------------------------------------------------

enum class Point { restart, nextContact, callField };

void clearContact(LoggerState& st) {
    st.call = CallAnalysis{};
    st.contact = ContactInProgress{};
    text::blank(st.io.screen, 11, 11, 42);
}

void redrawMainScreen(LoggerState& st) {
    refreshMainScreen(st);
    drawScorePanel(st);
    drawMultiplierGrid(st);
    drawProvinceTable(st);
    drawBox(st, BoxParams{9, 1, 52, 6});
    drawFrameJunctions(st);
    text::blank(st.io.screen, 10, 2, 51);
    text::blank(st.io.screen, 11, 11, 42);
    prepareVoice(st);
}

// The call-sign field's start, and the entry banner of a young log.
void prepareCallField(LoggerState& st) {
    text::Screen& s = st.io.screen;
    // A call that is asked again gets here without clearContact, so the flag of the previous call
    // is reset here.
    st.call.canadian = false;
    text::blank(s, 10, 2, 51);
    if (st.tally.contacts < 4) text::put(s, 10, 12, 14, "> " + st.base + " Contact Data Entry <");
    setColour(st, st.palette.brightWhite);
}

// Back on the log a carried call came from: the title, the banner and the frame junctions
// follow the log now in use, and a typed time stays in view.
void showReturnedLog(LoggerState& st) {
    drawFrameJunctions(st);
    prepareCallField(st);
    if (st.timeEntryFlag == 1 && !st.contact.time.empty())
        text::put(st.io.screen, 11, timeCol, st.palette.brightWhite, st.contact.time);
}

enum class Command { none, eraseAll, printLog, clockOn, clockOff, resend };

Command typedCommand(std::string_view text) {
    if (text == "ERASEALL") return Command::eraseAll;
    if (text == "PRINTLOG") return Command::printLog;
    if (text == "CLOCKON") return Command::clockOn;
    if (text == "CLOCKOFF") return Command::clockOff;
    if (text == "RESEND") return Command::resend;
    return Command::none;
}

}  // namespace

void entryLoop(LoggerState& st) {
    const FieldScreen line = entryLineScreen();
    Point at = Point::restart;
    while (!st.io.stopping() && st.fatal == FileError::none) {
        if (at == Point::restart) {
            clearContact(st);
            at = Point::nextContact;
        }
        if (at == Point::nextContact) {
            redrawMainScreen(st);
            if (st.timeEntryFlag == 1) {
                Flow f = askContactTime(st, line);
                if (f == Flow::quit) return;
                if (f == Flow::restart) {
                    at = Point::restart;
                    continue;
                }
            }
            at = Point::callField;
        }

        prepareCallField(st);
        if (st.presband.operatorCall.empty() && st.lastSignedIn.empty()) {
            Flow f = signInOperator(st);
            if (f == Flow::quit) return;
            if (f == Flow::restart) {
                at = Point::restart;
                continue;
            }
        }
        // After a sign-in, whose prompt takes row 10: a start's notice is read at the call field.
        showNotice(st);
        if (st.returnPending) {
            if (returnIfPending(st) == Flow::quit) return;
            showReturnedLog(st);
        }
        FieldResult field = askCallSign(st, line);
        if (field.flow == Flow::quit) return;
        if (field.flow == Flow::restart) {
            at = Point::restart;
            continue;
        }
        if (field.text.empty()) {
            // In Run, Enter on the empty call field calls CQ, and the field waits for the answer.
            if (PreparedMessage cq = prepareEnterMessage(st, EnterPoint::emptyCall); cq.fkey != 0) {
                sendPrepared(st, cq);
                at = Point::callField;
                continue;
            }
            twoToneAlert(st);
            st.contact.received.clear();
            at = Point::restart;
            continue;
        }
        switch (typedCommand(field.text)) {
            case Command::eraseAll:
                setColour(st, st.palette.brightWhite);
                if (eraseAll(st) == Flow::quit) return;
                at = Point::restart;
                continue;
            case Command::printLog:
                printWholeLog(st);
                at = Point::restart;
                continue;
            case Command::clockOn:
                st.timeEntryFlag = 1;
                continue;
            case Command::clockOff:
                st.timeEntryFlag = 0;
                continue;
            case Command::resend:
                resendLog(st);
                if (!st.io.feed().enabled()) tell(st, Urgency::hint, "RESEND: no UDP feed is set");
                at = Point::restart;
                continue;
            case Command::none: break;
        }
        switch (takeContact(st, field.text, field.key, line)) {
            case ContactEnd::saved: at = Point::nextContact; break;
            case ContactEnd::restart: at = Point::restart; break;
            case ContactEnd::askCallAgain: at = Point::callField; break;
            case ContactEnd::quit: return;
        }
    }
}

}  // namespace logger
