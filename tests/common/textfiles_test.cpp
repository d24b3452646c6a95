// The text data files: point files, BandList, "Presband.dat", "Operator.dat", "Bonus.Dat".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/logfiles.h"
#include "tests/support/tempdir.h"

using namespace logfiles;
using testing_support::TempDir;

namespace {

// The single line of a new point file, CR LF included: twenty numbers (points, thirteen provinces,
// multipliers, contacts, racStations, canadianNoRac and two more), then three quoted strings.
// Tests below use it both as the expected bytes and as a valid line to spoil.
const char* const newPointLine =
    "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,\"1\",\"2\",\"3\"\r\n";

}  // namespace

TEST(PointFile, ANewPointFileHasItsExactBytesAndReadsAsZeros) {
    TempDir d;
    ASSERT_EQ(writePointTally(d.path(), "40PH.PNT", newPointTally()), FileError::none);
    EXPECT_EQ(d.read("40PH.PNT"), newPointLine);
    EXPECT_EQ(d.listing(), "40PH.PNT\n");  // no temporary file left behind

    Result<PointTally> t = readPointTally(d.path(), "40PH.PNT");
    ASSERT_TRUE(t.ok());
    EXPECT_EQ(t.value.points, 0);
    for (double p : t.value.province) EXPECT_EQ(p, 0);
    EXPECT_EQ(t.value.reserved20, 0);
    EXPECT_EQ(t.value.frequency, "1");
    EXPECT_EQ(t.value.reserved23, "3");
}

// Pins the order of the items on the line. The fields left unset come out as the two zeros before
// the strings, and a frequency is kept as quoted text, not as a number.
TEST(PointFile, ValuesKeepTheirPlaces) {
    TempDir d;
    PointTally t;
    t.points = 136;
    // Each province gets its own number, 1 to 13, so a shifted or swapped place shows in the
    // bytes. NF is the first place and NU the last, which the checks at the end confirm by name.
    for (int i = 0; i < provinceCount; ++i) t.province[i] = i + 1;
    t.multipliers = 13;
    t.contacts = 15;
    t.racStations = 1;
    t.canadianNoRac = 11;
    t.frequency = "14025.5";
    t.reserved22 = t.reserved23 = "";
    ASSERT_EQ(writePointTally(d.path(), "20PH.PNT", t), FileError::none);
    EXPECT_EQ(d.read("20PH.PNT"),
              "136,1,2,3,4,5,6,7,8,9,10,11,12,13,13,15,1,11,0,0,\"14025.5\",\"\",\"\"\r\n");
    Result<PointTally> back = readPointTally(d.path(), "20PH.PNT");
    ASSERT_TRUE(back.ok());
    // Comparing the encoded lines covers every item written to the file without naming each field.
    EXPECT_EQ(encodePointTally(back.value), encodePointTally(t));
    EXPECT_EQ(back.value.province[NU], 13);
    EXPECT_EQ(back.value.province[NF], 1);
}

// Runs both readers over the same bytes. readPointTally needs all 23 items, readPointNumbers only
// the 20 numbers, so a file that stops after the numbers is endedEarly for the first and good for
// the second. 3e9 is refused as badData although ItemReader itself reads numbers as large as 1e20,
// and leading blanks, harmless in a short file, give overflow at 70000.
TEST(PointFile, ReadersFollowTheInputRules) {
    struct Case {
        const char* what;
        std::string data;
        FileError full;     // readPointTally
        FileError numbers;  // readPointNumbers
        // Compared only where readPointNumbers succeeds; the 0 in the failing rows is a filler.
        double points;
    } cases[] = {
        {"LF only", "5,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,\"\",\"\",\"\"\n", FileError::none,
         FileError::none, 5},
        {"continued on the next line", "7,0,0,0,0,0,0,0,0,0\r\n0,0,0,0,0,0,0,0,0,0\r\n\"f\"\r\n\"\",\"\"",
         FileError::none, FileError::none, 7},
        {"numbers only", "3,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0\r\n", FileError::endedEarly,
         FileError::none, 3},
        {"cut short", "3,0,0,0,0", FileError::endedEarly, FileError::endedEarly, 0},
        {"empty", "", FileError::endedEarly, FileError::endedEarly, 0},
        {"text for a number", "3,x,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,\"\",\"\",\"\"",
         FileError::badData, FileError::badData, 0},
        {"too large", "3e9,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,\"\",\"\",\"\"",
         FileError::badData, FileError::badData, 0},
        {"overflowing", "1e400,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0", FileError::badData,
         FileError::badData, 0},
        {"oversized", std::string(70000, ' ') + newPointLine, FileError::overflow,
         FileError::overflow, 0},
    };
    for (const Case& c : cases) {
        TempDir d;
        d.write("x.PNT", c.data);
        Result<PointTally> full = readPointTally(d.path(), "x.PNT");
        Result<PointTally> numbers = readPointNumbers(d.path(), "x.PNT");
        EXPECT_EQ(full.error, c.full) << c.what;
        EXPECT_EQ(numbers.error, c.numbers) << c.what;
        if (numbers.ok()) {
            EXPECT_EQ(numbers.value.points, c.points) << c.what;
            // "2" is what a new tally holds. The files that get here have an empty string in that
            // place or no strings, so a "2" shows that the reader stopped after the numbers.
            EXPECT_EQ(numbers.value.reserved22, "2") << c.what;  // not read
        }
    }
    TempDir d;
    EXPECT_EQ(readPointTally(d.path(), "none.PNT").error, FileError::notFound);
    EXPECT_EQ(errorCode(FileError::notFound), 53);
}

