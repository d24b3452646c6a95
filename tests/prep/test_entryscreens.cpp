// The banner, the three entry screens with their checks and restarts, ClubName.DAT and the menu.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "common/rules.h"
#include "prep/display.h"
#include "prep/entryinfo.h"
#include "prep/provinces.h"
#include "prep/tallyup.h"
#include "tests/prep/prep_support.h"

namespace {

using namespace prep_test;
using prep::Outcome;
using testing_support::TempDir;

// The program's state after start-up, for running one screen at a time.
struct Screens {
    // The order of the three members matters: they are constructed top to bottom, io needs the
    // directory's path and t needs io, and they are destroyed the other way round.
    TempDir tmp;
    plat::ScriptedPlatform io{tmp.path()};
    prep::Tallyup t{io};
    // The clock is fixed so that the year field opens with a known value, 2026, which the layout
    // test expects and the other tests type over or empty.
    Screens() { io.setClock(2026, 7, 2, 9, 30, 0); }
    // Start-up is a separate call so that a test can first put files into tmp, as the club name
    // test does with its old clubname.dat.
    void start() { prep::startUp(t); }
};

TEST(EntryScreens, BannerFillsRowOneAndStays) {
    TempDir tmp;
    plat::ScriptedPlatform io(tmp.path());
    typeEntry(io, Answers{});
    io.type("5");
    EXPECT_EQ(prep::runTallyup(io), 0);
    const std::string row1 = io.row(1);
    // substr counts from 0 while cell and row(r, from, to) count columns from 1, so the title
    // fills columns 1 to 47 and the version text, from index 70, columns 71 to 80.
    EXPECT_EQ(row1.substr(0, 47), " RAC CANADA DAY CONTEST LOG PREPARATION MODULE ");
    EXPECT_EQ(row1.substr(70), "Ver 011122");
    // All 80 columns are checked, so the gap between the title and the version must carry the
    // banner's colours too.
    for (int c = 1; c <= 80; ++c) {
        EXPECT_EQ(io.cell(1, c).fg, text::brightWhite);
        EXPECT_EQ(io.cell(1, c).bg, text::red);
    }
    // Item 4 cleared everything below it.
    for (int r = 2; r <= 25; ++r) EXPECT_EQ(io.row(r), std::string(80, ' ')) << r;
}

struct CategoryCase {
    const char* keys;  // operator, then the second and third answers, each with Enter
    // Codes 1 to 4 are single operator and 5 to 7 multi-operator; the test below compares
    // multiOperator() with code > 4.
    int code;
    const char* text;
    const char* power;
};

// A single-band entry names its band and is asked its power as an all-band one is.
TEST(EntryScreens, TheSevenCategoryCodes) {
    // Every single-band entry gets code 4 whatever its power. The all-band codes count from high
    // power down, 1 for H and 2 for L, while the single-transmitter ones go the other way, 5 for L
    // and 6 for H. Multi-multi has only two answers, because its power is not asked.
    const CategoryCase cases[] = {
        {"s\ra\rh\r", 1, "Single Operator All Bands High Power", "HIGH"},
        {"S\rA\rL\r", 2, "Single Operator All Bands Low Power", "LOW"},
        {"S\rA\rQ\r", 3, "Single Operator All Bands QRP", "QRP"},
        {"S\rS\r20\rH\r", 4, "Single Operator Single Band 20 m High Power", "HIGH"},
        {"S\rS\r160\rl\r", 4, "Single Operator Single Band 160 m Low Power", "LOW"},
        {"S\rS\r2\rQ\r", 4, "Single Operator Single Band 2 m QRP", "QRP"},
        {"M\rS\rL\r", 5, "Multi-Operator Single Transmitter Low Power", "LOW"},
        {"M\rS\rH\r", 6, "Multi-Operator Single Transmitter High Power", "HIGH"},
        {"M\rM\r", 7, "Multi-Operator Multi Transmitter Any Authorized Power Level", "ANY"},
    };
    for (const CategoryCase& c : cases) {
        SCOPED_TRACE(c.keys);
        Screens s;
        s.start();
        // The first Enter takes the contest offered, C, which asks for no day. The four digits of
        // 1999 cover the whole year offered, so the field need not be emptied first.
        s.io.type("\r1999\rRadio Club\r");
        s.io.type(c.keys);
        ASSERT_EQ(prep::contestScreen(s.t), Outcome::done);
        EXPECT_EQ(s.t.entry.categoryCode, c.code);
        EXPECT_EQ(s.t.entry.categoryText, c.text);
        EXPECT_EQ(s.t.entry.powerWord, c.power);
        EXPECT_EQ(s.t.entry.multiOperator(), c.code > 4);
        // "Category: " takes columns 3 to 12, so the text ends at column 12 plus its length: the
        // 36 characters of the first case end at column 48.
        EXPECT_EQ(s.io.row(11, 3, 12 + static_cast<int>(std::string(c.text).size())),
                  std::string("Category: ") + c.text);
        EXPECT_EQ(s.io.bells, 0);
        // The club name is on disk as soon as the contest screen returns, as two quoted items of
        // which the second is empty.
        EXPECT_EQ(s.tmp.read("ClubName.DAT"), "\"Radio Club\",\"\"\r\n");
    }
}

// Keys and checks are queued in order and take effect only when contestScreen runs at the end.
// Each check therefore sees the screen as the keys queued before it left it, and moving a check
// changes the moment it looks at.
TEST(EntryScreens, ContestScreenLayout) {
    Screens s;
    s.start();
    s.io.check([](plat::ScriptedPlatform& p) {
        EXPECT_EQ(p.row(3, 2, 22), "[Contest Information]");
        EXPECT_EQ(p.cell(3, 2).fg, text::brightWhite);
        EXPECT_EQ(p.cell(3, 2).bg, text::lightBlue);
        EXPECT_EQ(p.row(5, 2, 18), "Contest Entered: ");
        EXPECT_EQ(p.cell(5, 2).fg, text::yellow);
        EXPECT_EQ(p.cell(5, 19).ch, 'C');
        EXPECT_EQ(p.cell(5, 19).bg, text::white);
        EXPECT_EQ(p.row(5, 20, 69), "  C=Canada Day (July 1st)  W=RAC Winter (December)");
    });
    s.io.type("\r");
    s.io.check([](plat::ScriptedPlatform& p) {
        // The year comes from the clock set in Screens. The label fills columns 2 to 7, so column
        // 8, whose colour is checked next, holds the first digit.
        EXPECT_EQ(p.row(6, 2, 11), "Year: 2026");
        EXPECT_EQ(p.cell(6, 8).fg, text::blue);
    });
    s.io.type("\r");
    s.io.check([](plat::ScriptedPlatform& p) {
        EXPECT_EQ(p.row(8, 2, 68), "Club the entry counts for (leave it blank for an individual entry):");
        // The club field begins at column 2 and this is its last cell, which makes it 60
        // characters wide; column 62 already has the screen's own background.
        EXPECT_EQ(p.cell(9, 61).bg, text::white);
        EXPECT_EQ(p.cell(9, 62).bg, text::lightBlue);
    });
    s.io.type("Radio Club\rS\r");
    s.io.check([](plat::ScriptedPlatform& p) {
        EXPECT_EQ(p.row(12, 3, 50), "Operator: S   S=Single Operator M=Multi-Operator");
        // The category line grows with each answer, so after the operator alone it ends in "Single
        // Operator " with the space that the next part will follow.
        EXPECT_EQ(p.row(11, 3, 28), "Category: Single Operator ");
        EXPECT_EQ(p.cell(11, 3).fg, text::white);
        EXPECT_EQ(p.row(13, 3, 41), "Band:         A=All Bands S=Single Band");
    });
    s.io.type("S\r");
    s.io.check([](plat::ScriptedPlatform& p) {
        EXPECT_EQ(p.row(14, 3, 46), "Which Band?:        " + std::string(" 160 80 40 20 15 10 6 2 "));
        // Columns 16 and 18 are both field cells, leaving room for a three-digit band such as 160.
        EXPECT_EQ(p.cell(14, 16).bg, text::white);
        EXPECT_EQ(p.cell(14, 18).bg, text::white);
    });
    s.io.type("40\rH\r");
    ASSERT_EQ(prep::contestScreen(s.t), Outcome::done);
    EXPECT_EQ(s.t.entry.singleBand, "40");
}

TEST(EntryScreens, ContestDates) {
    // An empty contest answer takes the C offered and gives 1 July. The winter contest takes its
    // day from the entry, and a single digit is padded, so 7 becomes 1999-12-07.
    const std::pair<Answers, const char*> cases[] = {
        {Answers{}, "1999-07-01"},
        {[] { Answers a; a.contest = ""; return a; }(), "1999-07-01"},
        {[] { Answers a; a.contest = "W"; a.day = "31"; return a; }(), "1999-12-31"},
        {[] { Answers a; a.contest = "w"; a.day = "7"; return a; }(), "1999-12-07"},
    };
    for (const auto& [a, date] : cases) {
        SCOPED_TRACE(date);
        Screens s;
        s.start();
        typeContest(s.io, a);
        ASSERT_EQ(prep::contestScreen(s.t), Outcome::done);
        EXPECT_EQ(s.t.entry.contestDate, date);
        EXPECT_EQ(s.io.bells, 0);
    }
}

// A year the mail-in files' readers take: four digits, 1930 or later. Anything else is asked
// again at once, with the reason on row 25 and the bell; the reason goes with the next answer.
TEST(EntryScreens, TheYearHasFourDigitsFrom1930) {
    // 1929 and 1930 sit on either side of the limit. 0999 has four digits but is still too early,
    // so the length alone does not decide.
    const std::pair<const char*, bool> cases[] = {
        {"99", false}, {"0", false}, {"1929", false}, {"0999", false}, {"1930", true}, {"2026", true},
    };
    for (const auto& [year, taken] : cases) {
        SCOPED_TRACE(year);
        Screens s;
        s.start();
        s.io.type("\r");
        // Ctrl-F3 empties the field. Without it a short answer such as 99 would cover only part of
        // the 2026 already there.
        s.io.press(kb::ctrlF3);
        s.io.type(std::string(year) + "\r");
        s.io.check([taken](plat::ScriptedPlatform& p) {
            // After a good year the cursor goes to the club on row 9, since the July contest skips
            // the day on row 7; after a refused one it stays on row 6.
            EXPECT_EQ(p.screen.row, taken ? 9 : 6);
            EXPECT_EQ(logfiles::trimRight(p.row(25)), taken ? "" : "The year has four digits, 1930 or later: e.g. 2026.");
            EXPECT_EQ(p.bells, taken ? 0 : 1);
        });
        if (!taken) {
            s.io.press(kb::ctrlF3);
            s.io.type("1930\r");
            s.io.check([](plat::ScriptedPlatform& p) { EXPECT_EQ(logfiles::trimRight(p.row(25)), ""); });
        }
        s.io.type("Radio Club\rS\rA\rH\r");
        ASSERT_EQ(prep::contestScreen(s.t), Outcome::done);
        // The refused years end up as 1930, the second answer typed above.
        EXPECT_EQ(s.t.entry.contestDate, std::string(taken ? year : "1930") + "-07-01");
    }
}

TEST(EntryScreens, DecemberDayOutsideOneToThirtyOneIsAskedAgain) {
    Screens s;
    s.start();
    // 00 is a filled-in answer and is refused on the spot, unlike an empty day, which restarts the
    // whole screen in the next test.
    s.io.type("W\r1999\r00\r");
    s.io.check([](plat::ScriptedPlatform& p) {
        EXPECT_EQ(p.row(7, 2, 25), "What Day in December: 00");
        EXPECT_EQ(p.screen.row, 7);  // the cursor waits in the day field again
        EXPECT_EQ(logfiles::trimRight(p.row(25)), "December has the days 1 to 31.");
        EXPECT_EQ(p.bells, 1);
    });
    // Two digits cover the whole day field, so 32 replaces 00 without Ctrl-F3.
    s.io.type("32\r");
    s.io.check([](plat::ScriptedPlatform& p) { EXPECT_EQ(p.screen.row, 7); });
    s.io.type("31\rRadio Club\rS\rA\rH\r");
    ASSERT_EQ(prep::contestScreen(s.t), Outcome::done);
    EXPECT_EQ(s.t.entry.contestDate, "1999-12-31");
    EXPECT_EQ(s.t.entry.month, "12");
    // One bell for 00 and one for 32; the good answer, 31, also clears row 25.
    EXPECT_EQ(s.io.bells, 2);
    EXPECT_EQ(logfiles::trimRight(s.io.row(25)), "");
}

// An empty year or day is not refused in its own field. The screen goes on to the club, and only
// after that answer does it ring the bell, clear itself and start again from the contest, which is
// why the keys of both cases run on to "Radio Club".
TEST(EntryScreens, EmptyYearOrDayBeepsAndRestarts) {
    struct Restart {
        const char* what;
        // Queues the keys that lead to the restart; nothing is read until contestScreen runs
        // below.
        std::function<void(plat::ScriptedPlatform&)> keys;
        const char* message;  // on row 25 while the screen is asked again
    };
    const Restart cases[] = {
        {"empty year", [](plat::ScriptedPlatform& io) {
             // W makes the screen ask for the day as well, so the contest field's return to C
             // after the restart shows that the answer was reset and not kept.
             io.type("W\r");
             io.press(kb::ctrlF3);
             io.type("\r15\rRadio Club\r");
         }, "Needed: the year."},
        {"empty December day", [](plat::ScriptedPlatform& io) {
             io.type("W\r1999\r");
             io.press(kb::ctrlF3);
             io.type("\rRadio Club\r");
         }, "Needed: the day in December."},
    };
    for (const Restart& c : cases) {
        SCOPED_TRACE(c.what);
        Screens s;
        s.start();
        c.keys(s.io);
        s.io.check([c](plat::ScriptedPlatform& p) {
            EXPECT_EQ(p.bells, 1);
            EXPECT_EQ(logfiles::trimRight(p.row(25)), c.message);
            // The contest field is back at "C"; the screen was cleared.
            EXPECT_EQ(p.cell(5, 19).ch, 'C');
            // Row 7 held the December question, so its being blank shows that the old screen was
            // cleared.
            EXPECT_EQ(p.row(7, 1, 80), std::string(80, ' '));
            EXPECT_EQ(p.screen.row, 5);
        });
        // This time the C offered is accepted, so no day is asked and the date becomes 1 July
        // 2001.
        s.io.type("\r");
        s.io.press(kb::ctrlF3);
        s.io.type("2001\r");
        s.io.check([c](plat::ScriptedPlatform& p) {
            // What was typed stays in the other fields.
            EXPECT_EQ(p.row(9, 2, 11), "Radio Club");
        });
        s.io.press(kb::ctrlF3);
        s.io.type("Radio Club\rS\rA\rH\r");
        ASSERT_EQ(prep::contestScreen(s.t), Outcome::done);
        EXPECT_EQ(s.t.entry.contestDate, "2001-07-01");
        EXPECT_EQ(s.io.bells, 1);
    }
}

TEST(EntryScreens, SingleBandAnswers) {
    Screens s;
    s.start();
    s.io.type("\r1999\rRadio Club\rS\rS\r");
    s.io.type("25\r");  // not in the band list: beep, say so, ask again
    s.io.check([](plat::ScriptedPlatform& p) {
        EXPECT_EQ(p.bells, 1);
        EXPECT_EQ(logfiles::trimRight(p.row(25)), "25 is not a band: 160 80 40 20 15 10 6 2.");
    });
    // The refused text stays in the field, so it is emptied before each new answer; otherwise the
    // Enter that follows would send 25 again instead of a blank.
    s.io.press(kb::ctrlF3);
    s.io.type("\r");  // blank: the same
    s.io.check([](plat::ScriptedPlatform& p) {
        EXPECT_EQ(p.bells, 2);
        EXPECT_EQ(logfiles::trimRight(p.row(25)), "Type the band in metres: 160 80 40 20 15 10 6 2.");
        EXPECT_EQ(p.screen.row, 14);
    });
    s.io.press(kb::ctrlF3);
    s.io.type("16\r");  // a piece of " 160 ", and no band
    s.io.check([](plat::ScriptedPlatform& p) {
        EXPECT_EQ(p.bells, 3);
        EXPECT_EQ(logfiles::trimRight(p.row(25)), "16 is not a band: 160 80 40 20 15 10 6 2.");
    });
    s.io.press(kb::ctrlF3);
    s.io.type("160\r");
    s.io.check([](plat::ScriptedPlatform& p) {
        // Power comes on row 15 here, after the band on row 14, and is asked only once the band
        // has been accepted.
        EXPECT_EQ(p.row(15, 3, 34), "Power:        H=High L=Low Q=QRP");
        EXPECT_EQ(p.screen.row, 15);
    });
    s.io.type("Q\r");
    ASSERT_EQ(prep::contestScreen(s.t), Outcome::done);
    EXPECT_EQ(s.t.entry.singleBand, "160");
    EXPECT_EQ(s.t.entry.claimedBand(), "160");
    // The code stays the same for every power of a single-band entry; only powerWord tells that
    // this one is QRP.
    EXPECT_EQ(s.t.entry.categoryCode, prep::singleBandAny);
    EXPECT_EQ(s.t.entry.powerWord, "QRP");
}

// A blank answer is asked again, with the bell and the keys it takes on row 25.
TEST(EntryScreens, BlankCategoryAnswersAreAskedAgain) {
    Screens s;
    s.start();
    s.io.type("\r1999\rRadio Club\r");
    s.io.type("\r");
    s.io.check([](plat::ScriptedPlatform& p) {
        EXPECT_EQ(logfiles::trimRight(p.row(25)), "Type S or M.");
        EXPECT_EQ(p.screen.row, 12);
    });
    // In order: a blank operator, an X that is refused as it is typed, so that its Enter counts as
    // another blank, then M, a blank transmitter answer, S and a blank power.
    s.io.type("\rX\rM\r\rS\r\r");
    s.io.check([](plat::ScriptedPlatform& p) {
        // A multi-operator entry with one transmitter is offered only high and low power, so Q is
        // not in the message.
        EXPECT_EQ(logfiles::trimRight(p.row(25)), "Type H or L.");
        EXPECT_EQ(p.screen.row, 14);
    });
    s.io.type("L\r");
    ASSERT_EQ(prep::contestScreen(s.t), Outcome::done);
    EXPECT_EQ(s.t.entry.categoryCode, prep::multiSingleLow);
    EXPECT_EQ(s.io.bells, 6);  // four blanks, the X and the blank after it
}

TEST(EntryScreens, OtherOperatorsMakeTheOperatorList) {
    Screens s;
    s.start();
    s.io.type("\r1999\rRadio Club\rM\rS\rH\r");
    // The chief operator's call and name come first; the list of other operators is filled in only
    // after them, and only for a multi-operator entry.
    s.io.type("VA3CL\rAnne Roy\r");
    s.io.check([](plat::ScriptedPlatform& p) {
        EXPECT_EQ(p.row(10, 2, 29), "[Other Operators Call Signs]");
        EXPECT_EQ(p.row(12, 2, 5), "#1 :");
        // The fifteen fields stand in three columns of five between rows 12 and 20, numbered
        // downwards, so the bottom row holds #10 in the second column and #15 in the third.
        EXPECT_EQ(p.row(20, 25, 28), "#10:");
        EXPECT_EQ(p.row(20, 49, 52), "#15:");
        EXPECT_EQ(p.cell(12, 7).bg, text::white);
        EXPECT_EQ(p.cell(20, 67).bg, text::white);
        EXPECT_EQ(p.cell(20, 68).bg, text::blue);
        EXPECT_EQ(p.screen.row, 12);
        EXPECT_EQ(p.screen.col, 7);
    });
    // The first Enter leaves #1 blank, so the two calls land in #2 and #3. Page Down then jumps
    // from #4 to the last field.
    s.io.type("\rVE3XX\r ve3yy \r");
    s.io.press(kb::pgDn);
    s.io.type("VE3ZZ");  // #15, at row 20 column 54
    // Ctrl-F10 finishes the form with the cursor still in the field, and the text just typed there
    // counts.
    s.io.press(kb::ctrlF10);
    ASSERT_EQ(prep::contestScreen(s.t), Outcome::done);
    ASSERT_EQ(prep::chiefOperatorScreen(s.t), Outcome::done);
    // The list runs in field order, skips the blank fields and holds the calls trimmed and in
    // capitals. The array keeps the positions instead, so #3 is found at index 2.
    EXPECT_EQ(s.t.entry.operatorList, "VE3XX, VE3YY, VE3ZZ");
    EXPECT_EQ(s.t.entry.otherOperators[2], "VE3YY");
    EXPECT_EQ(s.io.row(20, 54, 58), "VE3ZZ");
}

TEST(EntryScreens, SingleOperatorHasNoOperatorsAndEmptyFieldsRepeat) {
    Screens s;
    s.start();
    s.io.type("\r1999\rRadio Club\rS\rA\rH\r");
    s.io.type(" ve3abc \r\r");  // no name: the screen comes again, the call kept
    s.io.check([](plat::ScriptedPlatform& p) {
        EXPECT_EQ(p.row(6, 13, 18), "VE3ABC");
        EXPECT_EQ(p.screen.row, 6);
    });
    // The Enter passes over the call that was kept, and the name goes into the second field.
    s.io.type("\rJohn Smith\r");
    ASSERT_EQ(prep::contestScreen(s.t), Outcome::done);
    ASSERT_EQ(prep::chiefOperatorScreen(s.t), Outcome::done);
    EXPECT_EQ(s.t.entry.chiefCall, "VE3ABC");
    EXPECT_EQ(s.t.entry.chiefName, "John Smith");
    EXPECT_EQ(s.t.entry.operatorList, "");
    // Row 10 carries the heading of the other operators for a multi-operator entry, so it must
    // stay blank here.
    EXPECT_EQ(s.io.row(10), std::string(80, ' '));
    EXPECT_EQ(s.io.row(2, 22, 57), "Single Operator All Bands High Power");
    EXPECT_EQ(s.io.row(4, 2, 30), "[Chief Operation Information]");
    // A screen of several fields says how its form is finished.
    EXPECT_EQ(logfiles::trimRight(s.io.row(23)),
              " Enter: next field. Enter on the last field, or Ctrl-F10, finishes the form.");
}

TEST(EntryScreens, AddressScreenRepeatsUntilComplete) {
    Screens s;
    s.start();
    // The last Enter leaves the postal code empty, which brings the screen back at its first field
    // with the other answers kept.
    s.io.type("12 Main St\rOttawa\ron\r\r");  // no postal code
    s.io.check([](plat::ScriptedPlatform& p) {
        EXPECT_EQ(p.row(4, 2, 22), "[Address Information]");
        EXPECT_EQ(p.row(10, 2, 20), "Province/State:  ON");
        EXPECT_EQ(p.screen.row, 6);
    });
    // Page Down goes straight to the postal code, the last field, so the kept answers need not be
    // passed one by one.
    s.io.press(kb::pgDn);
    s.io.type("k1a 0b1\r");
    ASSERT_EQ(prep::addressScreen(s.t), Outcome::done);
    EXPECT_EQ(s.t.entry.province, "ON");
    EXPECT_EQ(s.t.entry.postalCode, "K1A 0B1");
    EXPECT_EQ(s.t.entry.city, "Ottawa");
}

TEST(EntryScreens, ClubNameFileReplacesAnyLetterCase) {
    Screens s;
    s.tmp.write("clubname.dat", "\"Old\",\"\"\r\n");
    s.start();
    s.io.type("\r1999\rRadio \"X\" Club\rS\rA\rH\r");
    ASSERT_EQ(prep::contestScreen(s.t), Outcome::done);
    // The file keeps the name it already had and only its contents change; a second file spelled
    // ClubName.DAT would show up in this listing.
    EXPECT_EQ(s.tmp.listing(), "EntryInfo.dat\nclubname.dat\n");
    // A quote cannot stand inside a quoted item.
    EXPECT_EQ(s.tmp.read("clubname.dat"), "\"Radio 'X' Club\",\"\"\r\n");
}

TEST(EntryScreens, CentredTexts) {
    // The results are 40 minus half the length, with a half rounded to the even column: length 3
    // gives 38.5 and so 38, length 5 gives 37.5 and so 38 as well. Plain rounding up or down would
    // fail one of the two.
    const std::pair<size_t, int> cases[] = {{0, 40}, {1, 40}, {3, 38}, {5, 38}, {7, 36}, {10, 35}, {36, 22}, {60, 10}};
    for (auto [len, col] : cases) EXPECT_EQ(prep::centreColumn(len), col) << len;
}

TEST(Menu, LayoutKeysAndQuit) {
    TempDir tmp;
    plat::ScriptedPlatform io(tmp.path());
    typeEntry(io, Answers{});
    // Kept as one function because the same layout has to hold at first sight and again after each
    // key that the menu does not take.
    auto menu = [](plat::ScriptedPlatform& p) {
        EXPECT_EQ(p.row(2, 22, 57), "Single Operator All Bands High Power");
        EXPECT_EQ(p.row(3, 35, 44), "Radio Club");
        // The frame runs from row 5 to row 11 and from column 15 to column 66; these checks cover
        // its four corners and one cell of each side.
        EXPECT_EQ(p.cell(5, 15).ch, 201);
        EXPECT_EQ(p.cell(5, 66).ch, 187);
        EXPECT_EQ(p.cell(10, 15).ch, 186);
        EXPECT_EQ(p.cell(10, 66).ch, 186);
        EXPECT_EQ(p.cell(11, 15).ch, 200);
        EXPECT_EQ(p.cell(11, 66).ch, 188);
        EXPECT_EQ(p.cell(11, 16).fg, text::yellow);
        EXPECT_EQ(p.row(5, 29, 52), "< M E N U    I T E M S >");
        EXPECT_EQ(p.row(6, 22, 49), "1. Enter Name & Address INFO");
        EXPECT_EQ(p.cell(6, 22).fg, text::lightBlue);
        EXPECT_EQ(p.row(7, 22, 54), "2. Calculate and display results.");
        EXPECT_EQ(p.row(8, 22, 45), "3. Create Mail-in Files.");
        EXPECT_EQ(p.row(9, 22, 58), "4. Contest statistics and rate chart.");
        EXPECT_EQ(p.row(10, 22, 51), "5. QUIT and exit to the shell.");
        EXPECT_EQ(p.row(11, 33, 48), "< Select 1 - 5 >");
        EXPECT_EQ(p.row(22, 30, 48), "John Smith - VE3ABC");
        EXPECT_EQ(p.row(23, 30, 39), "12 Main St");
        EXPECT_EQ(p.row(24, 30, 39), "Ottawa, ON");
        EXPECT_EQ(p.row(25, 30, 36), "K1A 0B1");
        EXPECT_EQ(p.cell(25, 30).bg, text::blue);
    };
    io.check(menu);
    // Without calculated points, item 3 has the same colour as the other items; the next test
    // makes it change.
    io.check([](plat::ScriptedPlatform& p) { EXPECT_EQ(p.cell(8, 22).fg, text::lightBlue); });
    for (const char* k : {"6", "9", "0", "x"}) {
        io.type(k);
        io.check(menu);
    }
    io.press(kb::f1);
    io.check(menu);
    io.type("5");
    EXPECT_EQ(prep::runTallyup(io), 0);
    // Shows that every queued key and check was used. A check that was not reached would otherwise
    // pass unnoticed.
    EXPECT_TRUE(io.scriptDone());
}

TEST(Menu, ItemThreeBrightensOnceThereArePoints) {
    TempDir tmp;
    tmp.write("BandList.Dat", bandList({"20PH.BND"}));
    scoredLog(tmp, "20PH", "136,0,1,0,0,2,5,1,1,1,1,0,0,0,7,15,1,11,0,0");
    plat::ScriptedPlatform io(tmp.path());
    typeEntry(io, Answers{});
    // Item 2 calculates the results, and the two spaces carry the program through them and back to
    // the menu, where item 3 has changed colour.
    io.type("2  ");
    io.check([](plat::ScriptedPlatform& p) { EXPECT_EQ(p.cell(8, 22).fg, text::brightWhite); });
    // Item 1 runs the chief operator and address screens again, with the values kept.
    io.type("1");
    io.check([](plat::ScriptedPlatform& p) { EXPECT_EQ(p.row(6, 13, 18), "VE3ABC"); });
    // Two Enters accept the kept call and name. The entry is single operator, so the address
    // screen follows directly.
    io.type("\r\r");
    io.check([](plat::ScriptedPlatform& p) { EXPECT_EQ(p.row(6, 19, 28), "12 Main St"); });
    io.press(kb::ctrlF10);
    io.type("5");
    EXPECT_EQ(prep::runTallyup(io), 0);
    EXPECT_TRUE(io.scriptDone());
}

TEST(Menu, RunningOutOfKeysEndsTheProgram) {
    TempDir tmp;
    plat::ScriptedPlatform io(tmp.path());
    typeEntry(io, Answers{});
    // The script ends at the menu with no choice made, and the result is 1, where quitting with
    // item 5 gives 0.
    EXPECT_EQ(prep::runTallyup(io), 1);
}

}  // namespace

