// Failing writes are reported, and bad files give defined results.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <random>
#include <string>

#include <sys/stat.h>

#include "common/logfiles.h"
#include "common/textfile.h"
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

// A symbolic link in a data file's place, to a file outside the directory or to nowhere: every
// reader and writer refuses it and names the file, and the file it points to stays as it was.
TEST(Failures, ASymbolicLinkInAFilesPlaceIsNeverFollowed) {
    TempDir outside, d;
    const std::string target = outside.file("elsewhere");
    const std::string original = "\"40PH.BND\",\"VE3OP\",1\r\n2,10,10\r\n0,0,0,0,0\r\n\"\",\"\",\"\",\"\",\"\"\r\n";
    outside.write("elsewhere", original);
    const std::string& dir = d.path();
    struct Case {
        const char* link;  // the name of the link in the directory
        std::function<FileError()> access;
    };
    const Case cases[] = {
        {"Presband.dat", [&] { return readPresentBand(dir).error; }},
        {"PRESBAND.DAT", [&] { return readPresentBand(dir).error; }},  // found in another letter case
        {"Presband.dat", [&] { return writePresentBand(dir, {}); }},
        {"20CW.BND", [&] { return loadCallList(dir, "20CW.BND").error; }},
        {"20CW.BND", [&] { return readContact(dir, "20CW.BND", 1).error; }},
        {"20CW.BND", [&] { return readAllContacts(dir, "20CW.BND").error; }},
        {"20CW.BND", [&] { return writeContact(dir, "20CW.BND", 1, {"VE3ABC", "599-ONT", "599", "12:00", "", 10}); }},
        {"20CW.BND", [&] { return writeErased(dir, "20CW.BND", 1); }},
        {"20CW.PNT", [&] { return readPointTally(dir, "20CW.PNT").error; }},
        {"20CW.PNT", [&] { return writePointTally(dir, "20CW.PNT", newPointTally()); }},
        {"Operator.dat", [&] { return readFirstSignIn(dir).error; }},
        {"Operator.dat", [&] { return appendSignIn(dir, {"12:00:00", "VE3OP", "20CW.BND"}); }},
        {"Operator.dat", [&] { return writeFirstSignIn(dir, "12:00:00"); }},
        {"BandList.dat", [&] { return readBandList(dir).error; }},
        {"BandList.dat", [&] { return writeBandList(dir, {"20CW.BND"}); }},
        {"Bonus.Dat", [&] { return ensureBonusFile(dir); }},
        {"VE3ABC.cbr", [&] { return replaceFile(dir, "VE3ABC.cbr", "START-OF-LOG: 3.0\r\n"); }},
        {"read.me", [&] { return readFile(dir, "read.me").error; }},
    };
    for (const Case& c : cases) {
        for (const std::string& to : {target, outside.file("nothing-here")}) {
            SCOPED_TRACE(std::string(c.link) + " -> " + to);
            fs::create_symlink(to, d.file(c.link));
            EXPECT_EQ(c.access(), FileError::accessDenied);
            EXPECT_TRUE(fs::is_symlink(d.file(c.link))) << "the link itself is kept";
            EXPECT_EQ(outside.read("elsewhere"), original);
            EXPECT_FALSE(fs::exists(outside.file("nothing-here"))) << "a dangling link created its target";
            EXPECT_EQ(d.listing(), std::string(c.link) + "\n") << "a temporary file left behind";
            EXPECT_EQ(describe(dir, c.link, FileError::accessDenied),
                      std::string(c.link) + " is a symbolic link, which is not followed (error 75)");
            fs::remove(d.file(c.link));
        }
    }
    // The readers put the same words in their results.
    fs::create_symlink(target, d.file("Presband.dat"));
    EXPECT_EQ(readPresentBand(dir).problem, "Presband.dat is a symbolic link, which is not followed (error 75)");
}

// The point values of Presband.dat's line 2 are stored in each contact's 16-bit points field:
// values that do not fit it are refused when the file is read, saying which, and never written.
TEST(Failures, PresbandPointValuesMustFitTheRecord) {
    struct Case {
        const char* line2;
        const char* refused;  // what the problem names; null when the file is read
    };
    const Case cases[] = {
        {"2,10,10", nullptr},
        {"-32768,32757,10", nullptr},
        {"0,0,32767", nullptr},
        {"2,40000,10", "the points for a Canadian contact on line 2, 40000,"},
        {"2,2147483647,10", "the points for a Canadian contact on line 2, 2147483647,"},
        {"2147483647,2147483647,2147483647", "the points for a DX contact on line 2, 2147483647,"},
        {"-32769,10,10", "the points for a DX contact on line 2, -32769,"},
        {"2.5,10,10", "the points for a DX contact on line 2, 2.5,"},
        {"2,10,1e9", "the RAC bonus on line 2, 1000000000,"},
        {"2,30000,10000", "a RAC station's points on line 2, 30000 + 10000,"},
        {"2,-30000,-10000", "a RAC station's points on line 2, -30000 + -10000,"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line2);
        TempDir d;
        const std::string bytes = "\"40PH.BND\",\"VE3OP\",1\r\n" + std::string(c.line2) + "\r\n0,0,0,0,0\r\n\"\",\"\",\"\",\"\",\"\"\r\n";
        d.write("Presband.dat", bytes);
        Result<PresentBandState> r = readPresentBand(d.path());
        if (!c.refused) {
            ASSERT_TRUE(r.ok()) << r.problem;
            EXPECT_EQ(r.problem, "");
            EXPECT_EQ(writePresentBand(d.path(), r.value), FileError::none);
            EXPECT_EQ(d.read("Presband.dat"), bytes);
            continue;
        }
        EXPECT_EQ(r.error, FileError::badData);
        EXPECT_EQ(r.problem.rfind("Presband.dat: " + std::string(c.refused), 0), 0u) << r.problem;
        EXPECT_TRUE(r.problem.ends_with("do not fit a contact record (a whole number from -32768 to 32767) (error 13)"))
            << r.problem;
        // The same values in memory are not written either.
        PresentBandState s;
        s.currentFile = "40PH.BND";
        textfile::ItemReader in(c.line2);
        for (double* v : {&s.dxPoints, &s.canadianPoints, &s.racBonus}) ASSERT_EQ(in.nextNumber(*v), FileError::none);
        EXPECT_EQ(writePresentBand(d.path(), s), FileError::badData);
        EXPECT_EQ(d.read("Presband.dat"), bytes);
    }
}

// A point file holds no number that its readers would refuse: such a tally is not written.
TEST(Failures, APointTallyBeyondWhatTheReadersTakeIsNotWritten) {
    TempDir d;
    PointTally t = newPointTally();
    t.points = maxFileNumber;
    ASSERT_EQ(writePointTally(d.path(), "40PH.PNT", t), FileError::none);
    const std::string written = d.read("40PH.PNT");
    EXPECT_TRUE(readPointTally(d.path(), "40PH.PNT").ok());
    const std::function<double&(PointTally&)> fields[] = {
        [](PointTally& p) -> double& { return p.points; },
        [](PointTally& p) -> double& { return p.province[NU]; },
        [](PointTally& p) -> double& { return p.contacts; },
        [](PointTally& p) -> double& { return p.reserved20; },
    };
    for (const auto& field : fields) {
        for (double v : {maxFileNumber + 1, -maxFileNumber - 1}) {
            PointTally bad = newPointTally();
            field(bad) = v;
            EXPECT_EQ(writePointTally(d.path(), "40PH.PNT", bad), FileError::badData);
        }
        EXPECT_EQ(d.read("40PH.PNT"), written);
    }
}
