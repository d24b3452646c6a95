// The sent serial numbers: the counter over every number the side files hold, the setting,
// and the "serial" key of a log's side file.
#include <gtest/gtest.h>

#include "common/serials.h"
#include "tests/support/tempdir.h"

using testing_support::TempDir;

TEST(SerialCounter, NextIsOneMoreThanTheHighestNumberStillHeld) {
    serials::Counter c;
    EXPECT_EQ(c.next(), 1);
    for (int s : {1, 2, 3, 4}) c.hold(s);
    EXPECT_EQ(c.next(), 5);
    c.release(2);  // a lower number let go leaves the next as it was
    EXPECT_EQ(c.next(), 5);
    c.release(4);  // the highest let go: it is given again
    EXPECT_EQ(c.next(), 4);
    c.release(3);  // and below it, past the gap, to the highest still held
    EXPECT_EQ(c.next(), 2);
    c.hold(1);     // a number held twice (a hand-edited file) goes once both lines let it go
    c.release(1);
    EXPECT_EQ(c.next(), 2);
    c.release(1);
    EXPECT_EQ(c.next(), 1);
    c.release(7);  // nothing held: nothing changes
    for (int s : {0, -3, serials::maxSerial + 1}) c.hold(s);
    EXPECT_EQ(c.next(), 1);
    c.hold(serials::maxSerial);
    EXPECT_EQ(c.next(), serials::maxSerial + 1);
}

TEST(SerialSetting, NamesAndWhoDecides) {
    EXPECT_EQ(serials::choiceNamed("auto"), serials::Choice::automatic);
    EXPECT_EQ(serials::choiceNamed("Serial"), serials::Choice::serial);
    EXPECT_EQ(serials::choiceNamed("PROVINCE"), serials::Choice::province);
    EXPECT_EQ(serials::choiceNamed("yes"), std::nullopt);
    EXPECT_EQ(serials::choiceNamed(""), std::nullopt);
    // The setting, when it says which, comes before the call.
    EXPECT_TRUE(serials::sendsSerials(serials::Choice::automatic, "W1AW"));
    EXPECT_FALSE(serials::sendsSerials(serials::Choice::automatic, "VE3ABC"));
    EXPECT_TRUE(serials::sendsSerials(serials::Choice::serial, "VE3ABC"));
    EXPECT_FALSE(serials::sendsSerials(serials::Choice::province, "W1AW"));
}

TEST(SerialSideFile, TheLastLineOfARecordDecides) {
    TempDir d;
    EXPECT_EQ(serials::sideFileName("40cw.bnd"), "40cw.QSD");
    Result<serials::LogSerials> none = serials::readLog(d.path(), "40CW.BND");
    ASSERT_TRUE(none.ok());
    EXPECT_TRUE(none.value.empty());
    EXPECT_FALSE(d.has("40CW.QSD"));  // reading makes no file

    for (auto [record, serial] : {std::pair{1, 1}, {2, 3}, {3, 4}, {2, 0}, {5, 9}, {3, 6}})
        ASSERT_EQ(serials::store(d.path(), "40CW.BND", record, serial), FileError::none);
    Result<serials::LogSerials> r = serials::readLog(d.path(), "40CW.BND");
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.value, (serials::LogSerials{0, 1, 0, 6, 0, 9}));

    // Other keys, other logs' lines and damage are passed over; a line of the record without
    // a number leaves it none.
    d.write("20PH.QSD", "1 serial=12 call=W1AW\n2 utc=x serial=13\r\n3 serial=14\n3 rev=2\n"
                        "x serial=5\n0 serial=6\n4 serial=-1\n5 serial=1e3\n6 serial=99999999999\n"
                        "7 serial=15");
    r = serials::readLog(d.path(), "20PH.BND");
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.value, (serials::LogSerials{0, 12, 13, 0, 0, 0, 0, 15}));

    // Replaced whole, with the numbers as given.
    ASSERT_EQ(serials::storeAll(d.path(), "40CW.BND", {0, 2, 0, 1}), FileError::none);
    EXPECT_EQ(d.read("40CW.QSD"), "1 serial=2\n3 serial=1\n");
}
