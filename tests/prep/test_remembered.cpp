// The entry answers kept between runs: EntryInfo.dat in the contest directory and station.txt
// in the user's settings directory, offered again as the starting texts of every field.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "common/logfiles.h"
#include "prep/remembered.h"
#include "prep/tallyup.h"
#include "tests/prep/prep_support.h"

namespace {

using namespace prep_test;
using testing_support::TempDir;

constexpr std::string_view heading = "# tallyup's entry answers, offered as the starting texts of its next run\n";

// What a run with the default Answers leaves.
const std::string singleOpAnswers = std::string(heading) +
                                    "contest=C\nyear=1999\nday=01\nclub=Radio Club\noperator-class=S\n"
                                    "band-class=A\npower=H\ncall=VE3ABC\nname=John Smith\nstreet=12 Main St\n"
                                    "city=Ottawa\nprovince=ON\npostal-code=K1A 0B1\n";
const std::string singleOpStation = std::string(heading) +
                                    "club=Radio Club\ncall=VE3ABC\nname=John Smith\nstreet=12 Main St\n"
                                    "city=Ottawa\nprovince=ON\npostal-code=K1A 0B1\n";

std::string enters(int n) { return std::string(static_cast<size_t>(n), '\r'); }

struct RememberCase {
    const char* what;
    std::string contestFile;  // EntryInfo.dat before the run; empty: none
    std::string userFile;     // station.txt before the run; empty: none
    std::function<void(plat::ScriptedPlatform&)> keys;  // up to the menu
    std::string contestAfter;
    std::string userAfter;  // empty: none
    const char* menuName;   // row 22 of the menu
    bool userDirectory = true;  // the user has a settings directory
};

// Every field offers what was kept: Enter alone on each of them takes the remembered answers.
TEST(RememberedAnswers, OfferedAsTheStartingTextsOfEveryField) {
    const std::string winter = std::string(heading) +
                               "contest=W\nyear=2025\nday=14\nclub=Jean Tremblay VE2JT\noperator-class=S\n"
                               "band-class=S\npower=H\nsingle-band=40\ncall=VE2JT\nname=Jean Tremblay\n"
                               "street=4 Rue Principale\ncity=Gatineau\nprovince=QC\npostal-code=J8X 3X7\n";
    const std::string multi = std::string(heading) +
                              "contest=C\nyear=2026\nday=01\nclub=Ottawa Valley Radio Club\n"
                              "operator-class=M\ntransmitter-class=S\npower=L\ncall=VA3CL\nname=Anne Roy\n"
                              "street=PO Box 5\ncity=Kanata\nprovince=ON\npostal-code=K2K 1A1\n"
                              "other-operator-2=VE3XX\nother-operator-15=VE3ZZ\n";
    const RememberCase cases[] = {
        {"nothing kept: the answers typed are kept", "", "", [](plat::ScriptedPlatform& io) { typeEntry(io, Answers{}); },
         singleOpAnswers, singleOpStation, "John Smith - VE3ABC"},
        {"the contest's answers", singleOpAnswers, "",
         [](plat::ScriptedPlatform& io) { io.type(enters(6 + 2 + 4)); }, singleOpAnswers, singleOpStation,
         "John Smith - VE3ABC"},
        {"a winter single band entry: the contest, the day and the band", winter, "",
         [](plat::ScriptedPlatform& io) { io.type(enters(8 + 2 + 4)); }, winter,
         std::string(heading) + "club=Jean Tremblay VE2JT\ncall=VE2JT\nname=Jean Tremblay\n"
                                "street=4 Rue Principale\ncity=Gatineau\nprovince=QC\npostal-code=J8X 3X7\n",
         "Jean Tremblay - VE2JT"},
        {"a multi-operator entry: the other operators in their places", multi, "",
         [](plat::ScriptedPlatform& io) { io.type(enters(6 + 2 + 15 + 4)); }, multi, "", "Anne Roy - VA3CL", false},
        // A new contest directory: the station's own answers from the user's file, the rest
        // from the clock or typed.
        {"the user's answers in a new contest directory", "", singleOpStation,
         [](plat::ScriptedPlatform& io) { io.type(enters(3) + "S\rA\rH\r" + enters(2 + 4)); },
         std::string(heading) + "contest=C\nyear=2026\nday=01\nclub=Radio Club\noperator-class=S\nband-class=A\n"
                                "power=H\ncall=VE3ABC\nname=John Smith\nstreet=12 Main St\ncity=Ottawa\n"
                                "province=ON\npostal-code=K1A 0B1\n",
         singleOpStation, "John Smith - VE3ABC"},
        {"the contest's answers over the user's, the user's where the contest has none",
         std::string(heading) + "call=VE3NEW\nstreet=1 New Rd\n", singleOpStation,
         [](plat::ScriptedPlatform& io) { io.type(enters(3) + "S\rA\rH\r" + enters(2 + 4)); },
         std::string(heading) + "contest=C\nyear=2026\nday=01\nclub=Radio Club\noperator-class=S\nband-class=A\n"
                                "power=H\ncall=VE3NEW\nname=John Smith\nstreet=1 New Rd\ncity=Ottawa\n"
                                "province=ON\npostal-code=K1A 0B1\n",
         std::string(heading) + "club=Radio Club\ncall=VE3NEW\nname=John Smith\nstreet=1 New Rd\n"
                                "city=Ottawa\nprovince=ON\npostal-code=K1A 0B1\n",
         "John Smith - VE3NEW"},
        // Kept texts no field would take: the key-set questions offer a blank, the year and
        // the call are checked when Enter takes them; lines that name nothing are passed over.
        {"kept texts the fields refuse",
         std::string(heading) + "contest=X\nyear=99\nclub=Radio Club\noperator-class=Q\npower=H\ncall=VE3 ABC\n"
                                "name=John Smith\nno line of ours\nmystery=1\n# call=VE3ZZZ\n",
         "",
         [](plat::ScriptedPlatform& io) {
             io.type("\r\r");  // "C" offered; the year 99 refused
             io.press(kb::ctrlF3);
             io.type("1999\r\r\rS\rA\r\r");  // the operator offered blank: "Type S or M."
             io.type("\r\r");  // "VE3 ABC" refused
             io.press(kb::ctrlF3);
             io.type("VE3ABC\r\r");
             io.type(Answers{}.street + "\r" + Answers{}.city + "\r" + Answers{}.province + "\r" +
                     Answers{}.postal + "\r");
         },
         singleOpAnswers, singleOpStation, "John Smith - VE3ABC"},
    };
    for (const RememberCase& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir tmp;
        tmp.write("BandList.Dat", bandList({"20PH.BND"}));
        tmp.write("20PH.BND", "");
        writtenOn(tmp, "20PH.BND", 2026, 7, 1);
        const std::string user = tmp.file("config/kestrel");
        if (!c.contestFile.empty()) tmp.write("EntryInfo.dat", c.contestFile);
        if (!c.userFile.empty()) {
            std::filesystem::create_directories(user);
            std::ofstream(user + "/station.txt", std::ios::binary) << c.userFile;
        }
        plat::ScriptedPlatform io(tmp.path());
        io.setClock(2026, 7, 2, 9, 30, 0);
        if (c.userDirectory) io.configDir = user;
        c.keys(io);
        io.check([&c](plat::ScriptedPlatform& p) {
            EXPECT_EQ(p.row(5, 29, 52), "< M E N U    I T E M S >");
            EXPECT_EQ(logfiles::trimRight(p.row(22, 30, 80)), c.menuName);
        });
        io.type("5");
        EXPECT_EQ(prep::runTallyup(io), 0);
        EXPECT_TRUE(io.scriptDone());
        EXPECT_EQ(tmp.read("EntryInfo.dat"), c.contestAfter);
        EXPECT_EQ(tmp.read("config/kestrel/station.txt"), c.userAfter);
    }
}

// The answers are kept as each screen is finished, so that leaving on a later screen keeps
// those of the earlier ones.
TEST(RememberedAnswers, KeptAsEachScreenIsFinished) {
    TempDir tmp;
    plat::ScriptedPlatform io(tmp.path());
    io.setClock(2026, 7, 2, 9, 30, 0);
    typeContest(io, Answers{});
    io.check([&](plat::ScriptedPlatform&) {
        EXPECT_EQ(tmp.read("EntryInfo.dat"), std::string(heading) +
                                                 "contest=C\nyear=1999\nday=01\nclub=Radio Club\n"
                                                 "operator-class=S\nband-class=A\npower=H\n");
    });
    io.type("VE3ABC\rJohn Smith\r");
    io.check([&](plat::ScriptedPlatform&) {
        EXPECT_NE(tmp.read("EntryInfo.dat").find("\ncall=VE3ABC\nname=John Smith\n"), std::string::npos);
        EXPECT_EQ(tmp.read("EntryInfo.dat").find("street="), std::string::npos);
    });
    io.press(kb::altX);
    EXPECT_EQ(prep::runTallyup(io), 0);
}

// The text of a kept file and its reading agree; values keep their blanks and any character a
// field takes, CR LF line ends are read as well.
TEST(RememberedAnswers, TheFileTextReadsBack) {
    prep::EntryInfo e;
    e.clubName = " Radio \"X\" Club = 1";
    e.otherOperators[0] = "VE3AA";
    e.otherOperators[14] = "VE3ZZ";
    e.chiefName = std::string(prep::namePlaceholder);  // the menu's stand-in is no answer
    const std::string text = prep::rememberedText(e, prep::Answers::all);
    EXPECT_EQ(text, std::string(heading) + "club= Radio \"X\" Club = 1\nother-operator-1=VE3AA\nother-operator-15=VE3ZZ\n");
    prep::EntryInfo back;
    prep::applyRemembered(text, back);
    EXPECT_EQ(back.clubName, e.clubName);
    EXPECT_EQ(back.otherOperators, e.otherOperators);
    EXPECT_EQ(back.chiefName, "");

    prep::EntryInfo crlf;
    prep::applyRemembered("call=VE3ABC\r\nname=A\x1b[2JB\r\nother-operator-16=X\r\ncity=Ottawa", crlf);
    EXPECT_EQ(crlf.chiefCall, "VE3ABC");
    EXPECT_EQ(crlf.chiefName, "");  // a control byte: the line is passed over
    EXPECT_EQ(crlf.city, "Ottawa");
    EXPECT_EQ(prep::rememberedText(crlf, prep::Answers::station), std::string(heading) + "call=VE3ABC\ncity=Ottawa\n");
}

}  // namespace