namespace {

TEST(StationProvince, CanadianCallsByTheirBlocks) {
    // Most of the refused calls lie just outside a Canadian block: VG is in and VH out, CK in and
    // CL out, XJ in and XI out. Small letters count as capitals, and a call too short to have a
    // prefix is refused without harm.
    const std::pair<const char*, bool> cases[] = {
        {"VE3ABC", true}, {"va3abc", true}, {"VY1AA", true}, {"VO1AA", true}, {"VG7X", true}, {"CF3A", true},
        {"CK1Z", true},   {"CY0A", true},   {"CZ9Z", true},  {"XJ1A", true},  {"XO9Z", true}, {"VB2C", true},
        {"VH2C", false},  {"VN1A", false},  {"VP2E", false}, {"VZ1A", false}, {"CE3A", false}, {"CL1A", false},
        {"CX1A", false},  {"XI1A", false},  {"XP1A", false}, {"W1AW", false}, {"K", false},    {"", false},
    };
    for (const auto& [call, canadian] : cases) EXPECT_EQ(rules::inCanadianCallBlocks(call), canadian) << call;
}

TEST(StationProvince, TheThirteenByTheirCurrentAndOldAbbreviations) {
    // Only two-letter texts are taken, so ONT and PEI fail here although a received exchange may
    // use them. The results differ too: NF becomes NL for the station, while a received NFLD is
    // shortened to NF.
    const std::pair<const char*, const char*> cases[] = {
        {"NL", "NL"}, {"NF", "NL"}, {"NS", "NS"}, {"NB", "NB"}, {"PE", "PE"}, {"QC", "QC"}, {"PQ", "QC"},
        {"QU", "QC"}, {"ON", "ON"}, {"MB", "MB"}, {"SK", "SK"}, {"AB", "AB"}, {"BC", "BC"}, {"NT", "NT"},
        {"NU", "NU"}, {"YT", "YT"}, {"YU", "YT"}, {"YK", "YT"}, {"on", "ON"}, {"OO", ""},   {"MA", ""},
        {"NY", ""},   {"O", ""},    {"", ""},     {"ONT", ""},  {"PEI", ""},  {"NW", ""},
    };
    for (const auto& [typed, rac] : cases) {
        std::optional<std::string_view> p = prep::stationProvince(typed);
        // An unknown text gives an empty optional, which is compared as "".
        EXPECT_EQ(p.value_or(""), rac) << typed;
    }
    EXPECT_EQ(prep::stationProvinceChoices(), "NL NS NB PE QC ON MB SK AB BC NT NU YT (or NF PQ QU YU YK)");
}

// "Ontario" typed into the two-letter field gives "OO": refused for a Canadian call, with the
// accepted texts on row 25; an old abbreviation is taken and kept in its current form; a
// station outside Canada gives its state as it likes.
TEST(StationProvince, CheckedOnTheAddressScreen) {
    struct Case {
        // Decides whether the province is checked at all: PQ becomes QC for VE2JT but stays PQ for
        // W1AW.
        const char* call;
        const char* typed;
        const char* refusal;  // empty: taken
        // The province expected in the end; after a refusal it is also what the test types as the
        // correction.
        const char* kept;
    };
    const std::string choices = "is no province: NL NS NB PE QC ON MB SK AB BC NT NU YT (or NF PQ QU YU YK)";
    const Case cases[] = {
        {"VE3ABC", "Ontario", "OO", "ON"},
        {"VE2JT", "pq", "", "QC"},
        {"VO1AA", "NF", "", "NL"},
        {"VY1AA", "ZZ", "ZZ", "YT"},
        {"W1AW", "ma", "", "MA"},
        {"W1AW", "PQ", "", "PQ"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.call) + " " + c.typed);
        Screens s;
        s.start();
        // Set by hand because the chief operator screen, which would fill it in, is not run here.
        s.t.entry.chiefCall = c.call;
        s.io.type(std::string("12 Main St\rOttawa\r") + c.typed + "\rK1A 0B1\r");
        const bool refused = *c.refusal != '\0';
        if (refused) {
            s.io.check([&](plat::ScriptedPlatform& p) {
                EXPECT_EQ(logfiles::trimRight(p.row(25)), std::string(c.refusal) + " " + choices);
                EXPECT_EQ(p.bells, 1);
                EXPECT_EQ(p.row(4, 2, 22), "[Address Information]");
            });
            // Back to the first field, over the kept street and city with two Enters, then the
            // province is emptied and typed again. Of the last two Enters one leaves the province
            // and the other accepts the kept postal code.
            s.io.press(kb::pgUp);
            s.io.type("\r\r");
            s.io.press(kb::ctrlF3);
            s.io.type(std::string(c.kept) + "\r\r");
        }
        ASSERT_EQ(prep::addressScreen(s.t), Outcome::done);
        EXPECT_EQ(s.t.entry.province, c.kept);
        EXPECT_EQ(s.io.bells, refused ? 1 : 0);
        // The saved file holds the converted form as well. The line end in the search text makes
        // the whole value match, not just its beginning.
        EXPECT_NE(s.tmp.read("EntryInfo.dat").find("province=" + std::string(c.kept) + "\n"), std::string::npos);
    }
}

