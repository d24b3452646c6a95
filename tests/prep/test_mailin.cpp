// Menu item 3 end to end: the four mail-in files against fixtures, the checks before writing,
// the file names and every read and write failure.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/serials.h"
#include "prep/display.h"
#include "prep/entryinfo.h"
#include "prep/mailin.h"
#include "prep/tallyup.h"
#include "tests/prep/prep_support.h"

namespace {

using namespace prep_test;
using testing_support::TempDir;

// Both singleOpLogs and multiOpLogs write these twenty values as 20PH.PNT, so changing one of them
// changes the input behind the single and the multi fixtures alike.
constexpr std::string_view example20PH = "136,0,1,0,0,2,5,1,1,1,1,0,0,0,7,15,1,11,0,0";

// Two logs with the point files their records give; erased records in and after them, a call
// of nine characters, a portable station and a DX report without a serial number.
void singleOpLogs(const TempDir& d) {
    d.write("BandList.Dat", bandList({"20PH.BND", "40CW.BND"}));
    d.write("20PH.PNT", pointLine("22,0,0,0,0,1,1,0,0,0,0,0,0,0,2,3,0,2,0,0"));
    d.write("40CW.PNT", pointLine("22,0,0,0,0,0,1,0,1,0,0,0,0,0,2,3,0,2,0,0"));
    d.write("20PH.BND", record("VE3XYZ", "59-ONT", "59", "14:05", 10) + erased() +
                            record("VE2AAA", "59-PQ", "59", "14:07", 10) + record("K1ABC", "59-#12", "59", "14:10", 2));
    d.write("40CW.BND", record("VE5/W1ABC", "599-SASK", "599", "15:30", 10) +
                            record("VE3AB", "599-ON/VE3", "599", "15:32", 10) +
                            record("DL1ABC", "599", "599", "15:40", 2) + erased() + erased());
}

void multiOpLogs(const TempDir& d) {
    d.write("BandList.Dat", bandList({"20PH.BND"}));
    d.write("20PH.PNT", pointLine("30,0,1,0,0,0,1,0,0,0,0,0,0,0,2,2,1,1,0,0"));
    d.write("20PH.BND", record("VE3RAC", "59-ONT", "59", "18:00", 20) + record("VE1ZZ", "59-NS", "59", "18:02", 10));
}

// 6CW has a new point file and no contact file at all.
void winterLogs(const TempDir& d) {
    d.write("BandList.Dat", bandList({"160CW.BND", "6CW.BND", "2PH.BND"}));
    d.write("160CW.PNT", pointLine("10,0,0,0,0,0,1,0,0,0,0,0,0,0,1,1,0,1,0,0"));
    // Written raw and not through pointLine, because this line carries twenty zeros followed by
    // three quoted texts.
    d.write("6CW.PNT", "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,\"1\",\"2\",\"3\"\r\n");
    d.write("2PH.PNT", pointLine("12,0,0,0,0,1,0,0,0,0,0,0,0,0,1,2,0,1,0,0"));
    d.write("160CW.BND", record("VE3AAA", "599-ON", "599", "01:15", 10));
    d.write("2PH.BND", record("VE2BBB", "59-QUE", "59", "02:00", 10) + record("W1AW", "59-#1", "59", "02:05", 2));
}

// The defaults give the call VE3ABC and the name John Smith; tests that expect VE3ABC file names
// or the single fixtures depend on them.
Answers singleOp() { return Answers{}; }

// The other operators start with an empty entry and include " ve3yy " with blanks and small
// letters, and the province is "on", so the fixture comparison also covers how untidy answers
// reach the files.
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
    a.year = "1999";
    a.day = "12";
    a.club = "Jean Tremblay VE2JT";
    a.second = "S";
    a.third = "160";
    a.power = "L";
    a.call = "VE2JT";
    a.name = "Jean Tremblay";
    a.street = "4 Rue Principale";
    a.city = "Gatineau";
    a.province = "QC";
    a.postal = "J8X 3X7";
    return a;
}

// Paired with an empty BandList in the scenarios, so the files are produced for an entry without a
// single contact. Fields not set here keep the defaults of Answers.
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

// Compares the exact 24 columns of the title, 29 to 52, so moving or respacing it on the menu
// fails every test that waits for the menu.
bool menuShown(const plat::ScriptedPlatform& io) { return io.row(5, 29, 52) == "< M E N U    I T E M S >"; }

// The order is the order in which the program writes the files.
// AWriteFailureIsToldAndStopsTheWriting relies on it to tell which files must exist after a
// failure, so it can't be rearranged freely.
constexpr const char* extensions[] = {".sum", ".cbr", ".log", ".adi"};

