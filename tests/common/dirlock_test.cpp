// One logger per directory: the lock a start takes, the start it refuses, and the look tallyup
// takes without taking anything. Each take opens the file anew, so two takes in this one
// process meet as two processes would.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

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

// The lock lies on the directory: deleting kestrel.lock, or putting another file in its place,
// leaves the holder holding, and a start beside it is still refused.
TEST(DirLock, DeletingTheLockFileLeavesTheLockInForce) {
    TempDir d;
    dirlock::Taken first = dirlock::take(d.path());
    ASSERT_TRUE(first.lock.held()) << first.problem;
    ASSERT_EQ(std::remove(d.file("kestrel.lock").c_str()), 0);
    dirlock::Taken second = dirlock::take(d.path());
    EXPECT_FALSE(second.lock.held());
    EXPECT_EQ(second.holder, "another process") << "the name went with the file; the lock did not";
    EXPECT_NE(dirlock::holder(d.path()), "");
    d.write("kestrel.lock", "");
    EXPECT_FALSE(dirlock::take(d.path()).lock.held());
    EXPECT_FALSE(dirlock::holdForRewrite(d.path()).held()) << "no rewrite beside a running logger";
    first.lock = dirlock::Lock();
    EXPECT_TRUE(dirlock::holdForRewrite(d.path()).held());
    EXPECT_TRUE(dirlock::take(d.path()).lock.held());
}

// kestrel.lock is made as every data file is, with the user's umask, so that a second account
// of the station's group can start the logger there later and read who holds it meanwhile;
// a hard link in its place is replaced, never written through.
TEST(DirLock, TheLockFileFollowsTheUmaskAndNoLink) {
    TempDir d, elsewhere;
    const mode_t old = ::umask(002);
    {
        dirlock::Taken t = dirlock::take(d.path());
        ASSERT_TRUE(t.lock.held()) << t.problem;
        EXPECT_EQ(std::filesystem::status(d.file("kestrel.lock")).permissions(),
                  std::filesystem::perms(0664));
    }
    ::umask(old);
    std::remove(d.file("kestrel.lock").c_str());
    elsewhere.write("notes.txt", "my notes\n");
    ASSERT_EQ(::link(elsewhere.file("notes.txt").c_str(), d.file("kestrel.lock").c_str()), 0);
    dirlock::Taken t = dirlock::take(d.path());
    ASSERT_TRUE(t.lock.held()) << t.problem;
    EXPECT_EQ(elsewhere.read("notes.txt"), "my notes\n");
    EXPECT_EQ(d.read("kestrel.lock"), std::to_string(::getpid()) + "\n");
}