// The list is one quoted name to a line, kept in the order given.
TEST(BandListFile, RoundTripsWithExactBytes) {
    TempDir d;
    std::vector<std::string> names;
    for (std::string_view base : standardBases) names.push_back(std::string(base) + ".BND");
    ASSERT_EQ(writeBandList(d.path(), names), FileError::none);
    std::string expected;
    for (const std::string& n : names) expected += "\"" + n + "\"\r\n";
    EXPECT_EQ(d.read("BandList.dat"), expected);
    EXPECT_EQ(readBandList(d.path()).value, names);

    // Bare LF line ends and a blank line between names are accepted, and the blank line adds no
    // empty name.
    d.write("BandList.dat", "\"40PH.BND\"\n\n\"40CW.BND\"\n");
    EXPECT_EQ(readBandList(d.path()).value, (std::vector<std::string>{"40PH.BND", "40CW.BND"}));
    // An empty list file is a good list of no names, unlike an empty point file, which is
    // endedEarly.
    d.write("BandList.dat", "");
    Result<std::vector<std::string>> empty = readBandList(d.path());
    EXPECT_TRUE(empty.ok());
    EXPECT_TRUE(empty.value.empty());
}

// Pins the four lines of the file. The third starts with comPort and then radioModel, so 1 and 2
// here appear as "1,2", the reverse of the order they are set in.
TEST(PresentBandFile, RoundTripsWithExactBytes) {
    TempDir d;
    PresentBandState s;
    s.currentFile = "40PH.BND";
    s.operatorCall = "VE3XYZ";
    s.dxSerial = 5;
    s.radioModel = 2;
    s.comPort = 1;
    // The last of the five strings is set, so the expected bytes show that the four empty ones
    // before it are still written and hold their places.
    s.reserved4[4] = "r";
    ASSERT_EQ(writePresentBand(d.path(), s), FileError::none);
    EXPECT_EQ(d.read("Presband.dat"),
              "\"40PH.BND\",\"VE3XYZ\",5\r\n"
              "2,10,10\r\n"
              "1,2,0,0,0\r\n"
              "\"\",\"\",\"\",\"\",\"r\"\r\n");
    Result<PresentBandState> r = readPresentBand(d.path());
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(encodePresentBand(r.value), encodePresentBand(s));
    EXPECT_EQ(r.value.operatorCall, "VE3XYZ");
    EXPECT_EQ(r.value.racBonus, 10);
}

// The second case lacks the line of five strings: even reserved items must be present, or the read
// is endedEarly. The third has a bare x where the serial number belongs.
TEST(PresentBandFile, BadContentIsReportedNotGuessed) {
    struct Case {
        std::string data;
        FileError error;
    } cases[] = {
        {"\"20CW.BND\",\"\",0\n4,12,8\n0,0,0,0,0\n\"\",\"\",\"\",\"\",\"\"\n", FileError::none},
        {"\"20CW.BND\",\"\",0\r\n2,10,10\r\n0,0,0,0,0\r\n", FileError::endedEarly},
        {"\"20CW.BND\",\"\",x\r\n2,10,10\r\n0,0,0,0,0\r\n\"\",\"\",\"\",\"\",\"\"\r\n",
         FileError::badData},
        {"", FileError::endedEarly},
    };
    for (const Case& c : cases) {
        TempDir d;
        d.write("Presband.dat", c.data);
        Result<PresentBandState> r = readPresentBand(d.path());
        EXPECT_EQ(r.error, c.error) << c.data;
        if (r.ok()) {
            // Only the first case reaches this. Its second line is 4,12,8, and 12 differs from the
            // default of 10, so the value must have come from the file.
            EXPECT_EQ(r.value.canadianPoints, 12);
        }
    }
}

