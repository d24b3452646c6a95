#include "logger/help.h"

#include <string>
#include <string_view>

#include "common/version.h"
#include "logger/callhelp.h"
#include "logger/cwkeys.h"
#include "logger/devices.h"
#include "logger/displays.h"
#include "logger/input.h"
#include "logger/screen.h"
#include "platform/format.h"

namespace logger {
namespace {

constexpr int panelCol = 55;
constexpr int panelLastCol = 78;  // column 79 is the panel's frame
constexpr int yellow = 14;
constexpr int promptContacts = 10;  // "Most prompts disappear after 10 contacts."
constexpr size_t chiefOpRoom = 8;   // the columns after "ALT O  Chief OP " inside the frame

// Panel text that comes from files (an operator call, a port number) could run into the
// frame; it is cut at the last inside column.
void panelPrint(const LoggerState& st, int fg, std::string_view s) {
    text::Screen& sc = st.io.screen;
    text::colour(sc, fg);
    int room = sc.col <= panelLastCol ? panelLastCol - sc.col + 1 : 0;
    text::print(sc, s.substr(0, static_cast<size_t>(room)));
}

void panelLine(const LoggerState& st, int row, std::string_view s) {
    setColour(st, st.palette.white);
    text::locate(st.io.screen, row, panelCol);
    panelPrint(st, st.palette.white, s);
}

std::string_view onOff(int flag) { return OnOffTexts[flag == 1 ? 1 : 0]; }

void drawColourLines(const LoggerState& st) {
    const ScreenPalette& p = st.palette;
    panelLine(st, 6, "ALT C  ");
    if (p.background == 1) {
        panelPrint(st, p.white, "Toggle Background");
    } else if (p.background == 0 || p.background == 15) {
        text::colours(st.io.screen, yellow, 1);
        panelPrint(st, yellow, "COLOR Palette");
        setColour(st, p.white);
    }
    if (p.background == 1) {
        text::colours(st.io.screen, 0, 15);
        text::locate(st.io.screen, 7, panelCol);
        panelPrint(st, 0, "ALT M  MONO Palette");
        setColour(st, p.white);
    } else {
        panelLine(st, 7, "ALT M  MONO Palette");
    }
}

void drawRadioLine(const LoggerState& st) {
    const ScreenPalette& p = st.palette;
    setColour(st, p.lightBlue);
    text::locate(st.io.screen, 11, panelCol);
    panelPrint(st, p.lightBlue, "ALT I  ");
    RadioLine line = radioHelpLine(st);
    panelPrint(st, line.radio ? yellow : p.lightBlue, line.text);
    setColour(st, p.white);
}

// The keyers' keys, in the rows the panel leaves free, while they act: the voice keyer's in a
// phone log, the CW keyer's in a CW log with a keyer set.
void drawKeyerLines(const LoggerState& st) {
    if (st.phoneLog) {
        panelLine(st, 18, "F2-F7  Voice messages");
        panelLine(st, 19, "ESC    Stop the message");
        panelLine(st, 22, "ALT V  Record a message");
        return;
    }
    if (!keyerInUse(st)) return;
    panelLine(st, 18, "F2-F7  CW messages");
    panelLine(st, 19, "ESC    Stop sending CW");
    panelLine(st, 22, "F9/F10 CW speed.. ");
    panelPrint(st, yellow, std::to_string(st.io.keyer().speed()) + " WPM");
}

std::string lastLoggedCall(const LoggerState& st) {
    return std::string(st.calls.at(st.nextContact - 1));
}

void drawHotKeyPanel(const LoggerState& st) {
    const ScreenPalette& p = st.palette;
    panelLine(st, 2, "HOME   Chk 4 CW<>PH dupe");
    panelLine(st, 3, "PG UP  Move UP a band ");
    panelLine(st, 4, "PG DN  Move DOWN a band ");
    panelLine(st, 5, "--+F8  WildCard Search");
    drawColourLines(st);
    panelLine(st, 8, "ALT W  Wipe Field    ");
    panelLine(st, 9, "CTR W  Wipe Line     ");
    panelLine(st, 10, "ALT T  Set");
    drawRadioLine(st);
    panelLine(st, 12, "ALT L  List ");
    panelPrint(st, yellow, st.base);
    panelPrint(st, p.white, " LOG");
    panelLine(st, 13, "ALT S  Sound.. Now ");
    panelPrint(st, yellow, onOff(st.soundFlag));
    panelLine(st, 14, "ALT Q  Exit to the shell");
    panelLine(st, 15, "ALT K  Kills ");
    panelPrint(st, yellow, lastLoggedCall(st));
    // A call of nine characters does not fit after the whole label; the label gives way.
    const std::string& op = st.presband.operatorCall;
    panelLine(st, 16, op.size() <= chiefOpRoom ? "ALT O  Chief OP " : "ALT O  Chf OP ");
    panelPrint(st, yellow, op);
    panelLine(st, 17, "ALT P  Printer. Now ");
    panelPrint(st, yellow, onOff(st.printerFlag));
    drawKeyerLines(st);
    panelLine(st, 23, "F1     Page 2: more keys");
    setColour(st, p.white);
    if (promptsShown(st)) {
        text::put(st.io.screen, 20, 56, yellow, "Most prompts disappear");
        text::put(st.io.screen, 21, 58, yellow, "after 10 contacts.");
    }
    text::put(st.io.screen, 24, panelCol, p.blinkYellow, ">Press any key to exit<");
    setColour(st, p.white);
}

// The second page: the keys of the quick flow and of the call-sign help, and its files.
void drawSecondPage(const LoggerState& st) {
    const ScreenPalette& p = st.palette;
    const EntryStyle& style = entryStyle(st);
    auto valueLine = [&](int row, std::string_view label, std::string_view value) {
        panelLine(st, row, label);
        panelPrint(st, yellow, value);
    };
    text::put(st.io.screen, 2, 59, yellow, "KEYS PER CONTACT");
    valueLine(3, "Flow.. ", style.quick ? "QUICK" : "CLASSIC");
    panelLine(st, 4, style.quick ? "ENTER  Call & reports" : "ENTER  Twice a report:");
    panelLine(st, 5, style.quick ? "       as offered, save" : "       fill in, accept");
    panelLine(st, 6, "TAB    Other report");
    valueLine(7, "ALT R  Run/S&P.. Now ", style.run ? "RUN" : "S&P");
    valueLine(8, "ENTER sends.. ", !style.enterSends ? "OFF" : st.phoneLog ? "recordings" : keyerInUse(st) ? "ON" : "no keyer");
    panelLine(st, 9, " Run: empty F2 (CQ),");
    panelLine(st, 10, "  call F3, save F4");
    panelLine(st, 11, " S&P: call F6, save F3");
    text::put(st.io.screen, 13, 60, yellow, "CALL-SIGN HELP");
    panelLine(st, 14, "From 3 chars: the calls");
    panelLine(st, 15, " that hold them, logs'");
    panelLine(st, 16, " first, then MASTER.SCP");
    panelLine(st, 17, "?      Any one char");
    panelLine(st, 18, "CALL*  A dupe here");
    panelLine(st, 19, "VE3AB");
    text::colours(st.io.screen, static_cast<uint8_t>(p.background), static_cast<uint8_t>(p.brightWhite));
    panelPrint(st, p.background, "C");
    setColour(st, p.white);
    panelPrint(st, p.white, " One char away");
    int row = 21;
    for (const std::string& line : callHelpFileLines(st)) {
        panelLine(st, row++, "");
        panelPrint(st, p.cyan, line);
    }
    setColour(st, p.white);
}

// The clocks run while the panel is open (the first page's own on row 10); a typed contact
// time on row 11 is left alone. The key that closed it, or nothing when the program is stopping.
std::optional<kb::Key> waitWithClock(LoggerState& st, bool firstPage) {
    while (!st.io.stopping()) {
        std::string now = plat::timeOfDay(st.io);
        if (firstPage) text::put(st.io.screen, 10, 66, yellow, now);
        if (st.timeEntryFlag != 1) text::put(st.io.screen, 11, timeCol, st.palette.brightWhite, now);
        setColour(st, st.palette.white);
        if (std::optional<kb::Key> k = readTypedKey(st)) return k;
    }
    return std::nullopt;
}

// ---- The title screen ---------------------------------------------------------------------

// The news file is a few screens; of a larger one, this much is shown.
constexpr size_t newsLimit = 64 * 1024;

// Each line of the news file on a line of its own, scrolling the rows above the key prompt.
// The bytes are screen characters and nothing else: CR is dropped, LF ends a line, and a
// line wider than the screen is cut.
void showNewsText(const LoggerState& st, std::string_view news) {
    text::Screen& s = st.io.screen;
    text::setWindow(s, 1, 23);
    bool first = true;
    size_t start = 0;
    while (start < news.size()) {
        size_t end = news.find('\n', start);
        if (end == std::string_view::npos) end = news.size();
        std::string line;
        for (char c : news.substr(start, end - start))
            if (c != '\r') line.push_back(c);
        if (!first) text::newline(s);
        first = false;
        text::print(s, std::string_view(line).substr(0, text::cols));
        start = end + 1;
    }
    text::setWindow(s, 1, text::rows);
}

Flow showNews(LoggerState& st) {
    text::clear(st.io.screen);
    Result<std::string> news = logfiles::readFileStart(st.dir, logfiles::newsFile, newsLimit);
    if (news.ok())
        showNewsText(st, news.value);
    else
        text::put(st.io.screen, 14, 25, yellow, "No READ.ME file available.");
    return pressAnyKey(st);
}

void drawTitlePage(const LoggerState& st) {
    text::Screen& s = st.io.screen;
    const ScreenPalette& p = st.palette;
    setColour(st, p.brightWhite);
    text::clear(s);
    text::put(s, 3, 34, p.lightRed, "K E S T R E L");
    text::put(s, 5, 24, p.brightWhite, version::logger);
    text::put(s, 6, 30, 15, "Canada Day Contest Log");
    text::put(s, 8, 25, p.blinkYellow, "T H I S   I S   F R E E W A R E");
    text::put(s, 11, 6, p.white, "Kestrel may be copied and passed on to other amateurs freely, as");
    text::put(s, 12, 6, p.white, "long as no charge is made for the program or for its use.");
    text::put(s, 14, 24, p.brightWhite, "Kept by the Kestrel Log Group");
    text::put(s, 16, 15, p.brightWhite, "Updates come with a read.me file in each new release");
    text::put(s, 18, 27, p.brightWhite, "Mail: kestrel@example.org");
    text::colours(s, 15, 0);
    text::locate(s, 24, 10);
    text::print(s, " > Press M for MONO/LCD screen or any other key to continue. < ");
}

}  // namespace

bool promptsShown(const LoggerState& st) { return st.totals.totalContacts < promptContacts; }

Flow showHotKeyHelp(LoggerState& st) {
    risingSweep(st, st.soundFlag);
    setColour(st, st.palette.white);
    clearRightColumn(st);
    drawBox(st, BoxParams{1, 53, 26, 24});
    drawHotKeyPanel(st);
    std::optional<kb::Key> key = waitWithClock(st, true);
    if (key == kb::f1) {
        clearBoxInterior(st, BoxParams{1, 54, 25, 23});
        drawSecondPage(st);
        text::put(st.io.screen, 24, panelCol, st.palette.blinkYellow, ">Press any key to exit<");
        setColour(st, st.palette.white);
        key = waitWithClock(st, false);
    }
    if (!key) return Flow::quit;

    fallingSweep(st);
    setColour(st, st.palette.white);
    clearBoxInterior(st, BoxParams{1, 53, 26, 23});
    text::blank(st.io.screen, 24, 55, 23);
    refreshMainScreen(st);
    drawProvinceTable(st);
    drawMultiplierGrid(st);
    drawFrameJunctions(st);
    return Flow::done;
}

Flow showReportHelp(LoggerState& st) {
    text::Screen& s = st.io.screen;
    const ScreenPalette& p = st.palette;
    openLowerPanel(st);
    setColour(st, visible(st, 0));
    text::put(s, 16, 25, visible(st, 0), "Report/Section HELP information");
    setColour(st, p.brightWhite);
    text::put(s, 18, 5, p.brightWhite, "For default RST of 59 or 599, just press <ENTER> or enter actual report.");
    text::put(s, 19, 5, p.brightWhite, "The Program will auto insert the provice on Canadian contacts as soon as");
    text::put(s, 20, 5, p.brightWhite, "a valid RST report (ie: 599 for CW or 59 for phone etc) has been entered.");
    text::put(s, 22, 5, p.brightWhite, "VE1 contacts MUST have VALID maritime province.  NB, NS or PEI are valid.");
    Flow f = pressAnyKey(st);
    fallingSweep(st);

    text::setWindow(s, 1, text::rows);
    if (f == Flow::quit) return f;
    refreshMainScreen(st);
    drawMultiplierGrid(st);
    drawFrameJunctions(st);
    return Flow::done;
}

Flow showTitleScreen(LoggerState& st) {
    text::Screen& s = st.io.screen;
    text::colours(s, 15, 1);
    text::clear(s);
    text::put(s, 12, 15, 15, "Press SPACE BAR for latest Version update news");
    std::optional<kb::Key> key = waitKey(st);
    if (!key) return Flow::quit;
    text::colours(s, yellow, 1);
    if (*key == kb::space && showNews(st) == Flow::quit) return Flow::quit;

    drawTitlePage(st);
    setColour(st, st.palette.brightWhite);
    key = waitKey(st);
    if (!key) return Flow::quit;
    // The prompt offers M for a monochrome screen; C steps to the next colour background.
    if (*key == kb::character('C')) applyColourPalette(st.palette);
    if (*key == kb::character('M')) toggleMonoPalette(st.palette);
    return Flow::done;
}

std::optional<kb::Key> anyKeyAnswer(LoggerState& st) {
    text::put(st.io.screen, 24, 25, visible(st, 0), "< Press any key to continue >");
    return waitKey(st);
}

Flow pressAnyKey(LoggerState& st) { return anyKeyAnswer(st) ? Flow::done : Flow::quit; }

}  // namespace logger
