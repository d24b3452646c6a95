// The comma-separated item reader and the line writer.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/textfile.h"

using textfile::ItemReader;
using textfile::LineWriter;

namespace {

std::vector<std::string> allStrings(std::string_view data) {
    ItemReader in(data);
    std::vector<std::string> items;
    std::string s;
    while (!in.atEnd()) {
        EXPECT_EQ(in.nextString(s), FileError::none);
        items.push_back(s);
    }
    return items;
}

}  // namespace

TEST(ItemReader, SplitsItemsAtCommasAndLineEnds) {
    using namespace std::string_literals;
    struct Case {
        std::string data;
        std::vector<std::string> items;
    } cases[] = {
        {"\"a\",\"b\"\r\n", {"a", "b"}},
        {"1,2\n3", {"1", "2", "3"}},  // LF-only; a reader needing more goes on to the next line
        {"  12  , x y ,\"q, r\"", {"12", "x y", "q, r"}},
        {"a,,b", {"a", "", "b"}},
        {"a,\r\nb", {"a", "b"}},  // a comma at a line end makes no empty item
        {"\"open\r\nnext", {"open", "next"}},  // an unclosed quote ends at its line end
        {"\"a\"junk,b", {"a", "b"}},           // text after a closing quote is ignored
        {"\r\n\r\n  \r\n", {}},
        {"x\x1a" "y,z", {"x"}},  // Ctrl-Z ends a DOS text file
        {"\"a\0b\""s, {"a\0b"s}},
        {"a\rb", {"a", "b"}},  // a lone CR is a line end too
    };
    for (const Case& c : cases) EXPECT_EQ(allStrings(c.data), c.items) << c.data;
}

TEST(ItemReader, ReadsNumbersAndRefusesWhatIsNoNumber) {
    struct Case {
        const char* item;
        FileError error;
        double value;
    } cases[] = {
        {"12", FileError::none, 12},
        {" 1 2 ", FileError::none, 12},  // blanks are ignored
        {"+5", FileError::none, 5},
        {"-3", FileError::none, -3},
        {".5", FileError::none, 0.5},
        {"1.5E2", FileError::none, 150},
        {"1D3", FileError::none, 1000},
        {"", FileError::none, 0},  // an empty item (",,") reads as 0
        {"1e400", FileError::badData, 0},
        {"nan", FileError::badData, 0},
        {"inf", FileError::badData, 0},
        {"0x10", FileError::badData, 0},
        {"abc", FileError::badData, 0},
        {"1e", FileError::badData, 0},
        {"-", FileError::badData, 0},
        {".", FileError::badData, 0},
        {"12abc", FileError::badData, 0},
        {"\"12\"", FileError::badData, 0},  // a string where a number is needed
    };
    for (const Case& c : cases) {
        std::string data = std::string(c.item) + ",7";
        ItemReader in(data);
        double v = -99;
        EXPECT_EQ(in.nextNumber(v), c.error) << c.item;
        if (c.error == FileError::none) {
            EXPECT_EQ(v, c.value) << c.item;
        }
        // A bad item is consumed like any other, so the next one is still found.
        EXPECT_EQ(in.nextNumber(v), FileError::none) << c.item;
        EXPECT_EQ(v, 7) << c.item;
    }
}

TEST(ItemReader, MinusZeroReadsAsZero) {
    ItemReader in("-0");
    double v = 1;
    ASSERT_EQ(in.nextNumber(v), FileError::none);
    EXPECT_EQ(v, 0);
    EXPECT_FALSE(std::signbit(v));
}

TEST(ItemReader, RunningOutOfItemsEndsEarly) {
    ItemReader in("5\r\n");
    double v = 0;
    std::string s;
    EXPECT_EQ(in.nextNumber(v), FileError::none);
    EXPECT_TRUE(in.atEnd());
    EXPECT_EQ(in.nextNumber(v), FileError::endedEarly);
    EXPECT_EQ(in.nextString(s), FileError::endedEarly);
    EXPECT_EQ(errorCode(FileError::endedEarly), 62);
    EXPECT_EQ(ItemReader("").nextString(s), FileError::endedEarly);
}

TEST(ItemReader, SkipLineSkipsOnlyTheRestOfTheCurrentLine) {
    ItemReader in("1,2,3\r\n4,5\n6,7\r\n8\n9");
    double v = 0;
    auto next = [&] {
        EXPECT_EQ(in.nextNumber(v), FileError::none);
        return v;
    };
    EXPECT_EQ(next(), 1);
    in.skipLine();  // drops 2 and 3
    EXPECT_EQ(next(), 4);
    EXPECT_EQ(next(), 5);
    in.skipLine();  // the line of 5 is finished: only its line end goes
    EXPECT_EQ(next(), 6);
    in.skipLine();
    EXPECT_EQ(next(), 8);
    in.skipLine();
    in.skipLine();
    EXPECT_TRUE(in.atEnd());
}

TEST(LineWriter, WritesShortestNumbersAndQuotedStrings) {
    struct Case {
        double value;
        const char* text;
    } cases[] = {
        {0, "0"},         {-0.0, "0"},   {12, "12"},          {-3, "-3"},
        {1.5, "1.5"},     {0.1, "0.1"},  {1e6, "1000000"},    {123456789012, "123456789012"},
        {1e20, "1e+20"},  {NAN, "0"},    {INFINITY, "0"},     {-2.25, "-2.25"},
    };
    for (const Case& c : cases) EXPECT_EQ(LineWriter().num(c.value).line(), std::string(c.text) + "\r\n");

    LineWriter w;
    EXPECT_EQ(w.str("a").num(1).str("").str("x\"y\r\nz").line(), "\"a\",1,\"\",\"x'y  z\"\r\n");
    EXPECT_EQ(w.num(2).line(), "2\r\n");  // a new line starts without a comma
}

TEST(LineWriter, NumbersReadBackAsWritten) {
    const double values[] = {0, 7, -7, 0.1, 2.5, 1e-7, 123456789, 9007199254740993.0, 1e20, -1e300};
    LineWriter w;
    for (double v : values) w.num(v);
    std::string line = w.line();
    ItemReader in(line);
    for (double v : values) {
        double got = 0;
        ASSERT_EQ(in.nextNumber(got), FileError::none) << line;
        EXPECT_EQ(got, v) << line;
    }
    EXPECT_TRUE(in.atEnd());
}
