// Leaving tallyup with Ctrl-C or ALT X from any screen, and what the first screen says in a
// directory that holds no logs.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "common/erasure.h"
#include "common/logfiles.h"
#include "prep/tallyup.h"
#include "tests/prep/prep_support.h"

namespace {

using namespace prep_test;
using testing_support::TempDir;
namespace fs = std::filesystem;

// Every file of the directory with its bytes.
std::string snapshot(const TempDir& d) {
    std::string out;
    for (const auto& e : fs::directory_iterator(d.path()))
        out += e.path().filename().string() + "=" +
               (e.is_regular_file() ? d.read(e.path().filename().string()) : std::string("<dir>")) + "\n";
    return out;
}

// 40CW has a contact and no point file, so that the score comes after the report.
void contestLogs(const TempDir& d) {
    d.write("BandList.Dat", bandList({"20PH.BND", "40CW.BND"}));
    d.write("20PH.PNT", pointLine("10,0,0,0,0,0,1,0,0,0,0,0,0,0,1,1,0,1,0,0"));
    d.write("20PH.BND", record("VE3XYZ", "59-ONT", "59", "14:05", 10));
    d.write("40CW.BND", record("VE3AAA", "599-ONT", "599", "14:06", 10));
    for (const char* log : {"20PH.BND", "40CW.BND"}) writtenOn(d, log, 2026, 7, 1);
}

struct Place {
    const char* where;
    std::function<void(plat::ScriptedPlatform&)> keys;  // from the start to the place
    const char* shown;                                  // a text the place shows on its screen
};

// Both keys end the program at once from every screen, with status 0 and nothing written.
TEST(Leaving, CtrlCAndAltXEndTallyupAtAnyScreenWithNothingWritten) {
    const Answers a;
    const Place places[] = {
        {"the contest field", [](plat::ScriptedPlatform&) {}, "[Contest Information]"},
        {"the year, typed half", [](plat::ScriptedPlatform& io) { io.type("\r19"); }, "Year: 1926"},
        {"the operator question", [](plat::ScriptedPlatform& io) { io.type("\r1999\rRadio Club\r"); }, "Operator:"},
        {"the chief operator", [a](plat::ScriptedPlatform& io) { typeContest(io, a); io.type("VE3A"); },
         "[Chief Operation Information]"},
        {"the other operators", [a](plat::ScriptedPlatform& io) {
             Answers m = a;
             m.op = "M";
             m.second = "S";
             typeContest(io, m);
             io.type("VE3ABC\rJohn Smith\rVE3XX\r");
         }, "[Other Operators Call Signs]"},
        {"the address", [a](plat::ScriptedPlatform& io) { typeContest(io, a); io.type("VE3ABC\rJohn Smith\r12 Main"); },
         "[Address Information]"},
        {"a complaint on row 25", [a](plat::ScriptedPlatform& io) { typeContest(io, a); io.type("\r\r"); },
         "both needed"},
        {"the menu", [a](plat::ScriptedPlatform& io) { typeEntry(io, a); }, "< M E N U    I T E M S >"},
        {"the score screen", [a](plat::ScriptedPlatform& io) { typeEntry(io, a); io.type("2 "); },
         "F I N A L  S C O R E"},
        {"the report before the score", [a](plat::ScriptedPlatform& io) { typeEntry(io, a); io.type("2"); },
         "Current default directory is,"},
        {"the breakdown", [a](plat::ScriptedPlatform& io) { typeEntry(io, a); io.type("2  "); },
         "S C O R E     B R E A K D O W N"},
        {"the upload message", [a](plat::ScriptedPlatform& io) { typeEntry(io, a); io.type("2   3"); },
         "Upload VE3ABC.log to RAC."},
    };
    for (const Place& place : places) {
        for (kb::Key leave : {kb::ctrlC, kb::altX}) {
            SCOPED_TRACE(std::string(place.where) + (leave == kb::ctrlC ? ", Ctrl-C" : ", ALT X"));
            TempDir tmp;
            contestLogs(tmp);
            plat::ScriptedPlatform io(tmp.path());
            io.setClock(2026, 7, 2, 9, 30, 0);
            io.configDir = tmp.file("user");
            place.keys(io);
            std::string before;
            io.check([&](plat::ScriptedPlatform& p) {
                bool shown = false;
                for (int r = 1; r <= 25 && !shown; ++r) shown = p.row(r).find(place.shown) != std::string::npos;
                EXPECT_TRUE(shown) << place.shown;
                before = snapshot(tmp);
            });
            io.press(leave);
            io.type("5");  // never read
            EXPECT_EQ(prep::runTallyup(io), 0);
            EXPECT_FALSE(io.scriptDone());
            EXPECT_EQ(snapshot(tmp), before);
        }
    }
}

// The platform's stop is another matter: status 1.
TEST(Leaving, AStopOfThePlatformIsNoLeaving) {
    TempDir tmp;
    plat::ScriptedPlatform io(tmp.path());
    io.type("\r");
    EXPECT_EQ(prep::runTallyup(io), 1);
}

struct Directory {
    const char* what;
    std::function<void(const TempDir&)> files;
    const char* said;  // row 20; empty: nothing is said
};

// Started where there are no logs, the first screen says so below its questions, names the
// directory and what to do, with the alert tone; the questions go on.
TEST(WrongDirectory, SaidOnTheFirstScreen) {
    const Directory cases[] = {
        {"no BandList", [](const TempDir&) {}, "No logs here: there is no BandList.dat in this directory,"},
        {"an empty BandList", [](const TempDir& d) { d.write("BandList.dat", ""); },
         "No logs here: BandList.dat names no contact file that is in this directory,"},
        {"a BandList whose contact files are elsewhere",
         [](const TempDir& d) { d.write("BandList.dat", bandList({"20PH.BND", "../x/40CW.BND"})); },
         "No logs here: BandList.dat names no contact file that is in this directory,"},
        {"an ERASEALL cut short by a kill, which the start finishes",
         [](const TempDir& d) {
             d.write("BandList.dat", bandList({"20PH.BND"}));
             d.write("20PH.BND", record("VE3XYZ", "59-ONT", "59", "14:05", 10));
             int step = 0;
             erasure::eraseAll(d.path(), [&] { return ++step < 2; });  // 20PH.BND moved, BandList not yet
         },
         "No logs here: there is no BandList.dat in this directory,"},
        {"a BandList that cannot be read", [](const TempDir& d) { fs::create_directory(d.file("BandList.dat")); },
         "No logs here: BandList.dat cannot be read (not a plain file) in"},
        {"the logs here", [](const TempDir& d) {
             d.write("BandList.dat", bandList({"20PH.BND", "40CW.BND"}));
             d.write("40CW.BND", "");
         }, ""},
    };
    for (const Directory& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir tmp;
        c.files(tmp);
        plat::ScriptedPlatform io(tmp.path());
        io.setClock(2026, 7, 2, 9, 30, 0);
        const bool said = *c.said != '\0';
        auto expectNotice = [&c, &tmp, said](plat::ScriptedPlatform& p) {
            EXPECT_EQ(logfiles::trimRight(p.row(20)), said ? std::string(" ") + c.said : "");
            EXPECT_EQ(logfiles::trimRight(p.row(21)), said ? " " + tmp.path().substr(0, 78) : "");
            EXPECT_EQ(logfiles::trimRight(p.row(23)),
                      said ? " Run tallyup in the contest's directory, where the logs are. ALT X leaves." : "");
            EXPECT_EQ(p.tones.size(), said ? 1u : 0u);
        };
        io.check(expectNotice);
        // Still said when a missing answer brings the screen back.
        io.type("\r1999\r\r");
        io.check(expectNotice);
        io.press(kb::altX);
        EXPECT_EQ(prep::runTallyup(io), 0);
    }
}

// A directory longer than a row goes on over the next; a longer one loses its start.
TEST(WrongDirectory, ALongDirectoryIsShownByItsEnd) {
    TempDir tmp;
    std::string deep = tmp.path();
    while (deep.size() < 200) deep += "/" + std::string(30, 'd');
    fs::create_directories(deep);
    plat::ScriptedPlatform io(deep);
    io.check([&deep](plat::ScriptedPlatform& p) {
        const std::string shown = p.row(21, 2, 79) + p.row(22, 2, 79);
        EXPECT_EQ(shown.substr(0, 3), "...");
        EXPECT_TRUE(deep.ends_with(shown.substr(3))) << shown;
    });
    io.press(kb::altX);
    EXPECT_EQ(prep::runTallyup(io), 0);
}

}  // namespace
