// tallyup in one position's directory of a station: the other positions' contacts come from the
// caches beside the logs, every contact once in the mail-in contacts, a call two positions
// logged on one band and mode scored once, and each position named with its newest contact.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/sidefile.h"
#include "common/stationlog.h"
#include "prep/exportdata.h"
#include "prep/score.h"
#include "tests/prep/prep_support.h"

namespace {

using stationlog::Contact;

Contact slot(const std::string& position, const std::string& log, int record, const std::string& call,
             const std::string& received, const std::string& utc) {
    Contact c;
    c.position = position;
    c.log = log;
    c.record = record;
    c.rev = 1;
    c.utc = utc;
    c.call = call;
    c.received = received;
    c.sent = "599";
    c.time = utc.substr(11, 5);
    c.points = 10;
    return c;
}

TEST(StationEntry, TheUnionOfThePositionsWithADupeScoredOnce) {
    testing_support::TempDir dir;
    dir.write("BandList.dat", prep_test::bandList({"20CW.BND", "40CW.BND"}));
    dir.write("40CW.BND", prep_test::record("VE3AAA", "599-ONT", "599", "18:00", 10) +
                              prep_test::record("VE7BBB", "599-BC", "599", "18:10", 10));
    dir.write("20CW.BND", "");
    sidefile::SideLog side;
    side.put(1, sidefile::saved("VE3AAA", "2027-07-01T18:00:00Z", false, std::nullopt, 1));
    side.put(2, sidefile::saved("VE7BBB", "2027-07-01T18:10:00Z", false, std::nullopt, 2));
    ASSERT_EQ(sidefile::rewrite(dir.path(), "40CW.BND", side), FileError::none);

    const stationlog::Tree tree{"VE3ABC", "canada-day-2027"};
    Contact gone = slot("mult", "40CW", 3, "", "", "2027-07-01T18:20:00Z");
    gone.deleted = true;
    dir.write("mult.STN", stationlog::encodeCache(tree, "mult",
                                                  {slot("mult", "40CW", 1, "VE3AAA", "599-ONT", "2027-07-01T18:05:00Z"),
                                                   slot("mult", "20CW", 1, "VE4CCC", "599-MAN", "2027-07-01T17:55:00Z"),
                                                   gone}));
    dir.write("pos3.STN", stationlog::encodeCache(tree, "pos3",
                                                  {slot("pos3", "40CW", 1, "VE5DDD", "599-SASK", "2027-07-01T18:02:00Z")}));
    // Last year's cache of the same station, written before: never counted.
    dir.write("old.STN", stationlog::encodeCache({"VE3ABC", "canada-day-2026"}, "old",
                                                 {slot("old", "40CW", 1, "VE1OLD", "599-NS", "2026-07-01T18:00:00Z")}));
    std::filesystem::last_write_time(dir.file("old.STN"),
                                     std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * 300));

    prep::ContactListReading list = prep::readLoggedContacts(dir.path());
    ASSERT_EQ(list.error, FileError::none);
    std::vector<std::string> inOrder;
    for (const prep::LoggedContact* c : prep::inTimeOrder(list.contacts))
        inOrder.push_back(c->logName + " " + logfiles::trimRight(c->record.call) + " " + prep::qsoTime(c->record.time));
    EXPECT_EQ(inOrder, (std::vector<std::string>{"20CW VE4CCC 1755", "40CW VE3AAA 1800", "40CW VE5DDD 1802",
                                                 "40CW VE3AAA 1805", "40CW VE7BBB 1810"}));
    const prep::LoggedContact& fromMult = list.contacts[2];
    ASSERT_TRUE(fromMult.side);
    EXPECT_EQ(prep::qsoDate(fromMult, "2027-01-01"), "2027-07-01");

    Result<prep::ScoreReading> score = prep::readScoreFigures(dir.path());
    ASSERT_TRUE(score.ok());
    const prep::ScoreFigures& f = score.value.figures;
    EXPECT_EQ(f.contacts, 4);  // VE3AAA on 40CW once
    EXPECT_EQ(f.points, 40);
    EXPECT_EQ(f.multipliers, 4);  // ON, BC, SK on 40CW; MB on 20CW
    EXPECT_EQ(f.stationText, "Station VE3ABC, canada-day-2027: here 18:10, mult 18:05, pos3 18:02");

    // Without caches the entry is this position's alone.
    std::filesystem::remove(dir.file("mult.STN"));
    std::filesystem::remove(dir.file("pos3.STN"));
    std::filesystem::remove(dir.file("old.STN"));
    EXPECT_EQ(prep::readLoggedContacts(dir.path()).contacts.size(), 2u);
    EXPECT_EQ(prep::readScoreFigures(dir.path()).value.figures.stationText, "");
}

}  // namespace

namespace {

// The station's figures follow this contest's bonus text, as the logger's do.
TEST(StationEntry, TheBonusTextOfTheDirectoryCounts) {
    testing_support::TempDir dir;
    dir.write("BandList.dat", prep_test::bandList({"40CW.BND"}));
    // Only VA3RAC earns the bonus in this contest.
    dir.write("Bonus.Dat", "\"VA3RAC\"\r\n");
    // The DX points at 5 instead of 2.
    dir.write("Presband.dat", "\"40CW.BND\",\"VE3OP\",2\r\n5,10,10\r\n0,0,0,0,0\r\n\"\",\"\",\"\",\"\",\"\"\r\n");
    dir.write("40CW.BND", prep_test::record("DL1ABC", "599-#1", "599", "18:00", 5));
    const stationlog::Tree tree{"VE3ABC", "canada-day-2027"};
    dir.write("mult.STN", stationlog::encodeCache(tree, "mult", {slot("mult", "40CW", 1, "VE3RAC", "599-ONT",
                                                                      "2027-07-01T18:05:00Z")}));
    Result<prep::ScoreReading> score = prep::readScoreFigures(dir.path());
    ASSERT_TRUE(score.ok());
    EXPECT_EQ(score.value.figures.contacts, 2);
    EXPECT_EQ(score.value.figures.points, 15);  // as stored: 5 for the DX station, 10 for VE3RAC
    EXPECT_EQ(score.value.figures.rac, 0);       // VE3RAC is no RAC station in this contest
}

}  // namespace
