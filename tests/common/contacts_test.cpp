// Contact files: the 41-byte record and the loading rule.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/logfiles.h"
#include "tests/support/tempdir.h"

using namespace logfiles;
using testing_support::TempDir;
using namespace std::string_literals;

namespace {

// An erased record as it stands in a file. The count is given because a literal of NULs would end
// at its first byte.
const std::string erased(41, '\0');

// A whole record for a file's contents, made by the encoder itself. Only the call differs from one
// to the next, so a test can tell the records apart by it.
std::string recordOf(const std::string& call) {
    RecordBytes b = encodeContact({call, "599-ONT", "599", "14:05", "", 10});
    return std::string(b.begin(), b.end());
}

}  // namespace

// The fields take 9, 11, 3, 8, 8 and 2 bytes, 41 together. The first record shows short texts
// filled with blanks, the second shows long ones cut.
TEST(ContactRecord, HasItsExactBytes) {
    TempDir d;
    ASSERT_EQ(writeContact(d.path(), "40CW.BND", 1, {"VE3ABC", "599-ONT", "599", "14:05", "", 10}),
              FileError::none);
    // Every text here is too long for its field: 11 characters for 9, 14 for 11, 4 for 3, 9 for 8
    // and 10 for 8.
    ASSERT_EQ(writeContact(d.path(), "40CW.BND", 2,
                           {"VE3ABCDEFGH", "599-#123456789", "5999", "14:06:59x", "7012345678", -2}),
              FileError::none);
    // The points are two bytes, low byte first, in two's complement: 10 is 0a 00 and -2 is fe ff.
    // The s suffix keeps the NUL from ending the expected text.
    EXPECT_EQ(d.read("40CW.BND"),
              "VE3ABC   " "599-ONT    " "599" "14:05   " "        " "\x0a\x00"
              "VE3ABCDEF" "599-#123456" "599" "14:06:59" "70123456" "\xfe\xff"s);

    Result<ContactRecord> r = readContact(d.path(), "40CW.BND", 2);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.value.call, "VE3ABCDEF");  // cut to nine
    EXPECT_EQ(r.value.report, "599-#123456");
    EXPECT_EQ(r.value.sent, "599");
    EXPECT_EQ(r.value.time, "14:06:59");
    EXPECT_EQ(r.value.frequency, "70123456");
    EXPECT_EQ(r.value.points, -2);
    r = readContact(d.path(), "40CW.BND", 1);
    EXPECT_EQ(r.value.call, "VE3ABC");  // trailing blanks removed
    EXPECT_EQ(r.value.report, "599-ONT    ");  // the other fields as stored
    EXPECT_EQ(r.value.frequency, "        ");
}

// Arbitrary bytes must survive the way through ContactRecord, so that reading a record and writing
// it back changes nothing in the file.
TEST(ContactRecord, DecodeThenEncodeGivesTheSameBytes) {
    RecordBytes b;
    // The step of 37 is odd, so the 41 bytes all differ and a swapped or shifted field would show.
    for (int i = 0; i < recordSize; ++i) b[i] = static_cast<uint8_t>(i * 37 + 250);
    b[5] = ' ';  // a blank inside the call field is kept
    EXPECT_EQ(encodeContact(decodeContact(b)), b);
    RecordBytes points{};
    // Bytes 39 and 40 are the points, low byte first: 0x8000 is the lowest 16-bit value, so the
    // sign has to come through.
    points[39] = 0x00;
    points[40] = 0x80;
    EXPECT_EQ(decodeContact(points).points, -32768);
}

// The count is the number of the last record that is not erased. An erased record before it keeps
// its place with an empty call, so that numbers in the list still match positions in the file.
TEST(ContactFile, LoadingRuleCountsUpToTheLastOrdinaryRecord) {
    struct Case {
        const char* what;
        std::string bytes;
        int count;
        std::vector<std::string> calls;  // calls[0] unused
    } cases[] = {
        {"empty", "", 0, {""}},
        {"part-record ignored", recordOf("W1AW") + "VE3XYZ   59", 1, {"", "W1AW"}},
        {"two erased at the end", recordOf("K1A") + recordOf("K2B") + erased + erased, 2,
         {"", "K1A", "K2B"}},
        {"erased inside", recordOf("K1A") + erased + recordOf("K3C"), 3, {"", "K1A", "", "K3C"}},
        {"only erased", erased + erased, 0, {""}},
        {"blank call is a contact", recordOf("") + erased, 1, {"", ""}},
        {"NULs after a call are no erasure", recordOf("AB\0\0\0\0\0\0\0"s), 1,
         {"", "AB\0\0\0\0\0\0\0"s}},
    };
    for (const Case& c : cases) {
        TempDir d;
        d.write("20PH.BND", c.bytes);
        Result<CallListLoad> r = loadCallList(d.path(), "20PH.BND");
        ASSERT_TRUE(r.ok()) << c.what;
        EXPECT_EQ(r.value.count, c.count) << c.what;
        EXPECT_EQ(r.value.calls, c.calls) << c.what;
        EXPECT_EQ(d.read("20PH.BND"), c.bytes) << c.what;  // loading changes nothing

        // This reader takes every whole record, erased or not: the case with two erased at the end
        // gives 4 here but a count of 2 above. The part-record case has 52 bytes, which is 1
        // record.
        Result<std::vector<ContactRecord>> all = readAllContacts(d.path(), "20PH.BND");
        ASSERT_TRUE(all.ok()) << c.what;
        EXPECT_EQ(all.value.size(), c.bytes.size() / 41) << c.what;
    }
}

