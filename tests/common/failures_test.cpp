// Failing writes are reported, and bad files give defined results.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>

#include <sys/stat.h>

#include "common/logfiles.h"
#include "tests/support/tempdir.h"

using namespace logfiles;
using testing_support::TempDir;
using namespace std::string_literals;

namespace fs = std::filesystem;

namespace {

// Permissions do not stop root, so a directory in the file's place makes the writes fail.
void blockWithDirectories(const TempDir& d) {
    for (const char* n : {"40PH.PNT", "Presband.dat", "BandList.dat", "40PH.BND", "Operator.dat",
                          "Bonus.Dat", "read.me"})
        fs::create_directory(d.file(n));
}

bool isFailure(FileError e) { return e != FileError::none; }

}  // namespace

TEST(Failures, EveryWriterReportsAFailedWrite) {
    TempDir d;
    blockWithDirectories(d);
    const std::string listing = d.listing();
    const std::string& dir = d.path();
    EXPECT_TRUE(isFailure(writePointTally(dir, "40PH.PNT", newPointTally())));
    EXPECT_TRUE(isFailure(writePresentBand(dir, {})));
    EXPECT_TRUE(isFailure(writeBandList(dir, {"40PH.BND"})));
    EXPECT_TRUE(isFailure(writeContact(dir, "40PH.BND", 1, {"K1A", "", "", "", "", 2})));
    EXPECT_TRUE(isFailure(writeErased(dir, "40PH.BND", 1)));
    EXPECT_TRUE(isFailure(appendSignIn(dir, {"12:00:00", "K1A", "40PH.BND"})));
    EXPECT_TRUE(isFailure(writeFirstSignIn(dir, "12:00:00")));
    EXPECT_TRUE(isFailure(ensureBonusFile(dir)));
    EXPECT_TRUE(isFailure(replaceFile(dir, "read.me", "x")));
    EXPECT_TRUE(isFailure(appendFile(dir, "READ.ME", "x")));
    EXPECT_EQ(writePointTally(dir, "40ph.pnt", {}), FileError::accessDenied);
    EXPECT_EQ(listing, d.listing());  // no temporary file left behind

    // The readers report the same files as unreadable, and the loading rule too.
    EXPECT_EQ(readPointTally(dir, "40PH.PNT").error, FileError::accessDenied);
    EXPECT_EQ(readPresentBand(dir).error, FileError::accessDenied);
    EXPECT_EQ(loadCallList(dir, "40PH.BND").error, FileError::accessDenied);
    EXPECT_EQ(readContact(dir, "40PH.BND", 1).error, FileError::accessDenied);
    EXPECT_EQ(readBonusText(dir), "RAC");
}

TEST(Failures, AMissingDataDirectoryIsNotCreatedOrGuessed) {
    TempDir root;
    root.write("file", "x");
    for (std::string dir : {root.file("gone"), root.file("file")}) {
        SCOPED_TRACE(dir);
        EXPECT_EQ(writePointTally(dir, "40PH.PNT", {}), FileError::notFound);
        EXPECT_EQ(writeContact(dir, "40PH.BND", 1, {}), FileError::notFound);
        EXPECT_EQ(appendSignIn(dir, {}), FileError::notFound);
        EXPECT_EQ(loadCallList(dir, "40PH.BND").error, FileError::notFound);
        EXPECT_EQ(readBandList(dir).error, FileError::notFound);
    }
    EXPECT_EQ(root.listing(), "file\n");
}

TEST(Failures, AFifoInPlaceOfAFileDoesNotHang) {
    TempDir d;
    ASSERT_EQ(mkfifo(d.file("40PH.PNT").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo(d.file("40PH.BND").c_str(), 0600), 0);
    EXPECT_EQ(readPointTally(d.path(), "40PH.PNT").error, FileError::accessDenied);
    EXPECT_EQ(readFile(d.path(), "40PH.PNT").error, FileError::accessDenied);
    EXPECT_TRUE(isFailure(writeContact(d.path(), "40PH.BND", 1, {})));
    EXPECT_TRUE(isFailure(loadCallList(d.path(), "40PH.BND").error));
    // A whole-file rewrite puts a data file in its place.
    ASSERT_EQ(writePointTally(d.path(), "40PH.PNT", {}), FileError::none);
    EXPECT_TRUE(readPointTally(d.path(), "40PH.PNT").ok());
}

TEST(Failures, ReadFileStopsAtItsLimit) {
    TempDir d;
    d.write("read.me", std::string(100, 'x'));
    EXPECT_EQ(readFile(d.path(), "read.me", 100).value.size(), 100u);
    EXPECT_EQ(readFile(d.path(), "read.me", 99).error, FileError::overflow);
    EXPECT_EQ(readFile(d.path(), "read.me", 0).error, FileError::overflow);
    EXPECT_EQ(readFile(d.path(), "missing").error, FileError::notFound);
}

// Truncated, binary and random contents: every reader gives a result or a file error.
TEST(Failures, GarbageNeverCrashesAReader) {
    std::vector<std::string> inputs = {
        "", "\0\0\0\0"s, "\"", ",,,,,,,,,,,,,,,,,,,,,,,,,,,,", "\r", "\xff\xfe\x80\x81",
        "\"\"\"\"\"\"", "1,2,3,", std::string(5000, '9'), "-,+,.,e,E5,1e+,\x1a",
        "\"40PH.BND\",\"VE3XYZ\",5\r\n2,10,10\r\n0,0,0,0", "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0",
    };
    std::mt19937 random(20260701);
    for (int i = 0; i < 200; ++i) {
        std::string s(random() % 300, '\0');
        for (char& c : s) c = static_cast<char>(random() % 4 ? "0123456789,\"\r\n -.eE"[random() % 19]
                                                             : random() % 256);
        inputs.push_back(s);
    }
    const FileError readErrors[] = {FileError::none, FileError::badData, FileError::endedEarly};
    auto expected = [&](FileError e) {
        return std::find(std::begin(readErrors), std::end(readErrors), e) != std::end(readErrors);
    };
    for (const std::string& data : inputs) {
        SCOPED_TRACE(::testing::PrintToString(data));
        TempDir d;
        for (const char* n : {"1.PNT", "Presband.dat", "BandList.dat", "Operator.dat", "Bonus.Dat",
                              "1.BND"})
            d.write(n, data);
        EXPECT_TRUE(expected(readPointTally(d.path(), "1.PNT").error));
        EXPECT_TRUE(expected(readPointNumbers(d.path(), "1.PNT").error));
        EXPECT_TRUE(expected(readPresentBand(d.path()).error));
        EXPECT_TRUE(expected(readBandList(d.path()).error));
        EXPECT_TRUE(expected(readFirstSignIn(d.path()).error));
        EXPECT_TRUE(readSignIns(d.path()).ok());
        EXPECT_FALSE(readBonusText(d.path()).empty());

        Result<CallListLoad> load = loadCallList(d.path(), "1.BND");
        ASSERT_TRUE(load.ok());
        EXPECT_LE(load.value.count, static_cast<int>(data.size() / recordSize));
        EXPECT_EQ(load.value.calls.size(), static_cast<size_t>(load.value.count) + 1);
        EXPECT_EQ(readAllContacts(d.path(), "1.BND").value.size(), data.size() / recordSize);
    }
}