// The failure alert: one tone that sounds whatever else is going on.
const plat::ToneRecord failureTone{300, 6};

// The text in what is more than a label: with an extension added it names the fixture, as "single"
// and ".sum" give single.sum, and "empty" also selects the expected tone count. The member base is
// the output name that the call in answers must lead to.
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
        const std::string message = "Upload " + sc.base + ".log to RAC. Also written: .sum .cbr .adi. Press any Key.";
        // An empty BandList names no contact file: the first screen said so, with the tone.
        const size_t startTones = std::string_view(sc.what) == "empty" ? 1 : 0;
        io.check([message, startTones](plat::ScriptedPlatform& p) {
            // The message covers 79 columns, over the breakdown's last rule, which leaves the
            // screen's last cell alone: no dash stands beside it.
            EXPECT_EQ(p.row(25), message + std::string(80 - message.size(), ' '));
            EXPECT_EQ(p.tones.size(), startTones);
        });
        io.type(" ");
        io.check([](plat::ScriptedPlatform& p) { EXPECT_TRUE(menuShown(p)); });
        io.type("5");
        EXPECT_EQ(prep::runTallyup(io), 0);
        EXPECT_TRUE(io.scriptDone());
        for (const char* ext : extensions) EXPECT_EQ(tmp.read(sc.base + ext), fixture(sc.what + std::string(ext))) << ext;
    }
}

// The longest call the entry screen takes still leaves the message and the key prompt inside
// 79 columns.
TEST(MailInFiles, TheMessagesFitRow25) {
    const std::string done = prep::mailInDoneMessage("VE3ABCDEFGHIJK");
    EXPECT_EQ(done + std::string(prep::pressAnyKey),
              "Upload VE3ABCDEFGHIJK.log to RAC. Also written: .sum .cbr .adi. Press any Key.");
    EXPECT_LE(done.size() + prep::pressAnyKey.size(), 79u);
    EXPECT_EQ(prep::fileFailureMessage("/nowhere", "NOT WRITTEN: ", "VE3ABC.log", FileError::diskFull, "."),
              "NOT WRITTEN: VE3ABC.log, disk full (error 61).");
    // A name from BandList can be anything: it is cut to the room left, and made printable.
    const std::string cut = prep::fileFailureMessage("/nowhere", "NOT WRITTEN, cannot read ", std::string(100, 'A') + "\x1b[2J",
                                                       FileError::accessDenied, ".");
    EXPECT_EQ(cut.size() + prep::pressAnyKey.size(), 79u);
    EXPECT_TRUE(cut.ends_with("AAA, permission denied (error 75).")) << cut;
}

TEST(MailInFiles, WrittenTwiceTheSameDayTheyAreIdentical) {
    TempDir tmp;
    singleOpLogs(tmp);
    plat::ScriptedPlatform io(tmp.path());
    io.setClock(2026, 7, 2, 9, 30, 0);
    typeEntry(io, singleOp());
    io.type("3  ");
    auto all = [&] {
        std::string out;
        for (const char* ext : extensions) out += tmp.read(std::string("VE3ABC") + ext);
        return out;
    };
    std::string first;
    io.check([&](plat::ScriptedPlatform&) { first = all(); });
    // The second time the score is not calculated again: one key for the message only.
    io.type(" 3");
    io.check([](plat::ScriptedPlatform& p) { EXPECT_EQ(p.row(25, 1, 6), "Upload"); });
    io.type(" 5");
    EXPECT_EQ(prep::runTallyup(io), 0);
    std::string expected;
    for (const char* ext : extensions) expected += fixture(std::string("single") + ext);
    EXPECT_EQ(first, expected);
    EXPECT_EQ(all(), first);
}

// A directory in the way makes the file impossible to replace: the files before it are
// written, the one in the way and those after it are not, and row 25 says which failed.
TEST(MailInFiles, AWriteFailureIsToldAndStopsTheWriting) {
    for (size_t blocked = 0; blocked < std::size(extensions); ++blocked) {
        const std::string name = std::string("VE3ABC") + extensions[blocked];
        SCOPED_TRACE(name);
        TempDir tmp;
        singleOpLogs(tmp);
        std::filesystem::create_directory(tmp.file(name));
        plat::ScriptedPlatform io(tmp.path());
        io.setClock(2026, 7, 2, 9, 30, 0);
        typeEntry(io, singleOp());
        io.type("3  ");
        io.check([&](plat::ScriptedPlatform& p) {
            EXPECT_EQ(logfiles::trimRight(p.row(25, 1, 79)),
                      "NOT WRITTEN: " + name + ", not a plain file (error 75). Press any Key.");
            EXPECT_EQ(p.tones, std::vector<plat::ToneRecord>{failureTone});
        });
        io.type(" ");
        io.check([](plat::ScriptedPlatform& p) { EXPECT_TRUE(menuShown(p)); });
        io.type("5");
        EXPECT_EQ(prep::runTallyup(io), 0);
        EXPECT_TRUE(io.scriptDone());
        for (size_t k = 0; k < std::size(extensions); ++k) {
            const std::string other = std::string("VE3ABC") + extensions[k];
            if (k < blocked) {
                EXPECT_EQ(tmp.read(other), fixture(std::string("single") + extensions[k])) << other;
            } else if (k > blocked) {
                EXPECT_FALSE(tmp.has(other)) << other;
            }
        }
    }
}

