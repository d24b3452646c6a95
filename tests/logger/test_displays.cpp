// The main screen's live displays: score box, title block, last contacts, province table
// and multiplier grid, checked as rows of text and the colours of their key cells.
#include <gtest/gtest.h>

#include "logger/displays.h"
#include "logger/screen.h"
#include "logger/startup.h"
#include "tests/logger/harness.h"

using namespace testing_support;

namespace {

// A row with the frame drawn in ASCII: corners and junctions '+', lines '-' and '|',
// character 255 '~', so that the trailing blanks of the province lines show.
std::string art(const text::Screen& s, int row, int from = 1, int to = 80) {
    std::string out;
    for (int c = from; c <= to; ++c) {
        uint8_t ch = s.at(row, c).ch;
        switch (ch) {
            case 196: out += '-'; break;
            case 179: out += '|'; break;
            case 255: out += '~'; break;
            case 218: case 191: case 192: case 217: case 194: case 193: case 195: case 180: case 197:
                out += '+';
                break;
            default: out += static_cast<char>(ch);
        }
    }
    return out;
}

std::string rep(int n, char c = ' ') { return std::string(n, c); }

struct Colour {
    int fg, bg;
    bool operator==(const Colour&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Colour& c) { return o << "fg " << c.fg << " bg " << c.bg; }
Colour colourAt(const text::Screen& s, int row, int col) { return {s.at(row, col).fg, s.at(row, col).bg}; }

logfiles::PointTally tally(double points, std::initializer_list<logfiles::Province> worked, double contacts,
                           double rac = 0, double canadianNoRac = 0) {
    logfiles::PointTally t;
    t.points = points;
    for (auto p : worked) t.province[p] += 1;
    t.multipliers = static_cast<double>(worked.size());
    t.contacts = contacts;
    t.racStations = rac;
    t.canadianNoRac = canadianNoRac;
    t.frequency = t.reserved22 = t.reserved23 = "";
    return t;
}

void writeTally(const TempDir& dir, const std::string& base, const logfiles::PointTally& t) {
    ASSERT_EQ(logfiles::writePointTally(dir.path(), base + ".PNT", t), FileError::none);
}

void writeRecords(const TempDir& dir, const std::string& file, const std::vector<logfiles::ContactRecord>& rs) {
    int n = 0;
    for (const auto& r : rs) ASSERT_EQ(logfiles::writeContact(dir.path(), file, ++n, r), FileError::none);
}

// The whole program over a directory, with the screen kept as it stands once the first
// field waits for a key. 18:12 keeps the half-hour CW reminder off the entry area.
struct MainScreen : LoggerRig {
    text::Screen shot;
    MainScreen() { io.setClock(2031, 7, 1, 18, 12, 34); }
    void run() {
        io.idle(2);
        io.check([this](plat::ScriptedPlatform& p) { shot = p.screen; });
        logger::startLogger(io);
    }
};

// A contest under way on 20 m phone: four contacts there, one on 40 m CW, one DX contact.
void writeMixedLog(const TempDir& dir) {
    writeFreshFileSet(dir, "20PH.BND");
    auto dx = record("DL1ABC", "59-#001", "59", "18:03", 2);
    dx.frequency = "  14025 ";
    writeRecords(dir, "20PH.BND",
                 {record("VE3ABC", "59-ONT", "59", "18:01", 10), record("VE1RAC", "59-NS", "59", "18:02", 20), dx,
                  record("VE3XYZ", "59-NT/VE8", "59", "18:05", 10)});
    writeTally(dir, "20PH", tally(42, {logfiles::NS, logfiles::ON, logfiles::NT}, 4, 1, 2));
    writeRecords(dir, "40CW.BND", {record("VO1AA", "599-NF", "599", "17:01", 10)});
    writeTally(dir, "40CW", tally(10, {logfiles::NF}, 1, 0, 1));
    auto pb = logfiles::readPresentBand(dir.path()).value;
    pb.dxSerial = 2;
    ASSERT_EQ(logfiles::writePresentBand(dir.path(), pb), FileError::none);
}

// The frame rows that every main screen shares.
void expectFrame(const text::Screen& s) {
    EXPECT_EQ(art(s, 1), "+" + rep(31, '-') + "+" + rep(19, '-') + "+" + rep(25, '-') + "+ ");
    EXPECT_EQ(art(s, 9, 1, 33), "+" + rep(31, '-') + "+");
    EXPECT_EQ(art(s, 15), "+" + rep(51, '-') + "+" + rep(25, '-') + "+ ");
    EXPECT_EQ(art(s, 25), "+" + rep(51, '-') + "+" + rep(25, '-') + "+ ");
    EXPECT_EQ(s.at(25, 53).ch, 193);
    EXPECT_EQ(art(s, 16, 1, 52), "|PH/CW NF NS NB PE QU ON MB SK AB BC NT YU NU" + rep(7));
    const char* bands[] = {"  2", "  6", " 10", " 15", " 20", " 40", " 80", "160"};
    for (int r = 0; r < 8; ++r) EXPECT_EQ(art(s, 17 + r, 2, 4), bands[r]) << "grid row " << 17 + r;
}

}  // namespace

// The first start in an empty directory: title screen, file creation, then the main screen.
TEST(MainScreen, FreshLogSet) {
    MainScreen m;
    m.io.type("xz");  // past the news prompt and the title page
    m.run();
    const text::Screen& s = m.shot;
    expectFrame(s);
    EXPECT_EQ(art(s, 18, 54, 78), " No history.csv          ");  // the sign-in keeps the entry line's box
    EXPECT_EQ(art(s, 2), "|     VE's (no RAC's)=        0 |   K E S T R E L   | VO1/2 Nfld/Labrador   ~ | ");
    EXPECT_EQ(art(s, 3), "|     RAC stations   =        0 |   Free program '31| VE1/VY2 PEI             | ");
    EXPECT_EQ(art(s, 4), "|     DX contacts    =        0 | Kestrel Log Group | VE1/CY9/CY0 Nova Scotia | ");
    EXPECT_EQ(art(s, 5), "|     Total Contacts =        0 +-------------------+ VE1/VE9 New Brunswick   | ");
    EXPECT_EQ(art(s, 6), "|     Points         =        0 |  4 0   P H O N E  | VE2/Quebec              | ");
    EXPECT_EQ(art(s, 7), "|     Multipliers    =        0 +-------------------+ VE3/Ontario             | ");
    EXPECT_EQ(art(s, 8), "|     TOTAL SCORE =          0  |  Version 2.03-G   | VE4/Manitoba            |~");
    EXPECT_EQ(art(s, 11, 1, 10), "|Pnt     1");
    EXPECT_EQ(art(s, 12), "|            No contacts logged for 40PH            | VE8/NWT                 | ");
    EXPECT_EQ(art(s, 13), "|" + rep(51) + "| VY1/Yukon               | ");
    EXPECT_EQ(art(s, 14), "|            F1 or ALT H for HELP                   | VY0/Nunavut        ~    | ");
    for (int r = 17; r <= 24; ++r) EXPECT_EQ(art(s, r, 5, 52), rep(3) + "__ __ __ __ __ __ __ __ __ __ __ __ __" + rep(7));

    const Colour label{11, 1}, highlight{4, 15};
    EXPECT_EQ(colourAt(s, 2, 7), label);
    EXPECT_EQ(colourAt(s, 2, 29), (Colour{7, 1}));   // VE's: White
    EXPECT_EQ(colourAt(s, 5, 29), (Colour{15, 1}));  // total contacts: BrightWhite
    EXPECT_EQ(colourAt(s, 8, 6), highlight);
    EXPECT_EQ(colourAt(s, 8, 29), highlight);
    EXPECT_EQ(colourAt(s, 2, 37), highlight);
    EXPECT_EQ(colourAt(s, 3, 37), (Colour{15, 1}));
    EXPECT_EQ(colourAt(s, 12, 14), (Colour{3, 1}));   // the no-contacts line in Cyan...
    EXPECT_EQ(colourAt(s, 12, 37), (Colour{14, 1}));  // ...the log's name in yellow
    EXPECT_EQ(colourAt(s, 14, 14), (Colour{15, 1}));
    EXPECT_EQ(colourAt(s, 2, 55), label);             // a needed province
    EXPECT_EQ(s.at(16, 2).fg, 27);                    // phone is current: PH blinks
    EXPECT_EQ(s.at(16, 4).fg, 14);
    EXPECT_EQ(s.at(16, 5).fg, 3);
    EXPECT_EQ(colourAt(s, 16, 8), (Colour{9, 1}));
    EXPECT_EQ(s.at(22, 3).fg, 27);  // 40 m blinks
    EXPECT_EQ(s.at(21, 3).fg, 3);
    EXPECT_EQ(s.at(22, 8).fg, 11);  // 40 m phone marks: the current log
    EXPECT_EQ(s.at(22, 9).fg, 3);   // 40 m CW marks: another log
}

TEST(MainScreen, MixedLog) {
    MainScreen m;
    writeMixedLog(m.dir);
    m.run();
    const text::Screen& s = m.shot;
    expectFrame(s);
    // The lower right box with nothing typed: the call files and the logs' calls; the rate at
    // 18:12 counts the four contacts since 17:12, and the five of the log over the 71 minutes
    // since the oldest.
    EXPECT_EQ(art(s, 17, 54, 78), " No MASTER.SCP" + rep(11));
    EXPECT_EQ(art(s, 19, 54, 78), " Logs 5 calls" + rep(12));
    EXPECT_EQ(art(s, 24, 54, 78), " Rate   4/h 10:   4/h S&P");
    EXPECT_EQ(art(s, 2, 1, 33), "|     VE's (no RAC's)=        3 |");
    EXPECT_EQ(art(s, 3, 1, 33), "|     RAC stations   =        1 |");
    EXPECT_EQ(art(s, 4, 1, 33), "|     DX contacts    =        1 |");
    EXPECT_EQ(art(s, 5, 1, 33), "|     Total Contacts =        5 +");
    EXPECT_EQ(art(s, 6, 1, 33), "|     Points         =       52 |");
    EXPECT_EQ(art(s, 7, 1, 33), "|     Multipliers    =        4 +");
    EXPECT_EQ(art(s, 8, 1, 33), "|     TOTAL SCORE =        208  |");
    EXPECT_EQ(art(s, 6, 34, 52), "  2 0   P H O N E  ");

    // Worked provinces of 20 m phone: NS, ON (with its longer text) and NT.
    EXPECT_EQ(art(s, 2, 53, 79), "| VO1/2 Nfld/Labrador   ~ |");
    EXPECT_EQ(art(s, 4, 53, 79), "| VE1/CY9/CY0 Nova Scotia |");
    EXPECT_EQ(art(s, 7, 53, 79), "+ VE3/VA3 Ontario         |");
    EXPECT_EQ(art(s, 12, 53, 79), "| VE8/NWT                 |");
    EXPECT_EQ(colourAt(s, 7, 55), (Colour{9, 1}));
    EXPECT_EQ(colourAt(s, 4, 55), (Colour{9, 1}));
    EXPECT_EQ(s.at(2, 55).fg, 11);

    // The last three contacts, newest first; the portable prefix follows the call with a blank
    // before the report it reaches, the frequency comes after the sent report.
    EXPECT_EQ(art(s, 12, 1, 53), "|10      4 18:05   VE3XYZ/VE8 59-NT      59         |");
    EXPECT_EQ(art(s, 13, 1, 53), "| 2      3 18:03   DL1ABC    59-#001     59  14025k |");
    EXPECT_EQ(art(s, 14, 1, 53), "|20      2 18:02   VE1RAC    59-NS       59         |");
    EXPECT_EQ(s.at(12, 3).fg, 10);
    EXPECT_EQ(s.at(13, 3).fg, 3);
    EXPECT_EQ(s.at(14, 3).fg, 30);
    EXPECT_EQ(s.at(12, 20).fg, 3);
    EXPECT_EQ(s.at(14, 20).fg, 14);  // a RAC station's call in yellow

    EXPECT_EQ(art(s, 21, 2, 46), " 20*  __ X_ __ __ __ X_ __ __ __ __ X_ __ __ ");
    EXPECT_EQ(art(s, 22, 2, 46), " 40 * _X __ __ __ __ __ __ __ __ __ __ __ __ ");
    EXPECT_EQ(s.at(21, 3).fg, 27);
    EXPECT_EQ(s.at(21, 11).fg, 11);
}

TEST(MainScreen, OneContactFillsOnlyTheFirstRow) {
    LoggerRig rig;
    writeFreshFileSet(rig.dir, "40CW.BND");
    writeLog(rig.dir, "40CW.BND", {record("VE3ABC", "599-ONT", "599", "17:30", 10)});
    auto st = loadState(rig.io);
    logger::refreshMainScreen(*st);
    logger::drawScorePanel(*st);
    EXPECT_EQ(art(rig.io.screen, 12, 2, 46), "10      1 17:30   VE3ABC    599-ONT     599  ");
    EXPECT_EQ(art(rig.io.screen, 13, 2, 52), rep(51));
    EXPECT_EQ(art(rig.io.screen, 14, 2, 52), rep(51));
    EXPECT_EQ(st->totals.totalContacts, 1);  // the entry loop reads the totals from here
    EXPECT_EQ(st->totals.claimedScore, 10);
}

TEST(MultiplierGrid, MarksPhoneAndCwOfABandApart) {
    LoggerRig rig;
    writeFreshFileSet(rig.dir, "40CW.BND");
    writeTally(rig.dir, "20PH", tally(10, {logfiles::NF}, 1, 0, 1));
    auto st = loadState(rig.io);
    st->tally.points = 999;  // stands for figures of another log left in memory
    logger::refreshMainScreen(*st);
    logger::drawMultiplierGrid(*st);
    const text::Screen& s = rig.io.screen;

    for (int row = 17; row <= 24; ++row)
        for (int col = 8; col <= 46; ++col) {
            char want = (row == 21 && col == 8) ? 'X' : (col <= 45 && (col - 8) % 3 != 2) ? '_' : ' ';
            ASSERT_EQ(static_cast<char>(s.at(row, col).ch), want) << "row " << row << " col " << col;
        }
    EXPECT_EQ(art(s, 21, 2, 6), " 20* ");  // phone points only
    EXPECT_EQ(art(s, 22, 2, 6), " 40  ");

    EXPECT_EQ(st->bandPosition, 6);
    EXPECT_FALSE(st->phoneLog);
    EXPECT_EQ(st->tally.points, 0);  // the current log's own figures are back
    EXPECT_EQ(s.at(22, 3).fg, 27);
    EXPECT_EQ(s.at(22, 9).fg, 11);
    EXPECT_EQ(s.at(22, 8).fg, 3);
    EXPECT_EQ(s.at(16, 2).fg, 3);    // PH not current
    EXPECT_EQ(s.at(16, 5).fg, 27);   // CW blinks
    EXPECT_EQ(colourAt(s, 16, 4), (Colour{9, 1}));
}

// A point file that went missing or bad mid-contest must not end the redraw: it counts as
// zeros and the operator is told; the current log's figures in memory survive.
TEST(MultiplierGrid, UnreadablePointFileCountsAsZero) {
    LoggerRig rig;
    writeFreshFileSet(rig.dir, "20PH.BND");
    writeTally(rig.dir, "15CW", tally(10, {logfiles::ON}, 1, 0, 1));
    writeTally(rig.dir, "40CW", tally(20, {logfiles::BC}, 1, 1, 0));
    auto st = loadState(rig.io);
    st->tally = tally(30, {logfiles::NF, logfiles::QU}, 2, 0, 2);
    rig.dir.write("15CW.PNT", "not a point file");
    ASSERT_TRUE(std::remove(rig.dir.file("20PH.PNT").c_str()) == 0);

    logger::refreshMainScreen(*st);
    logger::drawScorePanel(*st);
    logger::drawMultiplierGrid(*st);
    EXPECT_EQ(st->totals.totalPoints, 20);  // 40CW alone
    EXPECT_EQ(st->tally.points, 30);
    EXPECT_EQ(st->tally.province[logfiles::QU], 1);
    EXPECT_NE(st->notice.text.find(".PNT"), std::string::npos) << st->notice.text;
    EXPECT_LE(st->notice.text.size(), 51u);
    EXPECT_EQ(art(rig.io.screen, 20, 24, 24), "_");  // 15 m CW: Ontario not shown, no points
    EXPECT_EQ(art(rig.io.screen, 20, 6, 6), " ");
    EXPECT_EQ(art(rig.io.screen, 22, 36, 36), "X");  // 40 m CW still counted
    EXPECT_EQ(art(rig.io.screen, 22, 6, 6), "*");
}

// The highlight pair and the worked-line colour follow the palette; the palette itself
// is left as it was.
TEST(MainScreen, MonochromePalettesKeepHighlightsVisible) {
    struct Case {
        int monoToggles;
        Colour highlight;
        int workedFg;
    };
    const Case cases[] = {{0, {4, 15}, 9}, {1, {0, 15}, 7}, {2, {15, 0}, 8}};
    for (const Case& c : cases) {
        LoggerRig rig;
        writeFreshFileSet(rig.dir, "40PH.BND");
        writeTally(rig.dir, "40PH", tally(10, {logfiles::ON}, 1, 0, 1));
        auto st = loadState(rig.io);
        for (int i = 0; i < c.monoToggles; ++i) logger::toggleMonoPalette(st->palette);
        const logger::ScreenPalette before = st->palette;
        logger::refreshMainScreen(*st);
        logger::drawScorePanel(*st);
        logger::drawMultiplierGrid(*st);
        logger::drawProvinceTable(*st);
        const text::Screen& s = rig.io.screen;
        SCOPED_TRACE(c.monoToggles);
        EXPECT_EQ(colourAt(s, 8, 6), c.highlight);
        EXPECT_EQ(colourAt(s, 2, 36), c.highlight);
        EXPECT_EQ(s.at(7, 55).fg, c.workedFg);
        EXPECT_EQ(st->palette.lightBlue, before.lightBlue);
        EXPECT_EQ(st->palette.red, before.red);
    }
}

// Each flag lights its own line; PEI's line stands second although its counter is fourth.
TEST(ProvinceTable, EachFlagLightsItsOwnLine) {
    LoggerRig rig;
    writeFreshFileSet(rig.dir);
    auto st = loadState(rig.io);
    //                      NF NS NB PE QU ON MB SK AB  BC  NT  YU  NU
    const int rowOf[] = {2, 4, 5, 3, 6, 7, 8, 9, 10, 11, 12, 13, 14};
    for (int p = 0; p < logfiles::provinceCount; ++p) {
        st->tally.province = {};
        st->tally.province[p] = 1;
        logger::drawProvinceTable(*st);
        for (int row = 2; row <= 14; ++row) {
            bool worked = row == rowOf[p];
            EXPECT_EQ(rig.io.cell(row, 55).fg, worked ? 9 : 11) << logfiles::provinceCodes[p] << " row " << row;
            EXPECT_EQ(rig.io.cell(row, 55).bg, 1);
        }
    }
    EXPECT_EQ(art(rig.io.screen, 7, 54, 79), " VE3/Ontario             |");
    st->tally.province[logfiles::NU] = 0;
    st->tally.province[logfiles::ON] = 1;
    logger::drawProvinceTable(*st);
    EXPECT_EQ(art(rig.io.screen, 7, 54, 79), " VE3/VA3 Ontario         |");
    EXPECT_EQ(art(rig.io.screen, 14, 54, 79), " VY0/Nunavut        ~    |");
}
