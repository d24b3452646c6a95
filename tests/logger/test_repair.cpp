// A save cut short between the record and the point file is put right at the next start.
#include <gtest/gtest.h>

#include "logger/repair.h"
#include "logger/startup.h"
#include "tests/logger/harness.h"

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