// The contacts are read before anything is written: a log that cannot be read leaves every
// file as it was.
TEST(MailInFiles, AContactFileThatCannotBeReadWritesNothing) {
    TempDir tmp;
    singleOpLogs(tmp);
    tmp.write("VE3ABC.sum", "the old summary");
    plat::ScriptedPlatform io(tmp.path());
    io.setClock(2026, 7, 2, 9, 30, 0);
    typeEntry(io, singleOp());
    io.type("2  ");
    io.check([&](plat::ScriptedPlatform&) {
        std::filesystem::remove(tmp.file("40CW.BND"));
        std::filesystem::create_directory(tmp.file("40CW.BND"));
    });
    io.type("3");
    io.check([](plat::ScriptedPlatform& p) {
        EXPECT_EQ(logfiles::trimRight(p.row(25, 1, 79)),
                  "NOT WRITTEN, cannot read 40CW.BND, not a plain file (error 75). Press any Key.");
        EXPECT_EQ(p.tones, std::vector<plat::ToneRecord>{failureTone});
    });
    io.type(" 5");
    EXPECT_EQ(prep::runTallyup(io), 0);
    EXPECT_EQ(tmp.read("VE3ABC.sum"), "the old summary");
    for (const char* ext : {".cbr", ".log", ".adi"}) EXPECT_FALSE(tmp.has(std::string("VE3ABC") + ext)) << ext;
}

TEST(MailInFiles, ABandListGoneBeforeTheWritingIsTold) {
    TempDir tmp;
    singleOpLogs(tmp);
    plat::ScriptedPlatform io(tmp.path());
    io.setClock(2026, 7, 2, 9, 30, 0);
    typeEntry(io, singleOp());
    io.type("2  ");
    io.check([&](plat::ScriptedPlatform&) { std::filesystem::remove(tmp.file("BandList.Dat")); });
    io.type("3");
    io.check([](plat::ScriptedPlatform& p) {
        EXPECT_EQ(logfiles::trimRight(p.row(25, 1, 79)),
                  "NOT WRITTEN, cannot read BandList.dat, not found (error 53). Press any Key.");
    });
    io.type(" ");
    io.check([](plat::ScriptedPlatform& p) { EXPECT_TRUE(menuShown(p)); });
    io.type("5");
    EXPECT_EQ(prep::runTallyup(io), 0);
    for (const char* ext : extensions) EXPECT_FALSE(tmp.has(std::string("VE3ABC") + ext)) << ext;
}

// ClubName.DAT cannot be written: told, and the entry goes on to the chief operator and address
// screens, whose checks run before any mail-in file is written.
TEST(MailInFiles, AFailedClubNameFileStillChecksTheEntry) {
    TempDir tmp;
    singleOpLogs(tmp);
    std::filesystem::create_directory(tmp.file("ClubName.DAT"));
    plat::ScriptedPlatform io(tmp.path());
    io.setClock(2026, 7, 2, 9, 30, 0);
    typeContest(io, singleOp());
    io.check([](plat::ScriptedPlatform& p) {
        EXPECT_EQ(logfiles::trimRight(p.row(25, 1, 79)),
                  "NOT WRITTEN: ClubName.DAT, not a plain file (error 75). Press any Key.");
        EXPECT_EQ(p.tones, std::vector<plat::ToneRecord>{failureTone});
    });
    io.type(" ");
    io.check([](plat::ScriptedPlatform& p) { EXPECT_EQ(p.row(4, 2, 30), "[Chief Operation Information]"); });
    // A call with a blank is refused here as always.
    io.type("VE3 ABC\rJohn Smith\r");
    io.check([](plat::ScriptedPlatform& p) {
        EXPECT_EQ(p.row(4, 2, 30), "[Chief Operation Information]");
        EXPECT_NE(p.row(25).find("a call sign is letters and digits"), std::string::npos) << p.row(25);
    });
    io.press(kb::ctrlF3);
    io.type("VE3ABC\r\r");
    io.type("12 Main St\rOttawa\rON\rK1A 0B1\r");
    io.check([](plat::ScriptedPlatform& p) {
        EXPECT_TRUE(menuShown(p));
        EXPECT_EQ(p.cell(6, 22).fg, text::lightBlue);
    });
    io.type("3   5");
    EXPECT_EQ(prep::runTallyup(io), 0);
    EXPECT_TRUE(io.scriptDone());
    EXPECT_EQ(tmp.read("VE3ABC.cbr"), fixture("single.cbr"));
    EXPECT_EQ(tmp.read("VE3ABC.log"), fixture("single.log"));
}

