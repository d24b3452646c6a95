// A save cut short between the record and the point file, or between the record and its side
// line, is put right at the next start.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

#include "common/sidefile.h"
#include "logger/repair.h"
#include "logger/startup.h"
#include "tests/logger/harness.h"
#include "tests/support/damage.h"

using namespace testing_support;

TEST(Repair, RecordWithoutItsPointFileIsCountedAtTheNextStart) {
    LoggerRig r;
    writeFreshFileSet(r.dir, "40CW.BND");
    writeLog(r.dir, "40CW.BND",
             {record("VE3AAA", "599-ONT", "599", "18:00", 10), record("DL1AB", "599-#1", "599", "18:01", 2)});
    logfiles::PresentBandState pb = logfiles::readPresentBand(r.dir.path()).value;
    pb.dxSerial = 3;  // the second DX contact's serial was counted, then the run was killed
    ASSERT_EQ(logfiles::writePresentBand(r.dir.path(), pb), FileError::none);
    std::string untouched = r.dir.read("40CW.PNT");
    ASSERT_EQ(logfiles::writeContact(r.dir.path(), "40CW.BND", 3, record("VE7RAC", "599-BC", "599", "18:02", 20)),
              FileError::none);
    ASSERT_EQ(logfiles::writeContact(r.dir.path(), "40CW.BND", 4, record("OK1XX", "599-#2", "599", "18:03", 2)),
              FileError::none);

    r.io.check([](plat::ScriptedPlatform& io) {
        EXPECT_NE(io.row(10).find("Repaired after an interrupted run"), std::string::npos) << io.row(10);
    });
    r.io.press(kb::altQ);
    r.io.type("Y");
    ASSERT_EQ(logger::startLogger(r.io).code, 0);

    auto t = logfiles::readPointTally(r.dir.path(), "40CW.PNT").value;
    EXPECT_EQ(t.contacts, 4);
    EXPECT_EQ(t.points, 34);
    EXPECT_EQ(t.racStations, 1);
    EXPECT_EQ(t.canadianNoRac, 1);
    EXPECT_EQ(t.province[logfiles::ON], 1);
    EXPECT_EQ(t.province[logfiles::BC], 1);
    EXPECT_EQ(t.multipliers, 2);
    EXPECT_EQ(logfiles::readPresentBand(r.dir.path()).value.dxSerial, 3);  // 1 + two DX contacts

    // A consistent set is left exactly as it is.
    std::string before = r.dir.read("40CW.PNT");
    plat::ScriptedPlatform again(r.dir.path());
    again.press(kb::altQ);
    again.type("Y");
    logger::startLogger(again);
    EXPECT_EQ(r.dir.read("40CW.PNT"), before);
    EXPECT_NE(before, untouched);
}

TEST(Repair, ALostPresbandRecreatesTheSetAndTheScoreComesBackFromTheRecords) {
    LoggerRig r;
    writeFreshFileSet(r.dir, "20CW.BND");
    writeLog(r.dir, "20CW.BND",
             {record("VE3AAA", "599-ONT", "599", "18:00", 10), record("DL1AB", "599-#1", "599", "18:01", 2),
              record("VE7RAC", "599-BC", "599", "18:02", 20)});
    std::remove(r.dir.file("Presband.dat").c_str());
    std::string tallyBefore = r.dir.read("20CW.PNT");
    r.io.type("NN");  // the title screen of a new file set
    r.io.press(kb::altQ);
    r.io.type("Y");
    ASSERT_EQ(logger::startLogger(r.io).code, 0);
    // The new file set wrote fresh point files; the start-up check counted the log back.
    auto t = logfiles::readPointTally(r.dir.path(), "20CW.PNT").value;
    EXPECT_EQ(t.points, 32);
    EXPECT_EQ(t.contacts, 3);
    EXPECT_EQ(t.multipliers, 2);
    EXPECT_EQ(r.dir.read("20CW.PNT"), tallyBefore);
    EXPECT_EQ(logfiles::readPresentBand(r.dir.path()).value.dxSerial, 2);
    EXPECT_EQ(r.dir.size("20CW.BND"), 3u * logfiles::recordSize);
}

