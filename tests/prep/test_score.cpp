// The score calculation and its two screens: rows, columns, masks and colours, the layouts for
// few and many logs, the missing point-file report and the failures that abandon.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/dirlock.h"
#include "common/logfiles.h"
#include "platform/format.h"
#include "prep/display.h"
#include "prep/entryinfo.h"
#include "prep/score.h"
#include "tests/prep/prep_support.h"

namespace {

using namespace prep_test;
using prep::Outcome;
using testing_support::TempDir;

// Twenty items: the points, the thirteen province counts in the order of the screen's columns,
// then 7 multipliers, 15 contacts, 1 with RAC, 11 Canadian and two zeros. DX has no item of its
// own: the expected 3 is 15 - 11 - 1. The points agree, since 11 x 10 + 1 x 20 + 3 x 2 = 136.
constexpr std::string_view example20PH = "136,0,1,0,0,2,5,1,1,1,1,0,0,0,7,15,1,11,0,0";

// Runs the calculation alone, as menu item 2 does, with the screens of the program around it.
struct Calc {
    TempDir tmp;
    plat::ScriptedPlatform io{tmp.path()};
    prep::Tallyup t{io};
    Calc() {
        prep::startUp(t);
        io.tones.clear();  // the start's own, for a directory still without logs
        t.entry.clubName = "Radio Club";
        text::colours(io.screen, text::brightWhite, text::blue);
    }
    Outcome run() { return prep::calculateScore(t); }
};

// n logs with the standard names, each with 10 points, one contact with ON and one multiplier.
void standardLogs(const TempDir& d, size_t n) {
    std::vector<std::string> names;
    for (size_t i = 0; i < n; ++i) {
        std::string base(logfiles::standardBases[i]);
        names.push_back(base + ".BND");
        scoredLog(d, base, "10,0,0,0,0,0,1,0,0,0,0,0,0,0,1,1,0,1,0,0");
    }
    d.write("BandList.Dat", bandList(names));
}

TEST(ScoreScreen, OneLogAsLaidOut) {
    Calc c;
    c.tmp.write("BandList.Dat", bandList({"20PH.BND"}));
    scoredLog(c.tmp, "20PH", example20PH);
    c.io.check([](plat::ScriptedPlatform& p) {
        // Column 1 belongs to the frame.
        EXPECT_EQ(p.row(3, 2, 78), "Prov>>> NF   NS   NB   PE   QU   ON   MB   SK   AB   BC   NT   YU   NU  Mult.");
        EXPECT_EQ(p.row(4, 2, 79),
                  " 20PH    0    1    0    0    2    5    1    1    1    1    0    0    0      7 ");
        EXPECT_EQ(p.cell(4, 3).fg, text::yellow);
        EXPECT_EQ(p.cell(4, 33).fg, text::yellow);   // the ON count
        EXPECT_EQ(p.cell(4, 78).fg, text::brightWhite);  // the multipliers
        EXPECT_EQ(p.row(5, 2, 79), std::string(78, '-'));
        EXPECT_EQ(p.cell(5, 40).fg, text::lightGreen);
        EXPECT_EQ(p.row(6, 10, 74), "Canadian QSO's were  :        11 X 10  =       110   Mult. Total:");
        EXPECT_EQ(p.row(6, 75, 78), "   7");
        EXPECT_EQ(p.cell(6, 10).fg, text::yellow);
        EXPECT_EQ(p.cell(6, 41).fg, text::brightWhite);
        EXPECT_EQ(p.cell(6, 63).fg, text::lightRed);
        EXPECT_EQ(p.cell(6, 78).fg, text::brightWhite);
        EXPECT_EQ(p.row(7, 10, 59), "RAC QSO's            :         1 X 20  =        20");
        EXPECT_EQ(p.row(8, 10, 59), "Total DX contacts    :         3 X  2  =         6");
        EXPECT_EQ(p.row(9, 2, 79), std::string(78, '-'));
        EXPECT_EQ(p.row(10, 10, 59), "Total of ALL QSO's   :        15 QSO's =       136");
        EXPECT_EQ(p.row(11, 10, 59), "Total MULTIPLIERS    :                 =         7");
        EXPECT_EQ(p.cell(11, 59).fg, text::yellow);
        EXPECT_EQ(p.row(12, 2, 79), std::string(78, '-'));
        EXPECT_EQ(p.row(13, 10, 79), "F I N A L  S C O R E :       136 X  7  =       952 TOTAL SCORED POINTS");
        EXPECT_EQ(p.cell(13, 10).fg, text::brightWhite);
        EXPECT_EQ(p.cell(13, 41).fg, text::brightWhite);
        EXPECT_EQ(p.cell(13, 59).fg, text::lightGreen);
        EXPECT_EQ(p.cell(13, 79).fg, text::lightGreen);
        // The frame: rows 2 to 14, columns 1 to 80, in light green.
        EXPECT_EQ(p.cell(2, 1).ch, 201);
        EXPECT_EQ(p.cell(2, 80).ch, 187);
        EXPECT_EQ(p.cell(13, 1).ch, 186);
        EXPECT_EQ(p.cell(13, 80).ch, 186);
        EXPECT_EQ(p.cell(14, 1).ch, 200);
        EXPECT_EQ(p.cell(14, 80).ch, 188);
        EXPECT_EQ(p.cell(14, 1).fg, text::lightGreen);
        EXPECT_EQ(p.row(25, 23, 57), ">Press any key for Score Breakdown<");
        EXPECT_EQ(p.cell(25, 23).fg, text::yellow + text::blink);
    });
    c.io.type(" ");
    c.io.check([](plat::ScriptedPlatform& p) {
        EXPECT_EQ(p.row(2, 35, 44), "Radio Club");
        EXPECT_EQ(p.row(3, 25, 55), "S C O R E     B R E A K D O W N");
        EXPECT_EQ(p.row(5), "   BAND     CAN Qs     RAC Qs     DX Qs    TOTAL Qs      MULTs     TOTAL PTs    ");
        EXPECT_EQ(p.cell(5, 4).fg, text::yellow);
        for (int r : {4, 6, 23}) EXPECT_EQ(p.row(r), std::string(80, '-')) << r;
        EXPECT_EQ(p.row(25), std::string(79, '-') + " ");  // the screen's last cell left alone
        EXPECT_EQ(p.row(7, 1, 76), "  20PH          11       1            3         15          7            136");
        EXPECT_EQ(p.cell(7, 3).fg, text::brightWhite);
        EXPECT_EQ(p.cell(7, 18).fg, text::yellow);
        EXPECT_EQ(p.cell(7, 76).fg, text::lightGreen);
        EXPECT_EQ(p.row(8, 1, 76), "                 0       0            0          0          0              0");
        EXPECT_EQ(p.cell(8, 18).fg, text::lightBlue);
        EXPECT_EQ(p.row(24, 1, 76), "  TOTALS        11       1            3         15          7            136");
        EXPECT_EQ(p.cell(24, 76).fg, text::brightWhite);
    });
    c.io.type(" ");
    EXPECT_EQ(c.run(), Outcome::done);
    EXPECT_TRUE(c.t.scoreCalculated);
    EXPECT_EQ(c.t.score.claimed(), 952);
}

// The rows expected for a number of logs: the final score line and the bottom edge of the frame.
struct Layout {
    size_t logs;
    int finalRow;
    int bottomRow;
};

TEST(ScoreScreen, RulesAndTheMultipliersLineOnlyBelowThirteenLogs) {
    // Logs start in row 4. Below thirteen, three rules and seven lines of text follow, which puts
    // the final score in row 12 + n: 24 for twelve logs, with the frame closing in row 25.
    // Thirteen would need row 26, so from there the rules and the multipliers line go and the
    // final score is in row 8 + n: 21 for 13 logs, 24 for 16. The list takes both sides of that
    // change and both ends.
    const Layout layouts[] = {{0, 12, 13}, {1, 13, 14}, {12, 24, 25}, {13, 21, 22}, {16, 24, 25}};
    for (const Layout& l : layouts) {
        SCOPED_TRACE(l.logs);
        Calc c;
        standardLogs(c.tmp, l.logs);
        c.io.check([l](plat::ScriptedPlatform& p) {
            const int n = static_cast<int>(l.logs);
            const bool roomy = n < 13;
            // Without logs there is no last name, and n - 1 would index before the first base.
            if (n > 0) {
                std::string last(logfiles::standardBases[n - 1]);
                EXPECT_EQ(p.row(3 + n, 3, 2 + static_cast<int>(last.size())), last);
            }
            EXPECT_EQ(p.row(l.finalRow, 10, 32), "F I N A L  S C O R E : ");
            EXPECT_EQ(p.cell(l.finalRow, 10).fg, roomy ? text::brightWhite : text::yellow);
            // The line above the final score tells the layouts apart: a rule when roomy, the
            // contacts line when not.
            EXPECT_EQ(p.row(l.finalRow - 1, 10, 29), roomy ? std::string(20, '-') : "Total of ALL QSO's  ");
            EXPECT_EQ(p.row(l.finalRow - 2, 10, 26), roomy ? "Total MULTIPLIERS" : "Total DX contacts");
            EXPECT_EQ(p.row(4 + n, 10, 17), roomy ? "--------" : "Canadian");
            EXPECT_EQ(p.cell(l.bottomRow, 1).ch, 200);
            EXPECT_EQ(p.cell(l.bottomRow - 1, 1).ch, 186);
            // From ten multipliers on the line reaches column 80, where the frame stands.
            const std::string score = numtext::masked("#,###,###", 10.0 * n * n) + " TOTAL SCORED POINT";
            // Twelve logs make 120 points times 12 multipliers, so the line must hold 1,440. The
            // text is searched for, not compared by column, and stops before the S of POINTS.
            EXPECT_NE(p.row(l.finalRow).find(score), std::string::npos);
        });
        // One key for the score screen and one for the breakdown.
        c.io.type("  ");
        EXPECT_EQ(c.run(), Outcome::done);
    }
}

TEST(ScoreScreen, ColoursFollowPointsOnTheScreenAndContactsOnTheBreakdown) {
    Calc c;
    c.tmp.write("BandList.Dat", bandList({"20PH.BND", "20CW.BND", "40CW.BND"}));
    scoredLog(c.tmp, "20PH", "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0");
    scoredLog(c.tmp, "20CW", "20,0,0,0,0,0,2,0,0,0,0,0,0,0,1,2,0,2,0,0");
    scoredLog(c.tmp, "40CW", "22,0,0,0,0,0,1,0,0,0,1,0,0,0,2,3,0,2,0,0");
    c.io.check([](plat::ScriptedPlatform& p) {
        EXPECT_EQ(p.cell(4, 3).fg, text::lightBlue);
        EXPECT_EQ(p.cell(4, 11).fg, text::lightBlue);
        EXPECT_EQ(p.cell(4, 78).fg, text::lightBlue);
        EXPECT_EQ(p.cell(5, 3).fg, text::yellow);
        EXPECT_EQ(p.row(8, 75, 78), "   3");  // multipliers add across logs
    });
    c.io.type(" ");
    c.io.check([](plat::ScriptedPlatform& p) {
        EXPECT_EQ(p.cell(7, 3).fg, text::lightBlue);
        EXPECT_EQ(p.cell(8, 3).fg, text::brightWhite);
        EXPECT_EQ(p.cell(8, 47).fg, text::yellow);
        EXPECT_EQ(p.cell(8, 76).fg, text::lightGreen);
    });
    c.io.type(" ");
    EXPECT_EQ(c.run(), Outcome::done);
}

TEST(ScoreScreen, EmptyBandListGivesZerosInLightBlue) {
    Calc c;
    c.tmp.write("BandList.Dat", "");
    c.io.check([](plat::ScriptedPlatform& p) {
        EXPECT_EQ(p.row(4, 2, 79), std::string(78, '-'));
        EXPECT_EQ(p.row(12, 10, 79), "F I N A L  S C O R E :         0 X  1  =         0 TOTAL SCORED POINTS");
    });
    c.io.type(" ");
    c.io.check([](plat::ScriptedPlatform& p) {
        for (int r = 7; r <= 22; ++r) {
            EXPECT_EQ(p.row(r, 1, 76), "                 0       0            0          0          0              0");
            EXPECT_EQ(p.cell(r, 18).fg, text::lightBlue);
            EXPECT_EQ(p.cell(r, 76).fg, text::lightBlue);
        }
    });
    c.io.type(" ");
    EXPECT_EQ(c.run(), Outcome::done);
}

// The score comes from the contact files. A log without data, a contact file that cannot be
// read, a point file that disagrees with its records (cut short, garbage, or a kill between the
// record and the point file), a record no save wrote and a log named twice are each named
// before the score; the score screen's row 25 names the first point file that disagreed with
// both figures, and the point files carry the recount afterwards.
TEST(ScoreScreen, TheLogsAreCountedAndWhatDisagreesIsNamed) {
    Calc c;
    c.tmp.write("BandList.Dat", bandList({"20PH.BND", "20CW.BND", "40CW.BND", "40PH.BND", "80CW.BND", "20ph.bnd"}));
    scoredLog(c.tmp, "20PH", example20PH);
    // Killed after the third record, before its point file: two contacts' figures for three.
    c.tmp.write("40CW.PNT", pointLine("20,0,0,0,0,0,2,0,0,0,0,0,0,0,1,2,0,2,0,0"));
    c.tmp.write("40CW.BND", recordsFor("20,0,0,0,0,0,2,0,0,0,0,0,0,0,1,2,0,2,0,0") +
                                record("VE7ARAC", "599-BC", "599", "14:07", 20) + record("12345", "599-ONT", "599", "14:08", 10));
    c.tmp.write("40PH.PNT", pointLine("oops,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0"));
    c.tmp.write("40PH.BND", "");
    std::filesystem::create_directory(c.tmp.file("80CW.BND"));
    c.tmp.write("80CW.PNT", pointLine("10,0,0,0,0,0,1,0,0,0,0,0,0,0,1,1,0,1,0,0"));
    c.io.check([&](plat::ScriptedPlatform& p) {
        EXPECT_EQ(logfiles::trimRight(p.row(6)), "  No data for 20CW.BND found. Confirm .BND .PNT data in default directory.");
        EXPECT_EQ(logfiles::trimRight(p.row(7)), "  40CW.PNT said 20 pts x 1 mult, its log 40 pts x 2 mult: recounted.");
        EXPECT_EQ(logfiles::trimRight(p.row(8)), "  40CW.BND record 4: no call sign; set aside, not counted.");
        EXPECT_EQ(logfiles::trimRight(p.row(9)), "  40PH.PNT unreadable, its log 0 pts x 0 mult: recounted.");
        EXPECT_EQ(logfiles::trimRight(p.row(10)), "  Cannot read 80CW.BND, not a plain file (error 75); it counts as zeros.");
        EXPECT_EQ(logfiles::trimRight(p.row(11)), "  BandList.dat names 20ph.bnd again: counted once.");
        EXPECT_EQ(logfiles::trimRight(p.row(12)), "");
        EXPECT_EQ(p.row(17, 18, 47), "Current default directory is, ");
        const std::string dir = c.tmp.path();
        EXPECT_EQ(p.row(17, 48, 47 + static_cast<int>(std::min<size_t>(dir.size(), 33))), dir.substr(0, 33));
        EXPECT_EQ(p.cell(17, 48).fg, text::white);
        EXPECT_EQ(p.row(25, 23, 51), ">Press any key for the Score<");
        // Files it cannot read: the refusal tone, once.
        EXPECT_EQ(p.tones, (std::vector<plat::ToneRecord>{{300, 6}}));
    });
    c.io.type(" ");
    c.io.check([](plat::ScriptedPlatform& p) {
        // Nothing of the report's blinking prompt is left in the score screen's colours.
        for (int row = 2; row <= 24; ++row)
            for (int col = 1; col <= 80; ++col) ASSERT_EQ(p.cell(row, col).fg & text::blink, 0) << row << "," << col;
        EXPECT_EQ(p.cell(3, 2).fg, text::brightWhite);
        EXPECT_EQ(p.row(4, 2, 79),
                  " 20PH    0    1    0    0    2    5    1    1    1    1    0    0    0      7 ");
        EXPECT_EQ(p.row(6, 2, 79),
                  " 40CW    0    0    0    0    0    2    0    0    0    1    0    0    0      2 ");
        std::string zeros;
        for (int i = 0; i < 13; ++i) zeros += "    0";
        zeros += "      0 ";
        for (int row : {5, 7, 8}) EXPECT_EQ(p.cell(row, 3).fg, text::lightBlue) << row;
        EXPECT_EQ(p.row(8, 2, 79), " 80CW" + zeros);
        EXPECT_NE(p.row(17).find("176 X  9  =     1,584 TOTAL SCORED POINTS"), std::string::npos) << p.row(17);
        EXPECT_EQ(logfiles::trimRight(p.row(25)), "40CW.PNT said 20 points, its log 40: recounted. Press any Key.");
    });
    c.io.type(" ");
    c.io.check([](plat::ScriptedPlatform& p) { EXPECT_EQ(p.row(24, 67, 76), "       176"); });
    c.io.type(" ");
    EXPECT_EQ(c.run(), Outcome::done);
    EXPECT_EQ(c.t.score.points, 176);
    EXPECT_EQ(c.t.score.logs.size(), 5u);
    EXPECT_EQ(c.tmp.read("40CW.PNT"), "40,0,0,0,0,0,2,0,0,0,1,0,0,0,2,3,1,2,0,0,\"\",\"\",\"\"\r\n");
    EXPECT_EQ(c.tmp.read("40PH.PNT"), "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,\"\",\"\",\"\"\r\n");
    EXPECT_FALSE(c.tmp.has("20CW.PNT")) << "no point file made for a log that is not there";
    EXPECT_FALSE(c.tmp.has("20CW.BND"));
    EXPECT_EQ(c.tmp.read("80CW.PNT"), pointLine("10,0,0,0,0,0,1,0,0,0,0,0,0,0,1,1,0,1,0,0"));
}

// A logger at work in the directory keeps its point files: tallyup counts from the records all
// the same, and says that the point file stays as it was.
TEST(ScoreScreen, NoPointFileIsRewrittenBesideARunningLogger) {
    Calc c;
    c.tmp.write("BandList.Dat", bandList({"40CW.BND"}));
    c.tmp.write("40CW.PNT", pointLine("20,0,0,0,0,0,2,0,0,0,0,0,0,0,1,2,0,2,0,0"));
    c.tmp.write("40CW.BND", recordsFor("20,0,0,0,0,0,2,0,0,0,0,0,0,0,1,2,0,2,0,0") +
                                record("VE7ARAC", "599-BC", "599", "14:07", 20));
    dirlock::Taken logger = dirlock::take(c.tmp.path());
    ASSERT_TRUE(logger.lock.held());
    c.io.type(" ");
    c.io.check([](plat::ScriptedPlatform& p) {
        EXPECT_EQ(logfiles::trimRight(p.row(25)),
                  "40CW.PNT said 20 points, its log 40: kept, the logger runs. Press any Key.");
    });
    c.io.type("  ");
    EXPECT_EQ(c.run(), Outcome::done);
    EXPECT_EQ(c.t.score.claimed(), 80);
    EXPECT_EQ(c.tmp.read("40CW.PNT"), pointLine("20,0,0,0,0,0,2,0,0,0,0,0,0,0,1,2,0,2,0,0"));
}

TEST(ScoreScreen, ALongDirectoryGoesOnOverTheNextRow) {
    Calc c;
    // The slash and forty letters alone exceed the 33 columns of row 17, so the path wraps
    // wherever the temporary directory is.
    const std::string deep = c.tmp.path() + "/" + std::string(40, 'd');
    std::filesystem::create_directory(deep);
    // A platform of its own, because the one in c works in the parent directory; c only lends its
    // temporary directory.
    plat::ScriptedPlatform io(deep);
    prep::Tallyup t(io);
    prep::startUp(t);
    // The temporary stream closes at the end of the statement, so the list is on disk before the
    // run. No 20PH.PNT is written, which brings up the report with the directory.
    std::ofstream(deep + "/BandList.Dat") << "\"20PH.BND\"\r\n";
    io.check([&](plat::ScriptedPlatform& p) {
        EXPECT_EQ(p.row(17, 48, 80) + p.row(18, 1, static_cast<int>(deep.size()) - 33), deep);
    });
    // Three keys: the report, the score and the breakdown.
    io.type("   ");
    EXPECT_EQ(prep::calculateScore(t), Outcome::done);
}

// A BandList the calculation cannot go by ends it with a message for row 25; nothing waited.
TEST(ScoreScreen, FailuresAbandonWithAMessageAndKeepTheLastFigures) {
    struct Case {
        const char* what;
        std::string list;  // empty: no BandList; "dir": a directory in its place
        const char* message;
    };
    const Case cases[] = {
        {"no BandList", "", "No BandList.dat here: run tallyup in the contest's directory."},
        {"a directory in its place", "dir", "Cannot read BandList.dat, not a plain file (error 75)."},
        {"an entry without a dot", bandList({"20PH.BND", "20CW"}),
         "No score: the BandList.dat entry 20CW has no \".\" to name a log."},
        {"more than twenty entries", bandList(std::vector<std::string>(21, "20PH.BND")),
         "BandList.dat names more than 20 logs: no score."},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Calc c;
        c.t.score.points = 99;
        if (k.list == "dir") std::filesystem::create_directory(c.tmp.file("BandList.Dat"));
        else if (!k.list.empty()) c.tmp.write("BandList.Dat", k.list);
        c.tmp.write("20PH.PNT", pointLine(example20PH));
        const Outcome o = c.run();
        EXPECT_EQ(o, Outcome::abandoned);
        EXPECT_EQ(o.message(), k.message);
        EXPECT_LE(o.message().size() + prep::pressAnyKey.size(), 79u);
        EXPECT_EQ(c.t.score.points, 99);
        EXPECT_FALSE(c.t.scoreCalculated);
        EXPECT_EQ(c.io.polls, 0);  // no screen waited for a key
    }
}

TEST(ScoreScreen, TheFlagIsSetOnlyAfterTheBreakdown) {
    Calc c;
    standardLogs(c.tmp, 2);
    // One key for two screens: it leaves the score, and the script runs out at the breakdown, so
    // the run ends as stopped with the flag still unset.
    c.io.type(" ");
    EXPECT_EQ(c.run(), Outcome::stopped);
    EXPECT_FALSE(c.t.scoreCalculated);
}

}  // namespace

