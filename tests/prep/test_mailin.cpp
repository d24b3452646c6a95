// Menu item 3 end to end: the summary and Cabrillo files against hand-written fixtures, the
// checks before writing, the file names and every write failure.
#include <gtest/gtest.h>

#include <filesystem>

#include "prep/summary.h"
#include "prep/tallyup.h"
#include "tests/prep/prep_support.h"

namespace {

using namespace prep_test;
using testing_support::TempDir;

constexpr std::string_view example20PH = "136,0,1,0,0,2,5,1,1,1,1,0,0,0,7,15,1,11,0,0";

// Two logs; 40CW has province counts but no multipliers, and erased records in and after it.
void singleOpLogs(const TempDir& d) {
    d.write("BandList.Dat", bandList({"20PH.BND", "40CW.BND"}));
    d.write("20PH.PNT", pointLine(example20PH));
    d.write("40CW.PNT", pointLine("22,0,0,0,0,0,2,0,0,0,0,0,0,0,0,3,0,2,0,0"));
    d.write("20PH.BND", record("VE3XYZ", "59-ONT", "59", "14:05", 10) + erased() +
                            record("VE2AAA", "59-PQ", "59", "14:07", 10) + record("K1ABC", "59-#12", "59", "14:10", 2));
    d.write("40CW.BND", record("VE5ABCDEF", "599-SASK", "599", "15:30", 10) +
                            record("VE3AB", "599-ON/VE3", "599", "15:32", 10) +
                            record("DL1ABC", "599", "599", "15:40", 2) + erased() + erased());
}

void multiOpLogs(const TempDir& d) {
    d.write("BandList.Dat", bandList({"20PH.BND"}));
    d.write("20PH.PNT", pointLine(example20PH));
    d.write("20PH.BND", record("VE3RAC", "59-ONT", "59", "18:00", 20) + record("VE1ZZ", "59-NS", "59", "18:02", 10));
}

// 6CW has a new point file and no contact file at all.
void winterLogs(const TempDir& d) {
    d.write("BandList.Dat", bandList({"160CW.BND", "6CW.BND", "2PH.BND"}));
    d.write("160CW.PNT", pointLine("10,0,0,0,0,0,1,0,0,0,0,0,0,0,1,1,0,1,0,0"));
    d.write("6CW.PNT", "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,\"1\",\"2\",\"3\"\r\n");
    d.write("2PH.PNT", pointLine("12,0,0,0,0,1,0,0,0,0,0,0,0,0,1,2,0,1,0,0"));
    d.write("160CW.BND", record("VE3AAA", "599-ON", "599", "01:15", 10));
    d.write("2PH.BND", record("VE2BBB", "59-QUE", "59", "02:00", 10) + record("W1AW", "59-#1", "59", "02:05", 2));
}

Answers singleOp() { return Answers{}; }

Answers multiOp() {
    Answers a;
    a.year = "2026";
    a.club = "Ottawa Valley Radio Club";
    a.op = "M";
    a.second = "S";
    a.third = "H";
    a.call = "VA3CL";
    a.name = "Anne-Marie Roy";
    a.others = {"", "VE3XX", " ve3yy "};
    a.street = "PO Box 5";
    a.city = "Kanata";
    a.province = "on";
    a.postal = "K2K 1A1";
    return a;
}

Answers winter() {
    Answers a;
    a.contest = "W";
    a.year = "99";
    a.day = "12";
    a.club = "Jean Tremblay VE2JT";
    a.second = "S";
    a.third = "160";
    a.call = "VE2JT";
    a.name = "Jean Tremblay";
    a.street = "4 Rue Principale";
    a.city = "Gatineau";
    a.province = "QC";
    a.postal = "J8X 3X7";
    return a;
}

Answers multiMulti() {
    Answers a;
    a.year = "2026";
    a.club = "Empty Log Club";
    a.op = "M";
    a.second = "M";
    a.call = "VE3MM";
    a.name = "Club Op";
    a.street = "1 Road";
    a.city = "Toronto";
    a.postal = "M5V 2T6";
    return a;
}

bool menuShown(const plat::ScriptedPlatform& io) { return io.row(5, 29, 52) == "< M E N U    I T E M S >"; }

struct Scenario {
    const char* what;
    void (*logs)(const TempDir&);
    Answers (*answers)();
    std::string base;
};

TEST(MailInFiles, MatchTheFixturesByteForByte) {
    const Scenario scenarios[] = {
        {"single", singleOpLogs, singleOp, "VE3ABC"},
        {"multi", multiOpLogs, multiOp, "VA3CL"},
        {"winter", winterLogs, winter, "VE2JT"},
        {"empty", [](const TempDir& d) { d.write("BandList.Dat", ""); }, multiMulti, "VE3MM"},
    };
    for (const Scenario& sc : scenarios) {
        SCOPED_TRACE(sc.what);
        TempDir tmp;
        sc.logs(tmp);
        plat::ScriptedPlatform io(tmp.path());
        io.setClock(2026, 7, 2, 9, 30, 0);
        typeEntry(io, sc.answers());
        // Straight after the entry screens: the score screen and the breakdown come first.
        io.type("3");
        io.check([](plat::ScriptedPlatform& p) {
            EXPECT_EQ(p.row(25, 23, 57), ">Press any key for Score Breakdown<");
        });
        io.type(" ");
        io.check([](plat::ScriptedPlatform& p) {
            EXPECT_EQ(p.row(3, 25, 55), "S C O R E     B R E A K D O W N");
        });
        io.type(" ");
        const std::string message =
            "Files " + sc.base + ".sum and " + sc.base + ".cbr have been created. Press any Key.";
        io.check([message](plat::ScriptedPlatform& p) {
            // Column 80 keeps what was there: the clearing covers 79 columns.
            EXPECT_EQ(logfiles::trimRight(p.row(25, 1, 79)), message);
        });
        io.type(" ");
        io.check([](plat::ScriptedPlatform& p) { EXPECT_TRUE(menuShown(p)); });
        io.type("4");
        EXPECT_EQ(prep::runTallyup(io), 0);
        EXPECT_TRUE(io.scriptDone());
        EXPECT_EQ(tmp.read(sc.base + ".sum"), fixture(std::string(sc.what) + ".sum"));
        EXPECT_EQ(tmp.read(sc.base + ".cbr"), fixture(std::string(sc.what) + ".cbr"));
    }
}

TEST(MailInFiles, WrittenTwiceTheSameDayTheyAreIdentical) {
    TempDir tmp;
    singleOpLogs(tmp);
    plat::ScriptedPlatform io(tmp.path());
    io.setClock(2026, 7, 2, 9, 30, 0);
    typeEntry(io, singleOp());
    io.type("3  ");
    std::string first;
    io.check([&](plat::ScriptedPlatform&) { first = tmp.read("VE3ABC.sum") + tmp.read("VE3ABC.cbr"); });
    // The second time the score is not calculated again: one key for the message only.
    io.type(" 3");
    io.check([](plat::ScriptedPlatform& p) { EXPECT_EQ(p.row(25, 1, 5), "Files"); });
    io.type(" 4");
    EXPECT_EQ(prep::runTallyup(io), 0);
    EXPECT_EQ(first, fixture("single.sum") + fixture("single.cbr"));
    EXPECT_EQ(tmp.read("VE3ABC.sum") + tmp.read("VE3ABC.cbr"), first);
}

// A directory in the way makes the file impossible to replace.
TEST(MailInFiles, AWriteFailureAbandonsWithoutTheMessage) {
    for (const char* blocked : {"VE3ABC.sum", "VE3ABC.cbr"}) {
        SCOPED_TRACE(blocked);
        TempDir tmp;
        singleOpLogs(tmp);
        std::filesystem::create_directory(tmp.file(blocked));
        plat::ScriptedPlatform io(tmp.path());
        io.setClock(2026, 7, 2, 9, 30, 0);
        typeEntry(io, singleOp());
        io.type("3  ");
        io.check([](plat::ScriptedPlatform& p) {
            EXPECT_TRUE(menuShown(p));
            EXPECT_EQ(p.row(25, 1, 5), std::string(5, ' '));
        });
        io.type("4");
        EXPECT_EQ(prep::runTallyup(io), 0);
        EXPECT_TRUE(io.scriptDone());
        if (std::string(blocked) == "VE3ABC.cbr") {
            // The summary was complete before the Cabrillo export failed; it stays.
            EXPECT_EQ(tmp.read("VE3ABC.sum"), fixture("single.sum"));
        } else {
            EXPECT_FALSE(tmp.has("VE3ABC.cbr"));
        }
    }
}

TEST(MailInFiles, ABandListGoneBeforeTheCabrilloExportAbandons) {
    TempDir tmp;
    singleOpLogs(tmp);
    plat::ScriptedPlatform io(tmp.path());
    io.setClock(2026, 7, 2, 9, 30, 0);
    typeEntry(io, singleOp());
    io.type("2  ");
    io.check([&](plat::ScriptedPlatform&) { std::filesystem::remove(tmp.file("BandList.Dat")); });
    io.type("3");
    io.check([](plat::ScriptedPlatform& p) { EXPECT_TRUE(menuShown(p)); });
    io.type("4");
    EXPECT_EQ(prep::runTallyup(io), 0);
    EXPECT_TRUE(tmp.has("VE3ABC.sum"));
    EXPECT_FALSE(tmp.has("VE3ABC.cbr"));
}

TEST(MailInFiles, IncompleteEntryInformationAsksFirst) {
    TempDir tmp;
    singleOpLogs(tmp);
    // ClubName.DAT cannot be written, so the menu comes before the chief operator screen.
    std::filesystem::create_directory(tmp.file("ClubName.DAT"));
    plat::ScriptedPlatform io(tmp.path());
    io.setClock(2026, 7, 2, 9, 30, 0);
    typeContest(io, singleOp());
    io.check([](plat::ScriptedPlatform& p) {
        EXPECT_TRUE(menuShown(p));
        EXPECT_EQ(p.row(6, 22, 49), "1. Enter Name & Address INFO");
        EXPECT_EQ(p.cell(6, 22).fg, text::brightWhite + text::blink);
        EXPECT_EQ(p.cell(6, 23).fg, text::brightWhite + text::blink);
        EXPECT_EQ(p.cell(6, 25).fg, text::brightWhite);
        EXPECT_EQ(p.row(22, 30, 38), "Name?? - ");
        EXPECT_EQ(p.row(23, 30, 38), "Address??");
        EXPECT_EQ(p.row(24, 30, 37), "City??, ");
        EXPECT_EQ(p.row(25, 30, 40), "Post Code??");
    });
    io.type("3  ");
    io.check([](plat::ScriptedPlatform& p) {
        EXPECT_EQ(p.row(20, 15, 68), "You must complete all Entry INFO first... Menu item 1.");
        EXPECT_EQ(p.row(22, 25, 57), "Do you wish to do this now??  Y/N");
    });
    io.type("n");
    io.check([&](plat::ScriptedPlatform& p) {
        EXPECT_TRUE(menuShown(p));
        EXPECT_FALSE(tmp.has("VE3ABC.sum"));
    });
    // Calculated once already: now the question comes at once.
    io.type("3");
    io.check([](plat::ScriptedPlatform& p) { EXPECT_EQ(p.row(22, 25, 57), "Do you wish to do this now??  Y/N"); });
    io.type("y");
    io.check([](plat::ScriptedPlatform& p) {
        EXPECT_EQ(p.row(4, 2, 30), "[Chief Operation Information]");
        EXPECT_EQ(p.row(8, 13, 18), "Name??");
    });
    io.type("VE3ABC\r");
    io.press(kb::ctrlF3);
    io.type("John Smith\r");
    for (const char* s : {"12 Main St", "Ottawa", "ON", "K1A 0B1"}) {
        io.press(kb::ctrlF3);
        io.type(std::string(s) + "\r");
    }
    io.check([](plat::ScriptedPlatform& p) {
        EXPECT_TRUE(menuShown(p));
        EXPECT_EQ(p.cell(6, 22).fg, text::lightBlue);
    });
    io.type("3 4");
    EXPECT_EQ(prep::runTallyup(io), 0);
    EXPECT_TRUE(io.scriptDone());
    EXPECT_EQ(tmp.read("VE3ABC.cbr"), fixture("single.cbr"));
}

TEST(MailInFiles, FileNamesComeFromTheCallsLettersAndDigits) {
    const std::pair<std::string_view, std::optional<std::string>> cases[] = {
        {"VE3ABC", "VE3ABC"}, {"VE3 ABC", "VE3ABC"}, {"ve3abc", "VE3ABC"}, {"../X1", "X1"},
        {"A/B\\C.D", "ABCD"}, {"", std::nullopt},   {"   ", std::nullopt}, {"..", std::nullopt},
    };
    for (const auto& [call, base] : cases) EXPECT_EQ(prep::outputBase(call), base) << call;

    TempDir tmp;
    multiOpLogs(tmp);
    plat::ScriptedPlatform io(tmp.path());
    Answers a = singleOp();
    a.call = "VE3 AB";
    typeEntry(io, a);
    io.type("3  ");
    io.check([](plat::ScriptedPlatform& p) { EXPECT_EQ(p.row(25, 1, 24), "Files VE3AB.sum and VE3A"); });
    io.type(" 4");
    EXPECT_EQ(prep::runTallyup(io), 0);
    EXPECT_TRUE(tmp.has("VE3AB.sum"));
    EXPECT_NE(tmp.read("VE3AB.cbr").find("CALLSIGN: VE3 AB\r\n"), std::string::npos);
}

}  // namespace
