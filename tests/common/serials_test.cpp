// The sent serial numbers: the counter over every number the side files hold, the setting,
// and the "serial" key of a side line.
#include <gtest/gtest.h>

#include "common/serials.h"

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

// The serial key of a side line: read as a number or none, and carried by every change of a
// contact's line but its save, which gives it a number of its own.
TEST(SerialKey, ReadFromTheSideLineAndKeptByItsChanges) {
    const std::pair<const char*, int> values[] = {
        {"1", 1}, {"0042", 42}, {"1600000", serials::maxSerial}, {"", 0},        {"0", 0},
        {"-1", 0}, {"1e3", 0},  {"1600001", 0},                   {"12a", 0},     {"99999999999", 0},
    };
    for (auto [text, serial] : values) {
        sidefile::Entry e;
        e.serial = text;
        EXPECT_EQ(serials::serialOf(e), serial) << text;
    }
    EXPECT_EQ(serials::serialOf(std::optional<sidefile::Entry>{}), 0);
    EXPECT_EQ(serials::serialValue(7), "7");
    EXPECT_EQ(serials::serialValue(0), "");

    sidefile::Entry line = sidefile::saved("W1AW", "2026-07-01T18:00:00Z", false, std::nullopt, 1000);
    EXPECT_EQ(line.serial, "");
    line.serial = serials::serialValue(12);
    const std::string text = sidefile::encodeLine(3, line);
    EXPECT_NE(text.find(" serial=12"), std::string::npos) << text;
    std::optional<sidefile::Line> back = sidefile::decodeLine(text.substr(0, text.size() - 1));
    ASSERT_TRUE(back);
    EXPECT_EQ(serials::serialOf(back->entry), 12);
    EXPECT_EQ(sidefile::changed(line, "W1AX", line, 2000).serial, "12");
    EXPECT_EQ(sidefile::gone(line, sidefile::erased, line, 2000).serial, "12");
    EXPECT_EQ(sidefile::saved("K1A", "", false, line, 3000).serial, "");
}