namespace {

// A contest directory with a log of one contact, last written on the date given, and an empty
// log written later (a logger started again after the contest, say), which dates nothing.
void logsWrittenOn(const TempDir& d, int year, int month, int day) {
    d.write("BandList.Dat", bandList({"40CW.BND", "40PH.BND"}));
    d.write("40CW.BND", record("VE3XYZ", "599-ONT", "599", "14:05", 10));
    writtenOn(d, "40CW.BND", year, month, day);
    d.write("40PH.BND", "");
    writtenOn(d, "40PH.BND", 2027, 1, 2);
}

}  // namespace

// The year and day offered are the logs', not today's (in January the Winter contest was last
// year): the UTC of the saves, else the files' dates. Logs of December offer the Winter
// contest, and the banner names the contest entered.
TEST(StartingAnswers, TheLogsDateGivesTheYearTheDayAndTheContest) {
    struct Case {
        int year, month, day;
        const char* side;  // the log's side file; none: the file's date alone
        char contest;
        const char* yearShown;
        const char* dayShown;  // the Winter contest's day field
        const char* banner;
    } cases[] = {
        {2025, 12, 14, nullptr, 'W', "2025", "14", " RAC WINTER CONTEST LOG PREPARATION MODULE     Kestrel"},
        {2026, 7, 1, nullptr, 'C', "2026", nullptr, " RAC CANADA DAY CONTEST LOG PREPARATION MODULE Kestrel"},
        // The side file's UTC of the save over the file's date, which an edit may have moved.
        {2026, 7, 1, "kestrel-qsd 1\n1 call=VE3XYZ utc=2025-12-13T23:59:00Z\n", 'W', "2025", "13",
         " RAC WINTER CONTEST LOG PREPARATION MODULE     Kestrel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.banner);
        TempDir tmp;
        logsWrittenOn(tmp, c.year, c.month, c.day);
        if (c.side) tmp.write("40CW.QSD", c.side);
        plat::ScriptedPlatform io(tmp.path());
        io.setClock(2027, 1, 3, 9, 30, 0);
        io.check([&c](plat::ScriptedPlatform& p) {
            EXPECT_EQ(p.cell(5, 19).ch, c.contest);
            EXPECT_EQ(p.row(1, 1, 54), c.banner);
        });
        io.type("\r");
        io.check([&c](plat::ScriptedPlatform& p) { EXPECT_EQ(p.row(6, 8, 11), c.yearShown); });
        if (c.dayShown) {
            io.type("\r");
            io.check([&c](plat::ScriptedPlatform& p) { EXPECT_EQ(p.row(7, 24, 25), c.dayShown); });
        }
        io.press(kb::altX);
        EXPECT_EQ(prep::runTallyup(io), 0);
    }
}

// Each contest keeps its own answers: a Canada Day entry's day and category are not offered
// for a Winter entry in the same directory, and come back when Canada Day is chosen again.
TEST(RememberedAnswers, EachContestKeepsItsOwn) {
    const std::string station = "call=VE3ABC\nname=John Smith\nstreet=12 Main St\ncity=Ottawa\nprovince=ON\n"
                                "postal-code=K1A 0B1\n";
    TempDir tmp;
    logsWrittenOn(tmp, 2026, 12, 13);
    tmp.write("EntryInfo.dat", std::string(heading) + "contest=C\nyear=2026\nday=01\nclub=Radio Club\n"
                                                      "operator-class=M\ntransmitter-class=S\npower=L\n" +
                                   station + "other-operator-1=VE3XX\n");
    {
        SCOPED_TRACE("a Winter entry after a Canada Day one");
        plat::ScriptedPlatform io(tmp.path());
        io.setClock(2027, 1, 2, 9, 30, 0);
        io.check([](plat::ScriptedPlatform& p) { EXPECT_EQ(p.cell(5, 19).ch, 'C'); });  // the one kept
        io.type("W\r\r");
        io.check([](plat::ScriptedPlatform& p) {
            EXPECT_EQ(p.row(7, 24, 25), "13");  // the logs' day, not Canada Day's 01
            EXPECT_EQ(p.row(1, 1, 11), " RAC WINTER");
        });
        io.type("\r\r");  // the club is the station's, for either contest
        io.check([](plat::ScriptedPlatform& p) { EXPECT_EQ(p.cell(12, 13).ch, ' '); });  // no M offered
        io.type("S\rA\rH\r" + enters(2 + 4) + "5");  // 5: quit
        EXPECT_EQ(prep::runTallyup(io), 0);
        EXPECT_TRUE(io.scriptDone());
        EXPECT_EQ(tmp.read("EntryInfo.dat"),
                  std::string(heading) +
                      "contest=W\nyear=2026\nday=13\nclub=Radio Club\noperator-class=S\nband-class=A\npower=H\n" +
                      station +
                      "canada-day.day=01\ncanada-day.operator-class=M\ncanada-day.transmitter-class=S\n"
                      "canada-day.power=L\ncanada-day.other-operator-1=VE3XX\n");
    }
    {
        SCOPED_TRACE("Canada Day again");
        plat::ScriptedPlatform io(tmp.path());
        io.setClock(2027, 1, 2, 9, 30, 0);
        io.check([](plat::ScriptedPlatform& p) { EXPECT_EQ(p.cell(5, 19).ch, 'W'); });
        io.type("C\r\r\r");
        io.check([](plat::ScriptedPlatform& p) {
            EXPECT_EQ(p.cell(12, 13).ch, 'M');
            EXPECT_EQ(p.row(1, 1, 15), " RAC CANADA DAY");
        });
        io.press(kb::altX);
        EXPECT_EQ(prep::runTallyup(io), 0);
    }
}