// Follows one file through its life: the first line is written, a sign-in is appended, the tail is
// torn, the file is started again and at last emptied.
TEST(OperatorFile, FirstLineAndAppendedSignIns) {
    TempDir d;
    ASSERT_EQ(writeFirstSignIn(d.path(), "12:00:00"), FileError::none);
    EXPECT_EQ(d.read("Operator.dat"), "\"12:00:00\",\"OPERATOR\",\"FIRST-OP\"\r\n");
    ASSERT_EQ(appendSignIn(d.path(), {"13:14:15", "VE3XYZ", "20CW.BND"}), FileError::none);
    EXPECT_EQ(d.read("Operator.dat"),
              "\"12:00:00\",\"OPERATOR\",\"FIRST-OP\"\r\n\"13:14:15\",\"VE3XYZ\",\"20CW.BND\"\r\n");

    Result<SignIn> first = readFirstSignIn(d.path());
    ASSERT_TRUE(first.ok());
    EXPECT_EQ(first.value.operatorCall, "OPERATOR");
    Result<std::vector<SignIn>> all = readSignIns(d.path());
    ASSERT_TRUE(all.ok());
    // Must stop the test on a mismatch, since the second element is used below.
    ASSERT_EQ(all.value.size(), 2u);
    EXPECT_EQ(all.value[1].time, "13:14:15");
    EXPECT_EQ(all.value[1].contactFile, "20CW.BND");

    // A last line cut short by a crash is passed over; the lines before it count.
    d.write("Operator.dat", d.read("Operator.dat") + "\"14:00:00\",\"VE3");
    // The torn line has two items of the three a sign-in needs, so the count stays 2 and the call
    // still succeeds with the earlier lines.
    EXPECT_EQ(readSignIns(d.path()).value.size(), 2u);
    // Rewriting the first line replaces the file.
    ASSERT_EQ(writeFirstSignIn(d.path(), "00:00:01"), FileError::none);
    EXPECT_EQ(readSignIns(d.path()).value.size(), 1u);

    d.write("Operator.dat", "");
    // With no lines, asking for the first sign-in is an error, while asking for all of them gives
    // an empty list.
    EXPECT_EQ(readFirstSignIn(d.path()).error, FileError::endedEarly);
    EXPECT_TRUE(readSignIns(d.path()).value.empty());
}

// The text is the first item of the file, trimmed of blanks and quotes. Whenever that is empty,
// RAC stands in: ",XRAC" has an empty first item, so the XRAC after it is not used. A missing file
// gives the same answer, not an error.
TEST(BonusFile, FirstItemOrRac) {
    struct Case {
        const char* data;  // nullptr: no file
        const char* text;
    } cases[] = {
        {nullptr, "RAC"}, {"", "RAC"},          {"XRAC\r\n", "XRAC"}, {"XRAC", "XRAC"},
        {"XRAC,YRAC\r\n", "XRAC"}, {"\"VE3RAC\"", "VE3RAC"}, {",XRAC", "RAC"},
        {"  \r\n", "RAC"}, {"\"\"", "RAC"},     {"  AB  \nCD", "AB"},
    };
    for (const Case& c : cases) {
        TempDir d;
        if (c.data) d.write("Bonus.Dat", c.data);
        EXPECT_EQ(readBonusText(d.path()), c.text) << (c.data ? c.data : "(missing)");
    }
}

// The file is created with no content, which readBonusText takes as RAC.
TEST(BonusFile, EnsureCreatesAnEmptyFileAndKeepsAnExistingOne) {
    TempDir d;
    ASSERT_EQ(ensureBonusFile(d.path()), FileError::none);
    EXPECT_TRUE(d.has("Bonus.Dat"));
    EXPECT_EQ(d.size("Bonus.Dat"), 0u);

    TempDir e;
    // The name differs from Bonus.Dat only in its case. On a case-sensitive file system these are
    // two names, so the listing checks that the existing file was matched and no second one was
    // made beside it.
    e.write("BONUS.DAT", "XRAC\r\n");
    ASSERT_EQ(ensureBonusFile(e.path()), FileError::none);
    EXPECT_EQ(e.listing(), "BONUS.DAT\n");
    EXPECT_EQ(e.read("BONUS.DAT"), "XRAC\r\n");
    EXPECT_EQ(readBonusText(e.path()), "XRAC");
}
