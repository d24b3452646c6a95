// ERASEALL stopped after every one of its steps, as a kill would stop it: what is left is the
// whole old contest, or an erase that the next start finishes so that none of it is left; the
// files ERASEALL keeps are kept either way.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/erasure.h"
#include "tests/support/tempdir.h"

using testing_support::TempDir;

namespace {

const char* const dataFiles[] = {"Presband.dat", "BandList.dat", "Operator.dat", "ClubName.DAT", "EntryInfo.dat",
                                 "40PH.BND",     "40PH.PNT",     "40ph.bnd",     "20CW.BND",     "20CW.PNT",
                                 "40PH.QSD",     "mult.STN"};
const char* const keptFiles[] = {"Bonus.Dat", "read.me", "kestrel.lock", "kestrel.conf", "VE3ABC.log", "notes.txt"};

void contest(const TempDir& d) {
    for (const char* f : dataFiles) d.write(f, std::string("old ") + f);
    for (const char* f : keptFiles) d.write(f, std::string("kept ") + f);
}

std::string kept(const TempDir& d) {
    std::string out;
    for (const char* f : keptFiles) out += d.read(f) + "\n";
    return out;
}

}  // namespace

TEST(Erasure, StoppedAfterAnyStepLeavesTheWholeContestOrNoneOfIt) {
    // The holding directory, a move and a deletion for each data file.
    const int steps = 1 + 2 * static_cast<int>(std::size(dataFiles));
    for (int stopAt = 1; stopAt <= steps + 1; ++stopAt) {
        SCOPED_TRACE(stopAt);
        TempDir d;
        contest(d);
        const std::string keptBefore = kept(d);
        int step = 0;
        const std::vector<std::string> left = erasure::eraseAll(d.path(), [&] { return ++step < stopAt; });
        EXPECT_TRUE(left.empty());
        EXPECT_EQ(kept(d), keptBefore);
        if (stopAt > steps) {
            EXPECT_FALSE(erasure::interrupted(d.path()));
            EXPECT_TRUE(erasure::dataFiles(d.path()).empty());
            continue;
        }
        // Cut short: the start finds it and finishes it, whatever step it stopped after, and a
        // finish cut short in turn is finished by the start after that.
        ASSERT_TRUE(erasure::interrupted(d.path()));
        int again = 0;
        erasure::finish(d.path(), [&] { return ++again < 3; });
        EXPECT_TRUE(erasure::finish(d.path()).empty());
        EXPECT_FALSE(erasure::interrupted(d.path()));
        EXPECT_TRUE(erasure::dataFiles(d.path()).empty()) << d.listing();
        EXPECT_EQ(kept(d), keptBefore);
        EXPECT_EQ(d.listing().find(".kestrel"), std::string::npos) << d.listing();
    }
}

TEST(Erasure, TheDataFilesAreTheContestsAndNoMore) {
    TempDir d, elsewhere;
    contest(d);
    elsewhere.write("target", "kept");
    std::filesystem::create_symlink(elsewhere.file("target"), d.file("80CW.PNT"));
    std::filesystem::create_directory(d.file("10CW.BND"));
    std::vector<std::string> want(std::begin(dataFiles), std::end(dataFiles));
    want.push_back("80CW.PNT");  // a link in a data file's place goes, never what it points to
    std::sort(want.begin(), want.end());
    EXPECT_EQ(erasure::dataFiles(d.path()), want);
    // A directory under a data file's name is never deleted, and named as left.
    EXPECT_EQ(erasure::eraseAll(d.path()), std::vector<std::string>{"10CW.BND"});
    EXPECT_EQ(elsewhere.read("target"), "kept");
    EXPECT_TRUE(std::filesystem::is_directory(d.file("10CW.BND")));
    EXPECT_FALSE(erasure::finish(d.path()).size());
}