// Six-digit figures in the score's fixed places: a province count in four, in thousands past
// 9999; a single figure whole where its mask is too narrow.
TEST(ScoreFigures, SixDigitCountsKeepTheirPlaces) {
    const std::pair<double, std::string> cells[] = {
        {0, "   0"}, {9999, "9999"}, {10000, " 10k"}, {123456, "123k"}, {999999, "999k"}, {1600000, "  1M"}};
    for (const auto& [count, text] : cells) EXPECT_EQ(prep::provinceCell(count), text) << count;
    EXPECT_EQ(numtext::grown("#,###,###", 1234), "    1,234");
    EXPECT_EQ(numtext::grown("#,###,###", 520000000), "520,000,000");
}

namespace {

// A single-band entry on 20 m with contacts on three bands claims 20 m alone: its points times
// its multipliers, on the score screen, the breakdown and in the figures the files are written
// from; the other bands' contacts are shown as not counted.
TEST(ScoreScreen, ASingleBandEntryClaimsItsBand) {
    Calc c;
    c.tmp.write("BandList.Dat", bandList({"80CW.BND", "40PH.BND", "20PH.BND", "20CW.BND"}));
    scoredLog(c.tmp, "80CW", "40,0,0,0,0,0,2,0,0,0,1,0,0,0,2,3,1,2,0,0");
    scoredLog(c.tmp, "40PH", "10,0,0,0,0,0,1,0,0,0,0,0,0,0,1,1,0,1,0,0");
    scoredLog(c.tmp, "20PH", example20PH);
    scoredLog(c.tmp, "20CW", "22,0,0,0,0,0,1,0,0,0,1,0,0,0,2,3,0,2,0,0");
    c.t.entry.operatorClass = "S";
    c.t.entry.bandClass = "S";
    c.t.entry.singleBand = "20";
    c.io.check([](plat::ScriptedPlatform& p) {
        EXPECT_EQ(p.row(4, 3, 6), "20PH");
        EXPECT_EQ(p.row(5, 3, 6), "20CW");
        EXPECT_EQ(logfiles::trimRight(p.row(6, 2, 79)), " Other bands: 4 QSO's not counted (single band 20 m)");
        EXPECT_EQ(p.cell(6, 3).fg, text::lightBlue);
        // 136 + 22 points, 7 + 2 multipliers.
        EXPECT_NE(p.row(15).find("158 X  9  =     1,422 TOTAL SCORED POINTS"), std::string::npos) << p.row(15);
    });
    c.io.type(" ");
    c.io.check([](plat::ScriptedPlatform& p) {
        EXPECT_EQ(p.row(7, 3, 6), "80CW");
        EXPECT_EQ(p.cell(7, 3).fg, text::grey);  // not counted
        EXPECT_EQ(p.cell(9, 3).fg, text::brightWhite);  // 20PH
        EXPECT_EQ(p.row(24, 67, 76), "       158");
    });
    c.io.type(" ");
    EXPECT_EQ(c.run(), Outcome::done);
    EXPECT_EQ(c.t.score.claimed(), 158 * 9);
    EXPECT_EQ(c.t.score.notCounted, 4);
}

}  // namespace
