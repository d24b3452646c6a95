// One logger per directory: the lock a start takes, the start it refuses, and the look tallyup
// takes without taking anything. Each take opens the file anew, so two takes in this one
// process meet as two processes would.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "common/dirlock.h"
#include "tests/support/tempdir.h"

using testing_support::TempDir;

namespace {

const std::string self = "process " + std::to_string(::getpid());

}  // namespace

TEST(DirLock, ASecondTakeIsRefusedNamingTheHolderUntilTheFirstGoes) {
    TempDir d;
    EXPECT_EQ(dirlock::holder(d.path()), "");
    EXPECT_EQ(d.listing(), "") << "a look creates no file";
    {
        dirlock::Taken first = dirlock::take(d.path());
        ASSERT_TRUE(first.lock.held()) << first.problem;
        EXPECT_EQ(d.read("kestrel.lock"), std::to_string(::getpid()) + "\n");

        dirlock::Taken second = dirlock::take(d.path());
        EXPECT_FALSE(second.lock.held());
        EXPECT_EQ(second.holder, self);
        EXPECT_EQ(second.problem, "");
        EXPECT_EQ(dirlock::holder(d.path()), self);
        // The look took nothing: the holder still holds, a start is still refused.
        EXPECT_FALSE(dirlock::take(d.path()).lock.held());

        dirlock::Lock moved = std::move(first.lock);
        EXPECT_TRUE(moved.held());
        EXPECT_EQ(dirlock::holder(d.path()), self);
    }
    // The lock went with its holder; the file it leaves behind holds none.
    EXPECT_TRUE(d.has("kestrel.lock"));
    EXPECT_EQ(dirlock::holder(d.path()), "");
    EXPECT_TRUE(dirlock::take(d.path()).lock.held());
}

TEST(DirLock, ALinkInTheLockFilesPlaceIsNeverFollowed) {
    TempDir d, elsewhere;
    elsewhere.write("target", "kept");
    std::filesystem::create_symlink(elsewhere.file("target"), d.file("kestrel.lock"));
    dirlock::Taken t = dirlock::take(d.path());
    EXPECT_FALSE(t.lock.held());
    EXPECT_NE(t.problem.find("kestrel.lock is a symbolic link"), std::string::npos) << t.problem;
    EXPECT_EQ(elsewhere.read("target"), "kept");
    EXPECT_EQ(dirlock::holder(d.path()), "");
}
