#include "logger/entry.h"

#include <array>
#include <string>

#include "logger/bandmode.h"
#include "logger/contact.h"
#include "logger/displays.h"
#include "logger/help.h"
#include "logger/maintenance.h"
#include "logger/printing.h"
#include "logger/scoring.h"
#include "logger/search.h"
#include "logger/startup.h"
#include "platform/format.h"

namespace logger {
namespace {

constexpr uint8_t markerRight = 16;  // the field marker
constexpr uint8_t markerLeft = 17;   // shown when the field is full

// What a hot key leaves the field editor to do.
enum class HotResult {
    stay,        // the field goes on as it was
    clearField,  // the field starts again, empty, with a maximum of 9 (after the clock)
    fieldDone,   // editField returns to its caller (a wipe in a report field)
    restart,
    quit,
    notHot,      // the key is not a hot key here after all
};

HotResult fromFlow(Flow f, HotResult otherwise) {
    if (f == Flow::quit) return HotResult::quit;
    if (f == Flow::restart) return HotResult::restart;
    return otherwise;
}

// After ALT C / ALT M the screen takes the new background and is redrawn from scratch.
HotResult repaint(LoggerState& st) {
    setColour(st, st.palette.brightWhite);
    text::clear(st.io.screen);
    return HotResult::restart;
}

HotResult loadAndRestart(LoggerState& st) {
    if (loadBandMode(st) != FileError::none) return HotResult::quit;
    return HotResult::restart;
}

HotResult help(LoggerState& st, FieldRequest&) { return fromFlow(showHotKeyHelp(st), HotResult::stay); }

HotResult nextColour(LoggerState& st, FieldRequest&) {
    applyColourPalette(st.palette);
    return repaint(st);
}

HotResult mono(LoggerState& st, FieldRequest&) {
    toggleMonoPalette(st.palette);
    return repaint(st);
}

// The restart that follows abandons the contact in progress; its field rules (report help,
// serial marker, province, digits only) must not reach the sign-in field before that.
HotResult signIn(LoggerState& st, FieldRequest&) {
    st.contact = ContactInProgress{};
    st.call = CallAnalysis{};
    return fromFlow(signInOperator(st), HotResult::restart);
}

HotResult printer(LoggerState& st, FieldRequest&) {
    togglePrinter(st);
    return HotResult::stay;
}

HotResult sound(LoggerState& st, FieldRequest&) {
    toggleSound(st);
    return HotResult::stay;
}

HotResult clock(LoggerState& st, FieldRequest&) { return fromFlow(setClock(st), HotResult::clearField); }

HotResult killLast(LoggerState& st, FieldRequest&) {
    Flow f = deleteLastContact(st);
    if (f == Flow::quit) return HotResult::quit;
    return loadAndRestart(st);
}

HotResult listLog(LoggerState& st, FieldRequest&) {
    if (st.nextContact <= 1) return HotResult::notHot;
    Flow f = showLogList(st);
    text::clear(st.io.screen);
    text::setWindow(st.io.screen, 1, 25);
    return fromFlow(f, HotResult::restart);
}

HotResult quit(LoggerState& st, FieldRequest&) { return fromFlow(quitLogger(st), HotResult::restart); }

HotResult wipe(LoggerState& st, FieldRequest&) {
    text::blank(st.io.screen, 11, 11, 42);
    return HotResult::restart;
}

HotResult search(LoggerState& st, FieldRequest& req) {
    Flow f = Flow::restart;
    if (req.position > 0) f = searchAndEdit(st, req.text.substr(0, req.position));
    return fromFlow(f, HotResult::restart);
}

HotResult bandUp(LoggerState& st, FieldRequest&) {
    stepBand(st, +1);
    return loadAndRestart(st);
}

HotResult bandDown(LoggerState& st, FieldRequest&) {
    stepBand(st, -1);
    return loadAndRestart(st);
}

HotResult otherMode(LoggerState& st, FieldRequest&) {
    carryCallForCrossCheck(st);
    if (switchMode(st) != FileError::none) return HotResult::quit;
    return loadAndRestart(st);
}

// Ctrl-W, Ctrl-X and Del: outside the report fields they abandon the contact; inside one
// they wipe the report so that contact entry asks it again.
HotResult wipeKey(LoggerState& st, FieldRequest& req) {
    ContactInProgress& c = st.contact;
    if (!c.inReportField) return HotResult::restart;
    if (req.lastKey == kb::ctrlW && req.position == 0) {
        c.serialMarker = false;
        st.call.dx = false;
        c.inReportField = false;
        return HotResult::restart;
    }
    if (!c.inSentField) c.received.clear();
    c.wiped = true;
    return HotResult::fieldDone;
}

struct HotKey {
    kb::Key key;
    HotResult (*action)(LoggerState&, FieldRequest&);
};

constexpr std::array<HotKey, 20> hotKeys = {{
    {kb::f1, help},       {kb::altH, help},     {kb::altC, nextColour}, {kb::altM, mono},
    {kb::altO, signIn},   {kb::altP, printer},  {kb::altS, sound},      {kb::altT, clock},
    {kb::altK, killLast}, {kb::altL, listLog},  {kb::altQ, quit},       {kb::altW, wipe},
    {kb::f8, search},     {kb::pgUp, bandUp},   {kb::pgDn, bandDown},   {kb::home, otherMode},
    {kb::end, otherMode}, {kb::ctrlW, wipeKey}, {kb::ctrlX, wipeKey},   {kb::del, wipeKey},
}};

const HotKey* findHotKey(kb::Key k) {
    for (const HotKey& h : hotKeys)
        if (h.key == k) return &h;
    return nullptr;
}

bool inSet(const std::string& set, kb::Key k) {
    return !k.extended() && k.ch != 0 && set.find(static_cast<char>(k.ch)) != std::string::npos;
}

void drawEmptyField(LoggerState& st, const FieldRequest& req, bool callSignField) {
    text::Screen& s = st.io.screen;
    s.cursorVisible = false;
    text::colour(s, 0);
    text::locate(s, req.row, req.col);
    text::print(s, std::string(req.maxLength > 0 ? req.maxLength - 1 : 0, '.'));
    text::print(s, "   ");
    text::colour(s, st.palette.brightWhite);
    if (callSignField) text::print(s, std::string(11, ' '));
    text::colour(s, 31);
    text::locate(s, req.row, req.col);
    text::printChar(s, markerRight);
    text::colour(s, 15);
}

void startField(LoggerState& st, FieldRequest& req, bool callSignField) {
    req.position = 0;
    req.text.clear();
    st.contact.serialMarker = false;
    drawEmptyField(st, req, callSignField);
}

// The clock, the serial marker's reset and the report prompt, then the band title and the
// half-hour CW reminder, refreshed on every pass. The reminder comes after the prompt, so on
// row 10, which both use, the reminder is the one seen. The clock belongs to the entry line:
// fields elsewhere (the search and edit window) leave it alone.
void refreshPass(LoggerState& st, FieldRequest& req, bool& reminderBeeped) {
    text::Screen& s = st.io.screen;
    std::string now = plat::timeOfDay(st.io);
    if (st.timeEntryFlag != 1 && req.row == 11) text::put(s, 11, 11, st.palette.brightWhite, now);
    if (req.position < 2) st.contact.serialMarker = false;
    reportPrompt(st, req);
    text::put(s, 6, 35, st.palette.brightWhite, st.bandTitle);
    std::string minutes = now.substr(3, 2);
    if (st.phoneLog && (minutes == "30" || minutes == "00") && now.substr(6, 2) < "10") {
        text::put(s, 10, 5, st.palette.blinkYellow, "Time to check for CW. Press <HOME> to switch");
        text::colour(s, 15);
        if (!reminderBeeped) {
            bell(st);
            reminderBeeped = true;
        }
    }
}

void typeCharacter(LoggerState& st, FieldRequest& req, kb::Key k) {
    text::Screen& s = st.io.screen;
    text::locate(s, req.row, req.col + req.position);
    text::printChar(s, k.ch);
    req.text.push_back(static_cast<char>(k.ch));
    ++req.position;
    text::colour(s, 31);
    text::locate(s, req.row, req.col + req.position);
    text::printChar(s, req.position == req.maxLength ? markerLeft : markerRight);
    text::colour(s, 15);
    automaticProvince(st, req);
}

void backspace(LoggerState& st, FieldRequest& req) {
    text::Screen& s = st.io.screen;
    text::colour(s, 31);
    text::locate(s, req.row, req.col + req.position - 1);
    text::printChar(s, markerLeft);
    text::colour(s, 0);
    text::print(s, ".");
    --req.position;
    req.text.resize(req.position);
    if (req.position == 0) {
        text::colour(s, 31);
        text::locate(s, req.row, req.col);
        text::printChar(s, markerRight);
    }
    text::colour(s, 15);
}

void finishField(LoggerState& st, FieldRequest& req) {
    req.text.resize(req.position);
    text::locate(st.io.screen, req.row, req.col + req.position);
    text::printChar(st.io.screen, ' ');
}

}  // namespace

std::optional<kb::Key> readKey(LoggerState& st) {
    auto k = plat::inkey(st.io);
    if (k) return kb::upper(*k);
    return std::nullopt;
}

std::optional<kb::Key> waitKey(LoggerState& st) {
    while (!st.io.stopping()) {
        if (auto k = readKey(st)) {
            st.lastKey = *k;
            return k;
        }
    }
    return std::nullopt;
}

int keyValue(kb::Key k) { return (!k.extended() && k.ch >= '1' && k.ch <= '9') ? k.ch - '0' : 0; }

Flow editField(LoggerState& st, FieldRequest& req) {
    const bool callSignField = req.isCallField;
    bool reminderBeeped = false;
    startField(st, req, callSignField);
    while (true) {
        if (st.io.stopping()) return Flow::quit;
        rulesBeforeKey(st, req);
        std::optional<kb::Key> key = readKey(st);
        rulesAfterKey(st, req);
        if (callSignField) crossModeAlert(st, req);
        refreshPass(st, req, reminderBeeped);
        if (!key) continue;

        kb::Key k = *key;
        req.lastKey = k;
        if (const HotKey* hot = findHotKey(k)) {
            HotResult r = hot->action(st, req);
            switch (r) {
                case HotResult::stay: continue;
                case HotResult::clearField:
                    req.maxLength = 9;
                    startField(st, req, callSignField);
                    continue;
                case HotResult::fieldDone: return Flow::done;
                case HotResult::restart: return Flow::restart;
                case HotResult::quit: return Flow::quit;
                case HotResult::notHot: break;
            }
        } else if (callSignField && k == kb::character('/') && req.position > 0) {
            return portableKey(st, req);
        } else if (inSet(st.allowedSet, k)) {
            if (req.position >= req.maxLength) {
                fullFieldClick(st);
            } else if (!reportHelpTakesKey(st, req, k)) {
                typeCharacter(st, req, k);
            }
            continue;
        } else if (k == kb::backspace && req.position > 0) {
            backspace(st, req);
            continue;
        } else if (k == kb::enter) {
            if (!reportEnter(st, req)) continue;
            finishField(st, req);
            return Flow::done;
        }
        badKeyTone(st);
    }
}

namespace {

enum class Point { restart, nextContact, callField };

void clearContact(LoggerState& st) {
    st.call = CallAnalysis{};
    st.contact = ContactInProgress{};
    text::blank(st.io.screen, 11, 11, 42);
}

// The band title of the list position the grid recorded.
void chooseBandTitle(LoggerState& st) {
    bool known = st.bandPosition >= 1 && st.bandPosition < static_cast<int>(BandTitles.size());
    st.bandTitle = known ? std::string(BandTitles[st.bandPosition]) : std::string();
}

void redrawMainScreen(LoggerState& st) {
    drawScorePanel(st);
    drawMultiplierGrid(st);
    chooseBandTitle(st);
    drawProvinceTable(st);
    drawBox(st, BoxParams{9, 1, 52, 6});
    drawFrameJunctions(st);
    text::blank(st.io.screen, 10, 2, 51);
    text::blank(st.io.screen, 11, 11, 42);
}

void showPendingMessage(LoggerState& st) {
    if (st.pendingMessage.empty()) return;
    text::put(st.io.screen, 10, 2, st.palette.blinkLightRed, st.pendingMessage.substr(0, 51));
    setColour(st, st.palette.brightWhite);
    st.pendingMessage.clear();
}

// Step 4 and 5: the call-sign field's flags and the entry banner of a young log.
void prepareCallField(LoggerState& st) {
    text::Screen& s = st.io.screen;
    st.contact.inCallField = true;
    st.contact.inReportField = false;
    st.call.canadian = false;
    text::blank(s, 10, 2, 51);
    if (st.tally.contacts < 4) text::put(s, 10, 12, 14, "> " + st.base + " Contact Data Entry <");
    setColour(st, st.palette.brightWhite);
}

// Back on the log a carried call came from: the title, the banner and the frame junctions
// follow the log now in use, and a typed time stays in view.
void showReturnedLog(LoggerState& st) {
    chooseBandTitle(st);
    drawFrameJunctions(st);
    prepareCallField(st);
    if (st.timeEntryFlag == 1 && !st.contact.time.empty())
        text::put(st.io.screen, 11, 11, st.palette.brightWhite, st.contact.time);
}

enum class Command { none, eraseAll, printLog, clockOn, clockOff };

Command typedCommand(std::string_view text) {
    if (text == "ERASEALL") return Command::eraseAll;
    if (text == "PRINTLOG") return Command::printLog;
    if (text == "CLOCKON") return Command::clockOn;
    if (text == "CLOCKOFF") return Command::clockOff;
    return Command::none;
}

}  // namespace

void entryLoop(LoggerState& st) {
    Point at = Point::restart;
    while (!st.io.stopping() && st.fatal == FileError::none) {
        if (at == Point::restart) {
            clearContact(st);
            at = Point::nextContact;
        }
        if (at == Point::nextContact) {
            redrawMainScreen(st);
            st.totalContacts = st.totals.totalContacts;
            if (st.timeEntryFlag == 1) {
                Flow f = askContactTime(st);
                if (f == Flow::quit) return;
                if (f == Flow::restart) {
                    at = Point::restart;
                    continue;
                }
            }
            at = Point::callField;
        }

        FieldRequest field = fieldAt(11, 20, 9);
        field.isCallField = true;
        prepareCallField(st);
        showPendingMessage(st);
        if (st.presband.operatorCall.empty() && st.lastSignedIn.empty()) {
            Flow f = signInOperator(st);
            if (f == Flow::quit) return;
            if (f == Flow::restart) {
                at = Point::restart;
                continue;
            }
        }
        if (st.returnPending) {
            if (returnIfPending(st) == Flow::quit) return;
            showReturnedLog(st);
        }
        st.allowedSet = std::string(CallSignChars);
        Flow f = editField(st, field);
        if (f == Flow::quit) return;
        if (f == Flow::restart) {
            at = Point::restart;
            continue;
        }
        if (field.text.empty()) {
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
            case Command::none: break;
        }
        switch (takeContact(st, field)) {
            case ContactEnd::saved: at = Point::nextContact; break;
            case ContactEnd::restart: at = Point::restart; break;
            case ContactEnd::askCallAgain: at = Point::callField; break;
            case ContactEnd::quit: return;
        }
    }
}

}  // namespace logger