// The mail-in files carry the province as RAC abbreviates it today, whatever was typed.
TEST(StationProvince, TheMailInFilesWriteTheCurrentForm) {
    TempDir tmp;
    oneScoredLog(tmp);
    plat::ScriptedPlatform io(tmp.path());
    io.setClock(2026, 7, 2, 9, 30, 0);
    Answers a;
    a.call = "VE2JT";
    a.province = "PQ";
    typeEntry(io, a);
    // Item 3 writes the files, the three spaces carry the program back to the menu, and 5 quits.
    io.type("3   5");
    EXPECT_EQ(prep::runTallyup(io), 0);
    // The files are named after the chief operator's call. PQ was typed, yet each of the four must
    // show QC, so a writer that used the typed text would be caught here.
    EXPECT_NE(tmp.read("VE2JT.cbr").find(" VE2JT         59  QC     VE3XYZ "), std::string::npos);
    EXPECT_NE(tmp.read("VE2JT.cbr").find("ADDRESS: Ottawa, QC\r\n"), std::string::npos);
    EXPECT_NE(tmp.read("VE2JT.log").find("LOCATION: QC\r\n"), std::string::npos);
    EXPECT_NE(tmp.read("VE2JT.adi").find("<MY_STATE:2>QC "), std::string::npos);
    EXPECT_NE(tmp.read("VE2JT.sum").find("City, Province: Ottawa, QC\r\n"), std::string::npos);
}

TEST(EntryScreens, APlatformNoticeComesUpOnRow25) {
    TempDir tmp;
    plat::ScriptedPlatform io(tmp.path());
    io.notice = "Sound card failed: beeps on the terminal bell";
    // Queued ahead of all keys, so the notice has to be on the screen before anything is typed.
    io.check([](plat::ScriptedPlatform& p) {
        EXPECT_EQ(p.row(25, 1, 46), "Sound card failed: beeps on the terminal bell ");
        EXPECT_EQ(p.cell(25, 1).fg, text::brightWhite);
    });
    typeEntry(io, Answers{});
    io.type("5");
    EXPECT_EQ(prep::runTallyup(io), 0);
    // The notice is emptied once it has been shown.
    EXPECT_EQ(io.notice, "");
}

}  // namespace