TEST(Repair, ALogListedTwiceCountsItsDxContactsOnce) {
    LoggerRig r;
    writeFreshFileSet(r.dir, "40CW.BND");
    r.dir.write("BandList.dat", "\"40CW.BND\"\r\n\"20PH.BND\"\r\n\"40cw.bnd\"\r\n");
    writeLog(r.dir, "40CW.BND", {record("DL1AB", "599-#1", "599", "18:01", 2), record("VE3AAA", "599-ONT", "599", "18:02", 10)});
    logfiles::PresentBandState pb = logfiles::readPresentBand(r.dir.path()).value;
    pb.dxSerial = 2;
    ASSERT_EQ(logfiles::writePresentBand(r.dir.path(), pb), FileError::none);
    const std::string presband = r.dir.read("Presband.dat");

    r.io.check([](plat::ScriptedPlatform& io) {
        EXPECT_EQ(io.row(10).find("Repaired"), std::string::npos) << io.row(10);
    });
    r.io.press(kb::altQ);
    r.io.type("Y");
    ASSERT_EQ(logger::startLogger(r.io).code, 0);
    EXPECT_EQ(r.dir.read("Presband.dat"), presband);
}

// "599-NFLD/VO1" is one character more than the report field holds; the record keeps
// "599-NL/VO1" and the next start must count it for Newfoundland as the save did (records of
// older runs that kept "599-NFLD/VO" are a row of the stored-province table).
TEST(Repair, APortableWhoseReportFillsTheFieldIsCountedAsSaved) {
    LoggerRig r;
    writeFreshFileSet(r.dir, "40CW.BND");
    r.io.type("VE3ABC/VO1\r\r\r\r\r");
    r.io.press(kb::altQ);
    r.io.type("Y");
    ASSERT_EQ(logger::startLogger(r.io).code, 0);
    ASSERT_EQ(logfiles::readContact(r.dir.path(), "40CW.BND", 1).value.report, "599-NL/VO1 ");
    const std::string saved = r.dir.read("40CW.PNT");
    EXPECT_EQ(logfiles::readPointTally(r.dir.path(), "40CW.PNT").value.province[logfiles::NF], 1);

    plat::ScriptedPlatform again(r.dir.path());
    again.check([](plat::ScriptedPlatform& io) {
        EXPECT_EQ(io.row(10).find("Repaired"), std::string::npos) << io.row(10);
    });
    again.press(kb::altQ);
    again.type("Y");
    ASSERT_EQ(logger::startLogger(again).code, 0);
    EXPECT_EQ(r.dir.read("40CW.PNT"), saved);
}

// ---- The side file at start-up -------------------------------------------------------------

namespace {

const std::string idA = "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa";
const std::string idB = "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb";
const std::string idC = "cccccccccccccccccccccccccccccccc";

std::string sideLine(int n, const std::string& call, const std::string& id, std::string_view state = sidefile::live,
                     const std::string& rev = "1782900000000") {
    sidefile::Entry e;
    e.call = call;
    e.utc = "2026-07-01T17:00:00Z";
    e.rev = rev;
    e.id = id;
    e.state = std::string(state);
    return sidefile::encodeLine(n, e);
}

std::string sideHeader() { return std::string(sidefile::firstLine) + "\n"; }

struct SideRepairCase {
    const char* name;
    bool erasedThird;        // the log's third record is an erased one (ALT K left it)
    std::string before;      // the side file; "-" none, "/" a directory
    std::map<int, std::string> kept;  // record number: the id its line keeps
    std::set<int> repaired;  // record numbers whose lines are marked repaired
    bool unchanged;          // the file is left byte for byte
    std::string told;        // row 10 from column 2; empty: nothing about the side file
};

}  // namespace

