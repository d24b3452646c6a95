/*
 * Collects what the radio, keyer, feed, scoreboard and station report and turns it into short
 * texts for fixed places on the text screen. One notice at a time is fetched from the sources,
 * handed to tell() and painted on row 10; status texts go to the lower right box and a full page
 * replaces the lower panel. All of it runs on the caller's thread of control: each pass asks the
 * devices again through st.io and draws the answer. Drawing done while a field is being typed
 * restores the screen's colours and cursor afterwards.
 */
#include "logger/devices.h"

#include <vector>

#include "common/fsio.h"
#include "logger/displays.h"
#include "logger/input.h"
#include "logger/notice.h"
#include "logger/screen.h"
#include "logger/station.h"
#include "logger/tables.h"
#include "platform/format.h"

namespace logger {
namespace {

// A notice stays this long before a notice of the devices takes its place.
constexpr int64_t newsGapMs = 3000;

// Columns 55 to 78: 55 + 24 - 1 = 78. A wider text would overwrite the frame.
constexpr int statusCol = 55;
constexpr int statusWidth = 24;  // to column 78, inside the frame
constexpr int radioStatusRow = 22;
constexpr int keyerStatusRow = 23;

constexpr int infoCol = 5;
constexpr int infoWidth = 74;  // to column 78, inside the frame
constexpr int yellow = 14;

// The next notice of the devices, in the order the operator would want them; empty: none.
std::string nextNews(LoggerState& st) {
    // Queued notices go first and are removed as they are returned, so each is given out once. A
    // later source is asked only when those before it had nothing, which leaves its own notice for
    // a later call.
    if (!st.deviceNews.waiting.empty()) {
        std::string n = std::move(st.deviceNews.waiting.front());
        st.deviceNews.waiting.pop_front();
        return n;
    }
    if (std::string n = st.io.takeNotice(); !n.empty()) return n;
    if (std::string n = takeStationNews(st); !n.empty()) return n;
    if (radio::Rig* rig = st.io.rig())
        if (std::string n = rig->takeNews(); !n.empty()) return n;
    if (std::string n = st.io.keyer().takeNotice(); !n.empty()) return n;
    if (std::string n = st.io.feed().takeNotice(); !n.empty()) return n;
    // The last source's answer is returned even when empty, and the caller reads empty as no news.
    return st.io.scoreboard().takeNotice();
}

// Cuts as well as pads: the result is exactly width characters, so a short text wipes the longer
// one drawn before it and a long one stops at the frame. The width must not be negative, as it is
// cast to size_t.
std::string padded(std::string s, int width) {
    s.resize(static_cast<size_t>(width), ' ');
    return s;
}

std::string radioStatus(const radio::Snapshot& s) {
    switch (s.link) {
        case radio::Link::connecting: return "Radio connecting";
        case radio::Link::notAnswering: return "Radio not answering";
        case radio::Link::answering: break;
    }
    // An answering radio may have no frequency to show yet; an empty text then gives the plain
    // state instead of a bare "kHz".
    std::string f = radio::frequencyText(s.hz);
    return f.empty() ? "Radio answering" : "Radio " + f + " kHz " + s.mode;
}

std::string keyerStatus(const cw::Keyer& k) {
    std::string s = "CW " + std::to_string(k.speed()) + " WPM";
    // A down link is tested before sending, so a keyer that does not answer is never shown as
    // sending. With a speed of 28 the text is "CW 28 WPM  no answer", 20 of the 24 columns.
    if (k.link() == cw::Link::down) return s + "  no answer";
    return k.sending() ? s + "  sending" : s;
}

// ---- ALT I ------------------------------------------------------------------------------

struct InfoLine {
    int row;
    std::string label;
    std::string text;
};

std::string noRadioText(const LoggerState& st) {
    if (!st.radio.problem.empty()) return st.radio.problem;
    return "none: KESTREL_RIG is not set and Presband.dat names no radio";
}

std::string followText(const LoggerState& st) {
    return st.radio.follow ? "on: the log moves to the radio's band and mode between contacts"
                           : "off (KESTREL_RIG_FOLLOW=off): PgUp, PgDn and HOME only";
}

std::string messagesText(const LoggerState& st) {
    // Only the first problem is shown, as there is one row for it, and it takes precedence over
    // the file names.
    if (!st.keyer.problems.empty()) return st.keyer.problems.front();
    if (st.io.keyer().link() == cw::Link::none) return "F2-F7 send them in a CW log once KESTREL_CW is set";
    const std::string dir = st.io.userConfigDir();
    const std::string own = dir.empty() ? std::string("the defaults") : dir + "/" + std::string(cwfiles::messagesFileName);
    // A messages file in the log's directory is named together with the one it is laid over;
    // without it only the operator's own file, or the defaults, is named.
    if (!fsio::exists(st.dir, cwfiles::messagesFileName)) return own;
    return "./" + std::string(cwfiles::messagesFileName) + " over " + own;
}

// Builds the rows afresh on each call, so the page follows the devices. Rows 22 and 23 are always
// present, row 18 too; 19 to 21 need a radio and 17 a feed or scoreboard.
std::vector<InfoLine> infoLines(const LoggerState& st) {
    std::vector<InfoLine> lines;
    radio::Rig* rig = st.io.rig();
    if (rig != nullptr) {
        radio::Description d = rig->describe();
        lines.push_back({18, "Radio:", d.radio + " (" + st.radio.origin + ")"});
        lines.push_back({19, "Link:", d.link});
        lines.push_back({20, "Last:", d.last});
        lines.push_back({21, "Follow:", followText(st)});
    } else {
        lines.push_back({18, "Radio:", noRadioText(st)});
    }
    // The feed and the scoreboard share the row above the radio's, when either is set.
    const net::FeedSender& feed = st.io.feed();
    const net::ScorePoster& board = st.io.scoreboard();
    if (feed.enabled() || board.enabled()) {
        std::string text = feed.enabled() ? feed.describe() : "";
        if (board.enabled()) text += (text.empty() ? "" : "; ") + board.describe();
        // With both enabled the row is labelled for the feed and the texts are joined by "; ".
        lines.push_back({17, feed.enabled() ? "Feed:" : "Board:", text});
    }
    // In a phone log the keys are the voice keyer's: its line takes the CW keyer's place.
    if (st.phoneLog && st.voice.opened)
        lines.push_back({22, "Voice:", st.io.voice().describe()});
    else
        lines.push_back({22, "Keyer:", st.io.keyer().describe()});
    lines.push_back({23, "Messages:", messagesText(st)});
    return lines;
}

void drawInfoLines(const LoggerState& st) {
    text::Screen& s = st.io.screen;
    for (const InfoLine& l : infoLines(st)) {
        // The label takes columns 5 to 14 and the text the remaining 64, columns 15 to 78.
        text::put(s, l.row, infoCol, st.palette.lightCyan, padded(l.label, 10));
        text::put(s, l.row, infoCol + 10, st.palette.brightWhite, padded(l.text, infoWidth - 10));
    }
    setColour(st, st.palette.white);
}

// The station's page: a line a row from row 17.
void drawStationLines(const LoggerState& st) {
    text::Screen& s = st.io.screen;
    constexpr int first = 17, last = 23;
    std::vector<std::string> lines = stationPage(st, last - first + 1);
    for (int row = first; row <= last; ++row) {
        const size_t i = static_cast<size_t>(row - first);
        // Rows beyond the lines returned are drawn as blanks, so a page that gets shorter leaves
        // no old text behind.
        text::put(s, row, infoCol, st.palette.brightWhite, padded(i < lines.size() ? lines[i] : "", infoWidth));
    }
    setColour(st, st.palette.white);
}

// The waiting notice on row 10 now, whatever the field being typed left there; the cursor and
// colours stay as they were.
void putNotice(LoggerState& st) {
    text::Screen& s = st.io.screen;
    // Saved first because the calls below change both the colours and the cursor, which the field
    // being typed still relies on.
    const uint8_t fg = s.fg, bg = s.bg;
    const int row = s.row, col = s.col;
    setColour(st, st.palette.brightWhite);
    text::blank(s, noticeRow, noticeCol, noticeWidth);
    showNotice(st);
    text::colours(s, fg, bg);
    text::locate(s, row, col);
}

}  // namespace

void showDeviceNews(LoggerState& st) {
    // Runs before the early returns, so the station is pumped on every call, even while a notice
    // is being held on row 10.
    pumpStation(st);
    // A notice shown at 10000 ms holds the row until 13000 ms. Returning before nextNews leaves
    // the devices' notices where they are, so none is taken and lost.
    if (st.noticeShownMs && st.io.systemMillis() - *st.noticeShownMs < newsGapMs) return;
    // A notice already waiting is shown before any new one is fetched.
    if (!st.notice.waiting()) {
        std::string next = nextNews(st);
        if (next.empty()) return;
        tell(st, Urgency::warning, next);
    }
    putNotice(st);
}

void tellNow(LoggerState& st, std::string_view text) {
    // No gap is checked here: the answer to a key replaces whatever is on row 10.
    tell(st, Urgency::failure, text);
    putNotice(st);
}

void drawDeviceStatus(const LoggerState& st) {
    text::Screen& s = st.io.screen;
    const uint8_t fg = s.fg, bg = s.bg;
    const int row = s.row, col = s.col;
    if (radio::Rig* rig = st.io.rig())
        text::put(s, radioStatusRow, statusCol, st.palette.lightCyan, padded(radioStatus(rig->snapshot()), statusWidth));
    // A keyer that is not set leaves its row untouched, as does a missing radio above.
    if (const cw::Keyer& k = st.io.keyer(); k.link() != cw::Link::none)
        text::put(s, keyerStatusRow, statusCol, st.palette.lightCyan, padded(keyerStatus(k), statusWidth));
    text::colours(s, fg, bg);
    text::locate(s, row, col);
}

RadioLine radioHelpLine(const LoggerState& st) {
    // A radio that came from Presband.dat falls through, to be described by its model and port
    // below.
    if (st.io.rig() != nullptr && st.radio.origin != "Presband.dat") return {"KESTREL_RIG radio", true};
    // Any model but 0 is a selected radio, as the printouts take it; a model the table has
    // no name for still shows its port.
    double model = st.presband.radioModel;
    if (model == 0) return {"HF interfaces", false};
    // Entry 0 of the table is not a name, so valid models run from 1 to size - 1. The range is
    // checked before the cast, since the model is a double read from a file and may be negative or
    // too large for an index.
    bool named = model >= 1 && model < static_cast<double>(RadioModelNames.size());
    return {std::string(named ? RadioModelNames[static_cast<size_t>(model)] : "") + " on COM" +
                numtext::plain(st.presband.comPort),
            true};
}

Flow showDevices(LoggerState& st) {
    text::Screen& s = st.io.screen;
    openLowerPanel(st);
    // A station has a page of its own after the devices': PgDn shows it, PgUp goes back.
    const bool stationPageShown = st.station != nullptr;
    bool second = false;
    // Captures second by reference, so the page must be switched before this is called to get the
    // matching title and key hint.
    auto frame = [&] {
        text::blank(s, 16, 2, 77);
        text::blank(s, 24, 2, 77);
        text::put(s, 16, second ? 33 : 28, yellow, second ? "The station" : "Radio and CW keyer");
        if (!stationPageShown)
            text::put(s, 24, 25, yellow, "< Press any key to continue >");
        else
            text::put(s, 24, 17, yellow, second ? "< PgUp: radio and keyer   any other key: continue >"
                                                : "< PgDn: the station   any other key: continue >");
    };
    frame();
    bool pressed = false;
    while (!st.io.stopping()) {
        if (second)
            drawStationLines(st);
        else
            drawInfoLines(st);
        // No key yields an empty optional, and the loop goes round to draw the page again with
        // fresh figures.
        std::optional<kb::Key> key = readKey(st);
        if (!key) continue;
        // Only the key that leads to the other page is taken here; PgUp on the first page or PgDn
        // on the second closes the screen like any other key.
        if (stationPageShown && key == (second ? kb::pgUp : kb::pgDn)) {
            second = !second;
            // The device page skips rows it has no line for, so the station's text would otherwise
            // stay on them.
            for (int row = 17; row <= 23; ++row) text::blank(s, row, 2, 77);
            frame();
            continue;
        }
        pressed = true;
        break;
    }
    fallingSweep(st);
    text::setWindow(s, 1, text::rows);
    // The loop ended because the program is stopping, so the main screen is not rebuilt.
    if (!pressed) return Flow::quit;
    // Rereads the tallies first, since the grid drawn next takes its marks from them; the frame
    // junctions come last because the grid redraws the boxes they join.
    refreshMainScreen(st);
    drawMultiplierGrid(st);
    drawFrameJunctions(st);
    return Flow::done;
}

}  // namespace logger