// The menu's item 3 writes nothing from answers the entry screens did not check in this run.
TEST(MailInFiles, UncheckedEntryInformationAsksFirst) {
    TempDir tmp;
    singleOpLogs(tmp);
    plat::ScriptedPlatform io(tmp.path());
    prep::Tallyup t(io);
    t.entry.chiefCall = "VE3ABC";
    t.entry.chiefName = "John Smith";
    t.scoreCalculated = true;
    io.type("n");
    EXPECT_EQ(prep::createMailInFiles(t), prep::Outcome::done);
    EXPECT_EQ(io.row(20, 15, 68), "You must complete all Entry INFO first... Menu item 1.");
    EXPECT_FALSE(tmp.has("VE3ABC.log"));
}

// Letters are raised to capitals and all but letters and digits drop out, so "../X1" becomes X1
// and cannot point to another directory. A call with nothing left gives no value at all, not an
// empty name.
TEST(MailInFiles, FileNamesComeFromTheCallsLettersAndDigits) {
    const std::pair<std::string_view, std::optional<std::string>> cases[] = {
        {"VE3ABC", "VE3ABC"}, {"VE3 ABC", "VE3ABC"}, {"ve3abc", "VE3ABC"}, {"../X1", "X1"},
        {"A/B\\C.D", "ABCD"}, {"", std::nullopt},   {"   ", std::nullopt}, {"..", std::nullopt},
    };
    for (const auto& [call, base] : cases) EXPECT_EQ(prep::outputBase(call), base) << call;
}

// A call with a blank would be squeezed into another file name: it is refused at entry, and
// the call mended there names the files.
TEST(MailInFiles, ACallWithABlankIsRefusedAtEntry) {
    TempDir tmp;
    multiOpLogs(tmp);
    plat::ScriptedPlatform io(tmp.path());
    Answers a = singleOp();
    typeContest(io, a);
    io.type("VE3 AB\rJohn Smith\r");
    io.check([](plat::ScriptedPlatform& p) {
        EXPECT_EQ(p.row(4, 2, 30), "[Chief Operation Information]");
        EXPECT_EQ(logfiles::trimRight(p.row(25)), "VE3 AB: a call sign is letters and digits, without a blank.");
        EXPECT_EQ(p.bells, 1);
    });
    io.press(kb::ctrlF3);
    io.type("VE3AB\r\r");
    io.type(a.street + "\r" + a.city + "\r" + a.province + "\r" + a.postal + "\r");
    io.type("3  ");
    io.check([](plat::ScriptedPlatform& p) { EXPECT_EQ(p.row(25, 1, 17), "Upload VE3AB.log "); });
    io.type(" 5");
    EXPECT_EQ(prep::runTallyup(io), 0);
    EXPECT_TRUE(io.scriptDone());
    for (const char* ext : extensions) EXPECT_TRUE(tmp.has(std::string("VE3AB") + ext)) << ext;
    EXPECT_NE(tmp.read("VE3AB.cbr").find("CALLSIGN: VE3AB\r\n"), std::string::npos);
}

