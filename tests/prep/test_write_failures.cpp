// Every write of tallyup that fails is told on row 25 with the alert tone, naming the file and
// the reason, and nothing is told as written that was not. Two ways of making a write fail
// that work for root as well: a file-size limit, under which a write past it fails as on a
// full disk (error 61), and a directory where the file should be (error 75).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

#include "common/logfiles.h"
#include "prep/tallyup.h"
#include "tests/prep/prep_support.h"
#include "tests/support/sizelimit.h"

namespace {

using namespace prep_test;
using testing_support::SizeLimit;
using testing_support::TempDir;
namespace fs = std::filesystem;

const plat::ToneRecord alertTone{300, 6};

bool menuShown(const plat::ScriptedPlatform& io) { return io.row(5, 29, 52) == "< M E N U    I T E M S >"; }

std::string row25(const plat::ScriptedPlatform& io) { return logfiles::trimRight(io.row(25, 1, 79)); }

struct WriteFailure {
    const char* what;
    // Makes the write fail: a directory in the way, or a size limit from the start.
    std::string directoryFor;  // relative to the contest directory
    rlim_t limit = 0;
    // The user's settings directory: none, or config/kestrel with a file called config in
    // the way of it.
    enum User { noUser, user, fileInTheWay } userDir = noUser;
    const char* message;  // row 25 once the write has failed
    // After the operator has read it: the entry goes on to the next screen, or the menu.
    std::function<bool(const plat::ScriptedPlatform&)> next;
    std::vector<std::string> written;     // the files that are there afterwards
    std::vector<std::string> notWritten;  // and those that are not
};

// The entry screens: ClubName.DAT, the kept answers of the contest and of the user.
TEST(WriteFailures, OfTheEntryScreensAreToldWithTheTone) {
    auto chiefScreenShown = [](const plat::ScriptedPlatform& io) {
        return io.row(4, 2, 30) == "[Chief Operation Information]";
    };
    const WriteFailure cases[] = {
        // A club name that could not be kept is told; the entry goes on to the screens that
        // check the rest of it.
        {"ClubName.DAT, a directory in the way", "ClubName.DAT", 0, WriteFailure::noUser,
         "NOT WRITTEN: ClubName.DAT, not a plain file (error 75). Press any Key.", chiefScreenShown, {"EntryInfo.dat"}, {}},
        {"ClubName.DAT, the disk full", "", 10, WriteFailure::noUser, "NOT WRITTEN: ClubName.DAT, disk full (error 61). Press any Key.",
         [](const plat::ScriptedPlatform& io) {
             return row25(io) == "NOT SAVED: EntryInfo.dat, disk full (error 61). Press any Key.";  // the next failure
         },
         {}, {"ClubName.DAT", "EntryInfo.dat"}},
        // The kept answers are a help, not the entry: it goes on.
        {"EntryInfo.dat, a directory in the way", "EntryInfo.dat", 0, WriteFailure::noUser,
         "NOT SAVED: EntryInfo.dat, not a plain file (error 75). Press any Key.", chiefScreenShown,
         {"ClubName.DAT"}, {}},
        {"EntryInfo.dat, the disk full", "", 60, WriteFailure::noUser, "NOT SAVED: EntryInfo.dat, disk full (error 61). Press any Key.",
         chiefScreenShown, {"ClubName.DAT"}, {"EntryInfo.dat"}},
        {"station.txt, a directory in the way", "config/kestrel/station.txt", 0, WriteFailure::user,
         "NOT SAVED: station.txt, not a plain file (error 75). Press any Key.", chiefScreenShown,
         {"ClubName.DAT", "EntryInfo.dat"}, {}},
        {"station.txt, a file where its directory should be", "", 0, WriteFailure::fileInTheWay,
         "NOT SAVED: station.txt, not found (error 53). Press any Key.", chiefScreenShown,
         {"ClubName.DAT", "EntryInfo.dat"}, {}},
    };
    for (const WriteFailure& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir tmp;
        tmp.write("BandList.Dat", bandList({"20PH.BND"}));
        tmp.write("20PH.BND", "");
        if (!c.directoryFor.empty()) fs::create_directories(tmp.file(c.directoryFor));
        plat::ScriptedPlatform io(tmp.path());
        io.setClock(2026, 7, 2, 9, 30, 0);
        if (c.userDir == WriteFailure::fileInTheWay) tmp.write("config", "a file");
        if (c.userDir != WriteFailure::noUser) io.configDir = tmp.file("config/kestrel");
        std::optional<SizeLimit> limit;
        if (c.limit > 0) limit.emplace(c.limit);
        io.check([](plat::ScriptedPlatform& p) { p.tones.clear(); });  // a start-up notice is not the point here
        typeContest(io, Answers{});
        io.check([&c](plat::ScriptedPlatform& p) {
            EXPECT_EQ(row25(p), c.message);
            EXPECT_EQ(p.tones, std::vector<plat::ToneRecord>{alertTone});
        });
        io.type(" ");
        io.check([&c](plat::ScriptedPlatform& p) { EXPECT_TRUE(c.next(p)) << p.row(4) << p.row(5); });
        io.press(kb::altX);
        EXPECT_EQ(prep::runTallyup(io), 0);
        limit.reset();
        for (const std::string& f : c.written) EXPECT_TRUE(fs::is_regular_file(tmp.file(f))) << f;
        for (const std::string& f : c.notWritten) EXPECT_FALSE(fs::is_regular_file(tmp.file(f))) << f;
        EXPECT_EQ(tmp.listing().find(".kestrel-tmp"), std::string::npos) << tmp.listing();
    }
}

// The kept answers that cannot be read at start are named there, and the fields offer what
// they would without them.
TEST(WriteFailures, AKeptFileThatCannotBeReadIsNamedAtStart) {
    TempDir tmp;
    tmp.write("BandList.Dat", bandList({"20PH.BND"}));
    tmp.write("20PH.BND", "");
    writtenOn(tmp, "20PH.BND", 2026, 7, 1);
    fs::create_directory(tmp.file("EntryInfo.dat"));
    plat::ScriptedPlatform io(tmp.path());
    io.setClock(2026, 7, 2, 9, 30, 0);
    io.check([](plat::ScriptedPlatform& p) {
        EXPECT_EQ(row25(p), "NOT READ: EntryInfo.dat, not a plain file (error 75).");
        EXPECT_EQ(p.tones, std::vector<plat::ToneRecord>{alertTone});
        EXPECT_EQ(p.cell(5, 19).ch, 'C');
    });
    io.type("\r");
    io.check([](plat::ScriptedPlatform& p) {
        EXPECT_EQ(row25(p), "");  // gone with the first answer
        EXPECT_EQ(p.row(6, 8, 11), "2026");
    });
    io.press(kb::altX);
    EXPECT_EQ(prep::runTallyup(io), 0);
}

// The mail-in files on a full disk: the first that does not fit is named, none after it is
// written, and the upload message never comes.
TEST(WriteFailures, OfTheMailInFilesOnAFullDisk) {
    TempDir tmp;
    oneScoredLog(tmp);
    plat::ScriptedPlatform io(tmp.path());
    io.setClock(2026, 7, 2, 9, 30, 0);
    typeEntry(io, Answers{});
    std::optional<SizeLimit> limit;
    // The summary is the largest of the four and the first written.
    io.check([&](plat::ScriptedPlatform& p) {
        EXPECT_TRUE(menuShown(p));
        limit.emplace(1000);
    });
    io.type("3  ");
    io.check([](plat::ScriptedPlatform& p) {
        EXPECT_EQ(row25(p), "NOT WRITTEN: VE3ABC.sum, disk full (error 61). Press any Key.");
        EXPECT_EQ(p.tones, std::vector<plat::ToneRecord>{alertTone});
    });
    io.type(" ");
    io.check([](plat::ScriptedPlatform& p) { EXPECT_TRUE(menuShown(p)); });
    io.type("5");
    EXPECT_EQ(prep::runTallyup(io), 0);
    limit.reset();
    for (const char* ext : {".sum", ".cbr", ".log", ".adi"}) EXPECT_FALSE(tmp.has(std::string("VE3ABC") + ext)) << ext;
    EXPECT_EQ(tmp.listing().find(".kestrel-tmp"), std::string::npos) << tmp.listing();
}

}  // namespace