// A side file out of step with its log is brought back at the start: every contact has one line
// that describes it, what was known of it (its id) is kept, lines the log does not hold go, and
// the records stay byte for byte. A second start changes nothing.
TEST(Repair, TheSideFileIsBroughtIntoStepWithTheRecords) {
    const std::string a = sideLine(1, "VE3AAA", idA), b = sideLine(2, "VE7BBB", idB);
    const std::string inStep = sideHeader() + a + b;
    const std::vector<SideRepairCase> cases = {
        {"in step", false, inStep, {{1, idA}, {2, idB}}, {}, true, ""},
        {"no side file (an older run's log)", false, "-", {}, {1, 2}, false, ""},
        {"a record without its line", false, sideHeader() + a, {{1, idA}}, {2}, false, ""},
        {"a line of another call: the record number used again", false, sideHeader() + a + sideLine(2, "VE9ZZZ", idC),
         {{1, idA}}, {2}, false, ""},
        {"a deleted contact's line under a saved record", false,
         sideHeader() + a + sideLine(2, "VE7BBB", idB, sidefile::deleted), {{1, idA}}, {2}, false, ""},
        {"lines beyond the last record", false, inStep + sideLine(3, "VE3CCC", idC) + sideLine(9, "K1A", idC, sidefile::deleted),
         {{1, idA}, {2, idB}}, {}, false, ""},
        {"a deleted contact's line at its erased record", true, inStep + sideLine(3, "VE3CCC", idC, sidefile::deleted),
         {{1, idA}, {2, idB}, {3, idC}}, {}, true, ""},
        {"a live line at an erased record: ALT K cut short", true, inStep + sideLine(3, "VE3CCC", idC),
         {{1, idA}, {2, idB}, {3, idC}}, {3}, false, ""},
        {"lines no longer in force and a part line", false,
         sideHeader() + sideLine(2, "VE7XXX", idB) + a + b + "3 call=VE3", {{1, idA}, {2, idB}}, {}, false, ""},
        {"another version", false, "kestrel-qsd 9\n" + a + b, {}, {1, 2}, false, "40CW.QSD was unreadable: rebuilt from its log."},
        {"binary bytes", false, binaryBytes(), {}, {1, 2}, false, "40CW.QSD was unreadable: rebuilt from its log."},
        {"a directory in its place", false, "/", {}, {}, true, "NOT REPAIRED: 40CW.QSD, not a plain file (75)."},
    };
    for (const SideRepairCase& c : cases) {
        SCOPED_TRACE(c.name);
        LoggerRig r;
        writeFreshFileSet(r.dir, "40CW.BND");
        std::vector<logfiles::ContactRecord> records = {record("VE3AAA", "599-ONT", "599", "17:00", 10),
                                                        record("VE7BBB", "599-BC", "599", "17:01", 10)};
        if (c.erasedThird) records.push_back(logfiles::decodeContact(logfiles::RecordBytes{}));
        writeLog(r.dir, "40CW.BND", records);
        if (c.before == "/") std::filesystem::create_directory(r.dir.file("40CW.QSD"));
        else if (c.before != "-") r.dir.write("40CW.QSD", c.before);
        const std::string log = r.dir.read("40CW.BND");

        r.io.check([&](plat::ScriptedPlatform& io) {
            const std::string row = screenRow(io, 10, 2, 52);
            if (!c.told.empty()) {
                EXPECT_EQ(row.substr(0, c.told.size()), c.told);
            } else {
                EXPECT_TRUE(row.find("QSD") == std::string::npos && row.find("REPAIRED") == std::string::npos) << row;
            }
        });
        r.io.press(kb::altQ);
        r.io.type("Y");
        ASSERT_EQ(logger::startLogger(r.io).code, 0);
        EXPECT_EQ(r.dir.read("40CW.BND"), log);
        if (c.before == "/") {
            EXPECT_TRUE(std::filesystem::is_directory(r.dir.file("40CW.QSD")));
            continue;
        }
        const std::string after = r.dir.read("40CW.QSD");
        if (c.unchanged) {
            EXPECT_EQ(after, c.before);
        }
        Result<sidefile::Reading> side = sidefile::parse(after);
        ASSERT_TRUE(side.ok());
        EXPECT_TRUE(side.value.compact) << after;
        EXPECT_LE(side.value.log.end(), static_cast<int>(records.size()) + 1) << after;
        for (int n = 1; n <= static_cast<int>(records.size()); ++n) {
            SCOPED_TRACE("record " + std::to_string(n));
            const std::optional<sidefile::Entry> e = side.value.log.at(n);
            if (!e) {
                EXPECT_TRUE(logfiles::isErased(records[n - 1]));
                continue;
            }
            EXPECT_TRUE(sidefile::describes(*e, records[n - 1])) << after;
            EXPECT_TRUE(sidefile::validId(e->id));
            if (c.kept.count(n)) {
                EXPECT_EQ(e->id, c.kept.at(n));
            } else {
                EXPECT_TRUE(e->id != idA && e->id != idB && e->id != idC) << "a new contact's line has a new id";
            }
            EXPECT_EQ(e->repaired == "1", c.repaired.count(n) == 1);
            // A line replaced or changed by the repair has a higher revision than the one before.
            if (c.repaired.count(n)) {
                EXPECT_GT(sidefile::revisionOf(e), 1782900000000);
            }
        }

        plat::ScriptedPlatform again(r.dir.path());
        again.press(kb::altQ);
        again.type("Y");
        ASSERT_EQ(logger::startLogger(again).code, 0);
        EXPECT_EQ(r.dir.read("40CW.QSD"), after) << "a second start changed the side file";
    }
}