// Whether the station sends serial numbers: [exchange] sent when it says which, else the chief
// operator's call. The message says how many contacts of such a station the logger gave none.
TEST(MailInFiles, TheSettingOrTheChiefOperatorsCallSaysWhetherSerialsWereSent) {
    struct Case {
        const char* call;
        const char* setting;
        const char* location;
        const char* message;
    } cases[] = {
        {"W1AW", "", "DX", "Upload W1AW.log to RAC. 5 lack a sent serial."},
        {"W1AW", "province", "CT", "Upload W1AW.log to RAC. Also written: .sum .cbr .adi."},
        {"VE3ABC", "serial", "DX", "Upload VE3ABC.log to RAC. 5 lack a sent serial."},
        {"VE3ABC", "", "CT", "Upload VE3ABC.log to RAC. Also written: .sum .cbr .adi."},
        {"W1AW", "sometimes", "DX", "Upload W1AW.log to RAC. 5 lack a sent serial."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.call) + " " + c.setting);
        TempDir tmp;
        singleOpLogs(tmp);
        tmp.write("20PH.QSD", sideFile({{"VE3XYZ", 1}}));
        plat::ScriptedPlatform io(tmp.path());
        if (*c.setting) io.settings.set(serials::settingName, c.setting, conf::Source::userFile);
        prep::Tallyup t(io);
        prep::startUp(t);
        // A value the setting cannot take is said at the start, and the call decides.
        EXPECT_EQ(t.notice.find("bad sent") != std::string::npos, std::string(c.setting) == "sometimes") << t.notice;
        t.entry.chiefCall = c.call;
        t.entry.chiefName = "Hiram Maxim";
        t.entry.province = "CT";
        t.scoreCalculated = true;
        t.entryChecked = true;
        const prep::Outcome o = prep::createMailInFiles(t);
        EXPECT_EQ(o.message(), c.message);
        const std::string log = tmp.read(std::string(c.call) + ".log");
        EXPECT_NE(log.find("\r\nLOCATION: " + std::string(c.location) + "\r\n"), std::string::npos) << log;
        // The contact that has a number is sent it whoever decides; the others the province.
        EXPECT_NE(log.find(" 59  001    VE3XYZ "), std::string::npos) << log;
        EXPECT_NE(log.find(" 59  CT     VE2AAA "), std::string::npos) << log;
    }
}

// A call that leaves no letter or digit gives no file name: told, nothing written.
TEST(MailInFiles, ACallWithoutAFileNameIsTold) {
    TempDir tmp;
    singleOpLogs(tmp);
    const std::string before = tmp.listing();
    plat::ScriptedPlatform io(tmp.path());
    prep::Tallyup t(io);
    t.entry.chiefCall = "//";
    t.entry.chiefName = "John Smith";
    t.scoreCalculated = true;
    t.entryChecked = true;
    io.type(" ");
    EXPECT_EQ(prep::tell(io, prep::createMailInFiles(t)), prep::Outcome::abandoned);
    EXPECT_EQ(logfiles::trimRight(io.row(25, 1, 79)),
              "NOT WRITTEN: the chief operator's call gives no file name. Press any Key.");
    EXPECT_EQ(io.tones, std::vector<plat::ToneRecord>{failureTone});
    EXPECT_EQ(tmp.listing(), before);
}

}  // namespace

// Item 3 also gives the user's call history this contest's calls, each with its newest
// province: lines of calls worked get it, new calls a line of their own, the rest stays. A
// portable station's province is not its call's, and a DX contact names none.
TEST(MailInFiles, TheContestsProvincesGoIntoTheUsersCallHistory) {
    TempDir tmp, share;
    singleOpLogs(tmp);
    share.write("history.csv", "# mine\n!!Order!!,Call,Name,State,UserText\nVE3XYZ,Xavier,BC,moved\nVE1AAA,Anne,NS,\n");
    plat::ScriptedPlatform io(tmp.path());
    io.dataHome = share.path();
    io.setClock(2026, 7, 2, 9, 30, 0);
    typeEntry(io, singleOp());
    io.type("3  ");
    io.check([](plat::ScriptedPlatform& p) { EXPECT_EQ(p.row(25, 1, 6), "Upload"); });
    io.type(" 5");
    EXPECT_EQ(prep::runTallyup(io), 0);
    EXPECT_EQ(share.read("history.csv"),
              "# mine\n!!Order!!,Call,Name,State,UserText\nVE3XYZ,Xavier,ON,moved\nVE1AAA,Anne,NS,\n"
              "VE2AAA,,QC,\n");  // VE5/W1ABC and VE3AB/VE3 were portable

    // A history that cannot be replaced is said, after the mail-in files are written.
    TempDir tmp2, blocked;
    singleOpLogs(tmp2);
    std::filesystem::create_directory(blocked.file("history.csv"));
    plat::ScriptedPlatform io2(tmp2.path());
    io2.dataHome = blocked.path();
    typeEntry(io2, singleOp());
    io2.type("3  ");
    io2.check([](plat::ScriptedPlatform& p) {
        EXPECT_EQ(p.row(25, 1, 48), "history.csv not merged: a directory, not a file ");
    });
    io2.type(" 5");
    EXPECT_EQ(prep::runTallyup(io2), 0);
    EXPECT_TRUE(tmp2.has("VE3ABC.log"));
}