// Since the erased tail is not counted, count + 1 is the number of the first erased record, here
// 3, and its place is used again.
TEST(ContactFile, NextContactOverwritesTheFirstErasedRecord) {
    TempDir d;
    d.write("20PH.BND", recordOf("K1A") + recordOf("K2B") + erased + erased);
    Result<CallListLoad> r = loadCallList(d.path(), "20PH.BND");
    ASSERT_EQ(r.value.count, 2);
    ASSERT_EQ(writeContact(d.path(), "20PH.BND", r.value.count + 1,
                           {"VE7NEW", "59-BC", "59", "10:00", "", 10}),
              FileError::none);
    // Still 4 records: the write replaced one in place and neither lengthened nor cut the file.
    EXPECT_EQ(d.size("20PH.BND"), 4u * 41);
    r = loadCallList(d.path(), "20PH.BND");
    EXPECT_EQ(r.value.count, 3);
    EXPECT_EQ(r.value.calls.back(), "VE7NEW");
}

TEST(ContactFile, ErasingWritesNulBytesAndReadingPastTheEndGivesThem) {
    TempDir d;
    d.write("6CW.BND", recordOf("K1A") + recordOf("K2B"));
    ASSERT_EQ(writeErased(d.path(), "6CW.BND", 2), FileError::none);
    EXPECT_EQ(d.read("6CW.BND"), recordOf("K1A") + erased);
    EXPECT_EQ(loadCallList(d.path(), "6CW.BND").value.count, 1);

    // Record 2 is the erased one, 3 lies just past the end and 1000 far past it. All three read
    // without an error and look alike to the caller.
    for (int n : {2, 3, 1000}) {
        Result<ContactRecord> r = readContact(d.path(), "6CW.BND", n);
        ASSERT_TRUE(r.ok()) << n;
        EXPECT_TRUE(isErased(r.value)) << n;
        EXPECT_EQ(r.value.report, std::string(11, '\0')) << n;
        EXPECT_EQ(r.value.points, 0) << n;
    }
    EXPECT_FALSE(isErased(readContact(d.path(), "6CW.BND", 1).value));
}

// Opening for reading creates the file too, so a band without contacts needs no case of its own.
// The list still has its unused entry 0.
TEST(ContactFile, AMissingFileIsCreatedEmptyWhenOpened) {
    TempDir d;
    Result<CallListLoad> r = loadCallList(d.path(), "40PH.BND");
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.value.count, 0);
    EXPECT_EQ(r.value.calls.size(), 1u);
    EXPECT_TRUE(d.has("40PH.BND"));
    EXPECT_EQ(d.size("40PH.BND"), 0u);

    // The other two readers create their files as well, which the listing then shows.
    EXPECT_TRUE(readAllContacts(d.path(), "2CW.BND").value.empty());
    EXPECT_TRUE(readContact(d.path(), "2PH.BND", 1).ok());
    EXPECT_EQ(d.listing(), "2CW.BND\n2PH.BND\n40PH.BND\n");
}

// Numbers below 1 are bad data, numbers above maxRecords an overflow. The empty listing at the end
// shows that the number is checked before the file would be created.
TEST(ContactFile, RecordNumbersOutOfRangeAreRefused) {
    TempDir d;
    ContactRecord c{"K1A", "", "", "", "", 2};
    EXPECT_EQ(writeContact(d.path(), "a.BND", 0, c), FileError::badData);
    EXPECT_EQ(writeContact(d.path(), "a.BND", -5, c), FileError::badData);
    EXPECT_EQ(writeContact(d.path(), "a.BND", maxRecords + 1, c), FileError::overflow);
    EXPECT_EQ(writeErased(d.path(), "a.BND", 0), FileError::badData);
    EXPECT_EQ(readContact(d.path(), "a.BND", 0).error, FileError::badData);
    EXPECT_EQ(readContact(d.path(), "a.BND", maxRecords + 1).error, FileError::overflow);
    EXPECT_EQ(d.listing(), "");
}

TEST(ContactFile, AnAbsurdlyLongFileIsRefused) {
    TempDir d;
    d.write("big.BND", "");
    // Lengthening fills the file with NUL bytes. The product is taken in uintmax_t so that it
    // cannot overflow an int.
    std::filesystem::resize_file(d.file("big.BND"), uintmax_t(maxRecords + 1) * recordSize);
    EXPECT_EQ(loadCallList(d.path(), "big.BND").error, FileError::overflow);
    EXPECT_EQ(readAllContacts(d.path(), "big.BND").error, FileError::overflow);
    // Exactly the limit still loads.
    std::filesystem::resize_file(d.file("big.BND"), uintmax_t(maxRecords) * recordSize);
    // The count is 0 because every record consists of NULs and so is erased; what matters is that
    // no error comes back.
    EXPECT_EQ(loadCallList(d.path(), "big.BND").value.count, 0);
}
