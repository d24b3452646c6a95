#include "logger/displays.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "common/rules.h"
#include "common/strings.h"
#include "common/version.h"
#include "logger/notice.h"
#include "logger/recordtext.h"
#include "logger/scoring.h"
#include "logger/screen.h"
#include "logger/station.h"
#include "platform/format.h"

namespace logger {
namespace {

constexpr char blank255 = static_cast<char>(255);  // a blank in the screen's character set
constexpr uint8_t teeUp = 193;
constexpr int firstContactRow = 12;  // the last contact; the two before it below

// One line of the province table: the flag it shows and its texts while needed and once
// worked. The lines run west to east along the coast, so PEI comes ahead of NS and NB.
struct ProvinceLine {
    logfiles::Province flag;
    std::string_view needed;
    std::string_view worked;
};

constexpr std::array<ProvinceLine, logfiles::provinceCount> provinceLines = {{
    {logfiles::NF, "VO1/2 Nfld/Labrador   ", "VO1/2 Nfld/Labrador   "},
    {logfiles::PE, "VE1/VY2 PEI             ", "VE1/VY2 PEI             "},
    {logfiles::NS, "VE1/CY9/CY0 Nova Scotia ", "VE1/CY9/CY0 Nova Scotia "},
    {logfiles::NB, "VE1/VE9 New Brunswick   ", "VE1/VE9 New Brunswick   "},
    {logfiles::QU, "VE2/Quebec              ", "VE2/Quebec              "},
    {logfiles::ON, "VE3/Ontario             ", "VE3/VA3 Ontario          "},
    {logfiles::MB, "VE4/Manitoba             ", "VE4/Manitoba             "},
    {logfiles::SK, "VE5/Saskatchewan        ", "VE5/Saskatchewan        "},
    {logfiles::AB, "VE6/Alberta             ", "VE6/Alberta             "},
    {logfiles::BC, "VE7/British Columbia    ", "VE7/British Columbia    "},
    {logfiles::NT, "VE8/NWT                 ", "VE8/NWT                 "},
    {logfiles::YU, "VY1/Yukon               ", "VY1/Yukon               "},
    {logfiles::NU, "VY0/Nunavut        ", "VY0/Nunavut             "},
}};

// The score box lines: label, the colour of the value after it, and its mask. The values end
// at column 31, inside the frame: six-digit counts, and points up to 9,999,999.
struct ScoreLine {
    int row;
    std::string_view label;
    double LogTotals::*value;
    int ScreenPalette::*colour;
    std::string_view mask;
};

constexpr int scoreValuesEnd = 31;
constexpr std::array<ScoreLine, 6> scoreLines = {{
    {2, "VE's (no RAC's)=", &LogTotals::veContacts, &ScreenPalette::white, "###,###"},
    {3, "RAC stations   =", &LogTotals::racStations, &ScreenPalette::white, "###,###"},
    {4, "DX contacts    =", &LogTotals::dxContacts, &ScreenPalette::white, "###,###"},
    {5, "Total Contacts =", &LogTotals::totalContacts, &ScreenPalette::brightWhite, "###,###"},
    {6, "Points         =", &LogTotals::totalPoints, &ScreenPalette::brightWhite, "#,###,###"},
    {7, "Multipliers    =", &LogTotals::totalMultipliers, &ScreenPalette::brightWhite, "###,###"},
}};

// The title block's own lines; the notice ends in the two-digit year of the system date.
constexpr std::string_view titleText = " K E S T R E L ";
constexpr std::string_view noticeText = "Free program '";
constexpr std::string_view creditText = "Kestrel Log Group";

// The last-contacts rows end at the frame; the frequency, when a radio supplies one, gets
// the columns after the sent report.
constexpr int frequencyCol = 46;
constexpr int frequencyWidth = 52 - frequencyCol + 1;

constexpr int gridFirstRow = 17;
constexpr int gridRows = 8;

// The foreground of the highlight pair: Red, except where a monochrome Red would vanish
// on the BrightWhite background.
int highlightForeground(const ScreenPalette& p) {
    if (p.red == 7) return 0;
    if (p.red == 8) return 15;
    return p.red;
}

void putHighlighted(const LoggerState& st, int row, int col, std::string_view s) {
    text::colours(st.io.screen, highlightForeground(st.palette), st.palette.brightWhite);
    text::locate(st.io.screen, row, col);
    text::print(st.io.screen, s);
}

int pointsColour(const LoggerState& st, rules::ContactClass c, int inEffect) {
    switch (c) {
        case rules::ContactClass::canadian: return st.palette.lightGreen;
        case rules::ContactClass::racStation: return st.palette.blinkYellow;
        case rules::ContactClass::dx: return st.palette.cyan;
        case rules::ContactClass::unknown: break;
    }
    return inEffect;
}

// One contact of the current log on a last-contacts row.
void drawContactRow(const LoggerState& st, int row, int n, const logfiles::ContactRecord& r) {
    text::Screen& s = st.io.screen;
    const ScreenPalette& p = st.palette;
    // The fields below leave gaps; what the no-contacts line left in them must go.
    text::blank(s, row, 2, 51);
    const rules::ContactClass c = rules::classOf(r, st.bonusText);
    // The points stand a blank apart from the six places of the number.
    text::put(s, row, 2, pointsColour(st, c, s.fg), numtext::masked("##", r.points));
    text::put(s, row, numberCol, p.cyan, numtext::masked(numberMask, n));
    text::put(s, row, timeCol, p.cyan, logfiles::trimRight(r.time).substr(0, 20 - timeCol));

    const PortableSplit report = splitAtPortable(r.report);
    if (c == rules::ContactClass::racStation) text::colour(s, 14);
    const std::string call = logfiles::trimRight(r.call) + report.portable;
    text::locate(s, row, 20);
    text::print(s, call + "        ");
    // A portable call may reach the report's column; the report then keeps a blank after it.
    text::locate(s, row, std::max(30, 20 + static_cast<int>(call.size()) + 1));
    text::print(s, report.exchange + (report.separated ? "     " : "      "));

    text::locate(s, row, 42);
    text::print(s, r.sent);
    std::string freq = lastContactFrequency(r.frequency, frequencyWidth);
    text::locate(s, row, frequencyCol);
    text::print(s, freq + std::string(frequencyWidth - freq.size(), ' '));
    text::colour(s, p.brightWhite);
}

}  // namespace

void drawLastContactRow(const LoggerState& st, int row) {
    text::Screen& s = st.io.screen;
    text::colour(s, st.palette.cyan);
    text::blank(s, row, 2, 51);
    if (row == firstContactRow) {
        text::put(s, row, 14, st.palette.cyan, "No contacts logged for ");
        text::colour(s, 14);
        text::print(s, st.base + "   ");
    }
    const int n = st.nextContact - 1 - (row - firstContactRow);
    if (n <= 0) return;
    Result<logfiles::ContactRecord> r = logfiles::readContact(st.dir, st.currentFile, n);
    if (!r.ok() || logfiles::isErased(r.value)) return;
    drawContactRow(st, row, n, r.value);
}

namespace {

// Rows 11 to 14 of the entry area: the contact number, the time and the last three contacts.
void drawLastContacts(const LoggerState& st) {
    text::Screen& s = st.io.screen;
    const ScreenPalette& p = st.palette;
    setColour(st, p.brightWhite);
    drawEntryNumber(st);
    text::put(s, 11, timeCol, p.brightWhite, plat::hoursMinutes(st.io));
    text::colour(s, p.cyan);
    for (int row = 12; row <= 14; ++row) text::blank(s, row, 2, 53);
    text::put(s, 11, 2, p.lightCyan, "Pnt");
    for (int row = firstContactRow; row < firstContactRow + 3; ++row) drawLastContactRow(st, row);
}

void drawScoreBox(const LoggerState& st) {
    text::Screen& s = st.io.screen;
    const ScreenPalette& p = st.palette;
    setColour(st, p.brightWhite);
    for (const ScoreLine& line : scoreLines) {
        text::put(s, line.row, 7, p.lightCyan, line.label);
        const int width = static_cast<int>(line.mask.size());
        text::put(s, line.row, scoreValuesEnd + 1 - width, p.*line.colour,
                  numtext::masked(line.mask, shownTotals(st).*line.value));
    }
    putHighlighted(st, 8, 6, " TOTAL SCORE =" + numtext::masked("###,###,###", shownTotals(st).claimedScore) + " ");
    setColour(st, p.brightWhite);
    drawBox(st, BoxParams{1, 1, 32, 8});
}

// The current log's title on row 6, over the whole width of a title: a log without one leaves
// nothing of the last.
void drawBandTitle(const LoggerState& st) {
    constexpr size_t width = 17;
    std::string title = st.bandTitle.substr(0, width);
    title.resize(width, ' ');
    text::put(st.io.screen, 6, 35, st.palette.brightWhite, title);
}

void drawTitleBlock(const LoggerState& st) {
    text::Screen& s = st.io.screen;
    const ScreenPalette& p = st.palette;
    putHighlighted(st, 2, 36, titleText);
    setColour(st, p.brightWhite);
    std::string year = numtext::zeroPadded(plat::now(st.io).year % 100, 2);
    text::put(s, 3, 37, p.brightWhite, std::string(noticeText) + year);
    // With a station, the credit's line says which figures the score box and the grid show
    // (ALT N); the credit stays in the lower right.
    if (std::string_view which = figuresTitle(st); !which.empty()) {
        std::string line(17, ' ');
        const std::string words = std::string(which) + " figures";
        line.replace((line.size() - words.size()) / 2, words.size(), words);
        text::put(s, 4, 35, p.lightCyan, line);
    } else {
        text::put(s, 4, 35, p.brightWhite, creditText);
    }
    text::put(s, 8, 34, p.brightWhite, "  " + std::string(version::logger.substr(0, 14)) + "  ");
    drawBandTitle(st);
}

// The marks of one log in the grid: "X" for a worked province, "_" for a needed one, every
// third column from firstCol, under the province codes of the header.
void drawMarks(const LoggerState& st, int row, int firstCol, const logfiles::PointTally& t, int colour) {
    for (int k = 0; k < logfiles::provinceCount; ++k)
        text::put(st.io.screen, row, firstCol + 3 * k, colour, t.province[k] != 0 ? "X" : "_");
}

bool isCurrentLog(const LoggerState& st, std::string_view name) {
    return strings::equalsIgnoringCase(logfiles::baseName(name), st.base);
}

// The BandList positions one mode's pass of the grid shows, a row each from the top: from
// the last of the first sixteen positions up, the logs of that mode, at most eight.
std::vector<int> gridPositions(const LoggerState& st, bool phonePass) {
    std::string_view mode = phonePass ? "PH" : "CW";
    std::vector<int> shown;
    for (int i = std::min<int>(16, static_cast<int>(st.bandList.size())); i >= 1 && shown.size() < gridRows; --i)
        if (strings::contains(strings::upper(st.bandList[i - 1]), mode)) shown.push_back(i);
    return shown;
}

const logfiles::PointTally& tallyAt(const LoggerState& st, int position) {
    static const logfiles::PointTally none;
    const std::vector<logfiles::PointTally>& tallies = shownTallies(st);
    return position >= 1 && position <= static_cast<int>(tallies.size()) ? tallies[position - 1] : none;
}

// One mode's pass over the list, filling the grid rows. The phone pass writes the band
// numbers; the CW pass only blinks the current one.
void gridPass(const LoggerState& st, bool phonePass) {
    text::Screen& s = st.io.screen;
    const ScreenPalette& p = st.palette;
    int markCol = phonePass ? 8 : 9;
    int starCol = phonePass ? 5 : 6;
    int row = gridFirstRow;
    for (int i : gridPositions(st, phonePass)) {
        const std::string& name = st.bandList[i - 1];
        bool current = isCurrentLog(st, name);
        if (phonePass || current)
            text::put(s, row, 2, current ? p.blinkLightCyan : p.cyan,
                      numtext::masked("###", logfiles::bandNumber(name)));
        const logfiles::PointTally& t = tallyAt(st, i);
        int markColour = current ? p.lightCyan : p.cyan;
        drawMarks(st, row, markCol, t, markColour);
        if (t.points != 0) text::put(s, row, starCol, markColour, "*");
        ++row;
    }
}

// The palette the province table and the grid draw with: a LightBlue of 15 (the white-on-black
// palette) would not set worked lines apart, so it is drawn as 7 there.
ScreenPalette gridPalette(const ScreenPalette& p) {
    ScreenPalette q = p;
    if (q.lightBlue == 15) q.lightBlue = 7;
    return q;
}

}  // namespace

void refreshMainScreen(LoggerState& st) {
    ListedTallies listed = readListedTallies(st.dir, st.bandList);
    st.logTallies = std::move(listed.tallies);
    st.totals = totalsOf(st.logTallies, st.presband.dxSerial);
    if (listed.error != FileError::none)
        tell(st, Urgency::warning,
             naming("READ FAILED: ", listed.failedFile, ", error " + std::to_string(errorCode(listed.error)) +
                                                             "; counted as 0."));
    // The current log's figures are read back from its own file; an unreadable file leaves those
    // in memory, so that the next save does not write zeros over the counts.
    if (Result<logfiles::PointTally> own = logfiles::readPointTally(st.dir, st.pointFile); own.ok()) st.tally = own.value;
    refreshStationFigures(st);
}

void drawScorePanel(const LoggerState& st) {
    drawLastContacts(st);
    drawProvinceTable(st);
    drawScoreBox(st);
    drawTitleBlock(st);
    if (shownTotals(st).totalContacts == 0)
        text::put(st.io.screen, 14, 14, st.palette.brightWhite, "F1 or ALT H for HELP");
    drawFrameJunctions(st);
}

void drawBandTitleAndReminder(const LoggerState& st, std::string_view now, bool& reminded) {
    text::Screen& s = st.io.screen;
    drawBandTitle(st);
    std::string_view minutes = now.substr(3, 2);
    if (st.phoneLog && (minutes == "30" || minutes == "00") && now.substr(6, 2) < "10") {
        sayInEntryBox(st, 10, 5, st.palette.blinkYellow, "Time to check for CW. Press <HOME> to switch");
        text::colour(s, 15);
        if (!reminded) {
            bell(st);
            reminded = true;
        }
    }
}

void drawEntryLinePass(const LoggerState& st, bool& reminded) {
    std::string now = plat::timeOfDay(st.io);
    if (st.timeEntryFlag != 1) text::put(st.io.screen, 11, timeCol, st.palette.brightWhite, now);
    drawBandTitleAndReminder(st, now, reminded);
}

void drawEntryNumber(const LoggerState& st) {
    text::put(st.io.screen, 11, numberCol, st.palette.brightWhite, numtext::masked(numberMask, st.nextContact));
}

void drawProvinceTable(const LoggerState& st) {
    text::Screen& s = st.io.screen;
    const ScreenPalette p = gridPalette(st.palette);
    for (int i = 0; i < logfiles::provinceCount; ++i) {
        const ProvinceLine& line = provinceLines[i];
        bool worked = shownTally(st).province[line.flag] != 0;
        std::string textLine = worked ? std::string(line.worked) : std::string(line.needed) + blank255;
        if (textLine.back() == ' ')
            setColour(st, p.lightBlue);
        else
            text::colour(s, p.lightCyan);
        text::locate(s, i + 2, 54);
        text::print(s, " " + textLine);
    }
    drawBox(st, BoxParams{1, 53, 26, 14});
}

void drawMultiplierGrid(const LoggerState& st) {
    text::Screen& s = st.io.screen;
    const ScreenPalette p = gridPalette(st.palette);
    clearBoxInterior(st, BoxParams{15, 2, 51, 10});

    const bool phone = st.phoneLog;
    if (phone)
        text::put(s, 16, 2, 14, "PH/CW");
    else {
        setColour(st, p.lightBlue);
        text::put(s, 16, 2, p.lightBlue, "PH/CW");
    }
    setColour(st, p.lightBlue);
    text::put(s, 16, 8, p.lightBlue, ProvinceCodeText);

    gridPass(st, true);
    drawBox(st, BoxParams{15, 1, 52, 10});
    text::put(s, 16, 2, phone ? p.blinkLightCyan : p.cyan, "PH");
    setColour(st, p.lightBlue);
    text::put(s, 16, 8, p.lightBlue, ProvinceCodeText);

    gridPass(st, false);
    drawBox(st, BoxParams{15, 53, 26, 10});
    text::locate(s, 25, 53);
    text::printChar(s, teeUp);
    text::put(s, 16, 5, phone ? p.cyan : p.blinkLightCyan, "CW");
}

}  // namespace logger
