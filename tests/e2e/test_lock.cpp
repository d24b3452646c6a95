// One logger per directory, through the real programs: a second start is refused and names the
// process that holds the directory, tallyup started beside a logger says so and goes on, and a
// logger killed with SIGKILL leaves no lock behind.
#include <signal.h>

#include "tests/e2e/pane.h"

namespace e2e {
namespace {

TEST(Lock, OneLoggerPerDirectoryAndNoneLeftByAKill) {
    Pane logger("tmux-256color");
    logger.run(KESTREL_PATH);
    ASSERT_TRUE(logger.waitShown("Press SPACE BAR"));
    ASSERT_TRUE(logger.passFirstStart("VE3ABC"));
    const pid_t pid = logger.programPid();
    ASSERT_GT(pid, 0);
    const std::string holder = "(process " + std::to_string(pid) + ")";

    // Wide enough for the refusal on one line.
    Pane beside("tmux-256color", 200, 25);
    {
        SCOPED_TRACE("a second kestrel");
        beside.runIn(logger.work(), KESTREL_PATH);
        std::string status;
        ASSERT_TRUE(beside.waitExit(status));
        EXPECT_EQ(status, "1");
        EXPECT_NE(beside.leftover().find(" is in use by another kestrel " + holder), std::string::npos) << beside.dump();
        // The first one logs on.
        logger.type("VE3XYZ");
        logger.keys("Enter Enter Enter Enter Enter");
        ASSERT_TRUE(logger.waitAt(12, 20, "VE3XYZ"));
    }
    {
        SCOPED_TRACE("tallyup beside the logger");
        beside.runIn(logger.work(), TALLYUP_PATH);
        ASSERT_TRUE(beside.waitShown("Contest Entered:"));
        EXPECT_TRUE(beside.waitAt(25, 1, "The logger " + holder + " is still running here: the log may still change."));
    }
    {
        SCOPED_TRACE("SIGKILL, then a start as any other");
        ASSERT_EQ(kill(pid, SIGKILL), 0);
        // Killed, it restores nothing: the shell's "exit=" lands inside the old screen.
        ASSERT_TRUE(logger.waitFor([&] { return kill(pid, 0) != 0; }, "the killed logger to be gone"));
        std::string status;
        // The file stays; the lock went with the process.
        EXPECT_TRUE(fs::exists(logger.file("kestrel.lock")));
        beside.runIn(logger.work(), TALLYUP_PATH);
        ASSERT_TRUE(beside.waitShown("Contest Entered:"));
        EXPECT_FALSE(beside.waitShown("still running", 300)) << "a logger that is gone is reported";
        logger.run(KESTREL_PATH);
        ASSERT_TRUE(logger.waitShown("> 40PH Contact Data Entry <"));
        EXPECT_TRUE(logger.waitAt(12, 20, "VE3XYZ"));
        // And the new one holds the directory as the first did.
        beside.runIn(logger.work(), KESTREL_PATH);
        ASSERT_TRUE(beside.waitExit(status));
        EXPECT_EQ(status, "1");
        EXPECT_NE(beside.leftover().find("(process " + std::to_string(logger.programPid()) + ")"), std::string::npos)
            << beside.dump();
    }
    logger.keys("M-q");
    ASSERT_TRUE(logger.waitShown("Quit and Exit to the shell Y/N"));
    logger.keys("y");
    std::string status;
    ASSERT_TRUE(logger.waitExit(status));
    EXPECT_EQ(status, "0");
}

// The lock lies on the directory: with kestrel.lock deleted under a running logger a second
// logger is still refused, and the contacts of the first are all there. The lock file is made
// with the user's umask, so that an operator of the station's group can read who holds it.
TEST(Lock, DeletingTheLockFileLeavesTheDirectoryLocked) {
    Pane logger("tmux-256color");
    logger.runArgs("sh", {"-c", "umask 002; exec \"$0\"", KESTREL_PATH});
    ASSERT_TRUE(logger.waitShown("Press SPACE BAR"));
    ASSERT_TRUE(logger.passFirstStart("VE3ABC"));
    EXPECT_EQ(fs::status(logger.file("kestrel.lock")).permissions(), fs::perms(0664));
    logger.type("VE3XYZ");
    logger.keys("Enter Enter Enter Enter Enter");
    ASSERT_TRUE(logger.waitAt(12, 20, "VE3XYZ"));

    ASSERT_TRUE(fs::remove(logger.file("kestrel.lock")));
    Pane beside("tmux-256color", 200, 25);
    beside.runIn(logger.work(), KESTREL_PATH);
    std::string status;
    ASSERT_TRUE(beside.waitExit(status));
    EXPECT_EQ(status, "1");
    EXPECT_NE(beside.leftover().find(" is in use by another kestrel (another process)"), std::string::npos) << beside.dump();

    logger.type("VE7ABC");
    logger.keys("Enter Enter Enter Enter Enter");
    ASSERT_TRUE(logger.waitAt(12, 20, "VE7ABC"));
    logger.keys("M-q");
    ASSERT_TRUE(logger.waitShown("Quit and Exit to the shell Y/N"));
    logger.keys("y");
    ASSERT_TRUE(logger.waitExit(status));
    EXPECT_EQ(status, "0");
    const std::string records = readFile(logger.file("40PH.BND"));
    ASSERT_EQ(records.size(), 2u * 41);
    EXPECT_EQ(records.substr(0, 6), "VE3XYZ");
    EXPECT_EQ(records.substr(41, 6), "VE7ABC");
}

}  // namespace
}  // namespace e2e
