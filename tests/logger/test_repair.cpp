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

namespace {

// Presband.dat with other point values on line 2.
void setPointValues(const TempDir& dir, double dx, double canadian, double bonus) {
    logfiles::PresentBandState pb = logfiles::readPresentBand(dir.path()).value;
    pb.dxPoints = dx;
    pb.canadianPoints = canadian;
    pb.racBonus = bonus;
    ASSERT_EQ(logfiles::writePresentBand(dir.path(), pb), FileError::none);
}

void quitAtOnce(plat::ScriptedPlatform& io) {
    io.press(kb::altQ);
    io.type("Y");
}

}  // namespace

// The class of a stored contact comes from its call and report, whatever the point values: an
// intact log is left as it is, DX equal to Canadian, a RAC bonus of 0, or values changed after
// the contacts were saved; and ALT K takes back exactly what the last contact counted.
TEST(Repair, AnIntactLogStaysAsItIsWhateverThePointValues) {
    struct Case {
        double dx, canadian, bonus;   // in force when saved
        double nowDx, nowCanadian, nowBonus;  // in force at the start
    } cases[] = {
        {10, 10, 10, 10, 10, 10},
        {2, 10, 0, 2, 10, 0},
        {2, 10, 10, 3, 12, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.nowDx) + "," + std::to_string(c.nowCanadian) + "," + std::to_string(c.nowBonus));
        LoggerRig r;
        writeFreshFileSet(r.dir, "40CW.BND");
        const std::vector<logfiles::ContactRecord> log = {
            record("VE7RAC", "599-BC", "599", "18:00", static_cast<int>(c.canadian + c.bonus)),
            record("W1AW", "599-#1", "599", "18:01", static_cast<int>(c.dx)),
            record("VE3ABC", "599-ONT", "599", "18:02", static_cast<int>(c.canadian)),
        };
        writeLog(r.dir, "40CW.BND", log);
        setPointValues(r.dir, c.nowDx, c.nowCanadian, c.nowBonus);
        logfiles::PresentBandState pb = logfiles::readPresentBand(r.dir.path()).value;
        pb.dxSerial = 2;  // W1AW was DX contact 0001
        ASSERT_EQ(logfiles::writePresentBand(r.dir.path(), pb), FileError::none);
        const std::string tally = r.dir.read("40CW.PNT");
        const std::string presband = r.dir.read("Presband.dat");

        r.io.check([](plat::ScriptedPlatform& io) {
            EXPECT_EQ(io.row(10).find("Repaired"), std::string::npos) << io.row(10);
        });
        // ALT K on VE3ABC: ON goes, the DX counter stays.
        r.io.press(kb::altK);
        r.io.type("Y");
        quitAtOnce(r.io);
        ASSERT_EQ(logger::startLogger(r.io).code, 0);
        const logfiles::PointTally t = logfiles::readPointTally(r.dir.path(), "40CW.PNT").value;
        EXPECT_EQ(t.contacts, 2);
        EXPECT_EQ(t.points, c.canadian + c.bonus + c.dx);
        EXPECT_EQ(t.province[logfiles::ON], 0);
        EXPECT_EQ(t.province[logfiles::BC], 1);
        EXPECT_EQ(t.multipliers, 1);
        EXPECT_EQ(t.racStations, 1);
        EXPECT_EQ(t.canadianNoRac, 0);
        EXPECT_EQ(logfiles::readPresentBand(r.dir.path()).value.dxSerial, 2);
        EXPECT_NE(r.dir.read("40CW.PNT"), tally);
        (void)presband;
    }
}

// Records no save could have written are not counted and never deleted; the start names the
// log and how many; the log list shows them marked.
TEST(Repair, RecordsNoSaveWroteAreSetAsideAndNamed) {
    LoggerRig r;
    writeFreshFileSet(r.dir, "40CW.BND");
    const std::vector<logfiles::ContactRecord> good = {record("VE3AAA", "599-ONT", "599", "18:00", 10),
                                                       record("DL1AB", "599-#1", "599", "18:01", 2)};
    writeLog(r.dir, "40CW.BND", good);
    logfiles::PresentBandState pb = logfiles::readPresentBand(r.dir.path()).value;
    pb.dxSerial = 2;
    ASSERT_EQ(logfiles::writePresentBand(r.dir.path(), pb), FileError::none);
    const std::string tally = r.dir.read("40CW.PNT");
    // A call that is no call sign, bytes no save writes, points no save gives, and 123 random
    // bytes (three records of them).
    ASSERT_EQ(logfiles::writeContact(r.dir.path(), "40CW.BND", 3, record("12345", "599-ONT", "599", "18:02", 10)),
              FileError::none);
    ASSERT_EQ(logfiles::writeContact(r.dir.path(), "40CW.BND", 4, record("VE3BBB", "599-\x1b[2J", "599", "18:03", 10)),
              FileError::none);
    ASSERT_EQ(logfiles::writeContact(r.dir.path(), "40CW.BND", 5, record("VE3CCC", "599-ONT", "599", "18:04", 30000)),
              FileError::none);
    std::string noise;
    for (int i = 0; i < 3 * logfiles::recordSize; ++i) noise.push_back(static_cast<char>((i * 97 + 13) % 256));
    r.dir.write("40CW.BND", r.dir.read("40CW.BND") + noise);
    const std::string contacts = r.dir.read("40CW.BND");

    r.io.check([](plat::ScriptedPlatform& io) {
        EXPECT_EQ(screenRow(io, 10, 2, 44), "40CW.BND: 6 records set aside, not counted.") << screenRow(io, 10);
        EXPECT_EQ(io.row(10).find("Repaired"), std::string::npos);
    });
    r.io.press(kb::altL);
    r.io.check([](plat::ScriptedPlatform& io) {
        // Newest first: the noise and records 5 to 3, then the two counted.
        for (int row = 12; row <= 17; ++row) EXPECT_EQ(screenRow(io, row, 35, 43), "SET ASIDE") << row;
        EXPECT_EQ(screenRow(io, 18, 35, 36), " 2");  // DL1AB
        EXPECT_EQ(screenRow(io, 19, 35, 36), "10");  // VE3AAA
    });
    r.io.type(" ");
    quitAtOnce(r.io);
    ASSERT_EQ(logger::startLogger(r.io).code, 0);
    EXPECT_EQ(r.dir.read("40CW.PNT"), tally) << "the records set aside counted nothing";
    EXPECT_EQ(r.dir.read("40CW.BND"), contacts) << "nothing deleted";
}

// A log BandList names twice counts once, in the score box as in the point files, and the
// repeated entry is named.
TEST(Repair, ALogNamedTwiceInBandListCountsOnce) {
    LoggerRig r;
    writeFreshFileSet(r.dir, "40CW.BND");
    r.dir.write("BandList.dat", r.dir.read("BandList.dat") + "\"40cw.bnd\"\r\n");
    writeLog(r.dir, "40CW.BND",
             {record("VE3AAA", "599-ONT", "599", "18:00", 10), record("VE7RAC", "599-BC", "599", "18:01", 20)});
    r.io.check([](plat::ScriptedPlatform& io) {
        EXPECT_EQ(screenRow(io, 10, 2, 49), "BandList.dat names 40cw.bnd again: counted once.") << screenRow(io, 10);
        EXPECT_EQ(io.row(5, 23, 31), "        2");   // total contacts
        EXPECT_EQ(io.row(6, 23, 31), "       30");   // total points
        EXPECT_EQ(io.row(7, 23, 31), "        2");   // multipliers
    });
    quitAtOnce(r.io);
    ASSERT_EQ(logger::startLogger(r.io).code, 0);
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
