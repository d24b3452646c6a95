// The real logger killed by SIGKILL between two of its writes, the kill injected by strace.
// ERASEALL: the moves into the holding directory (renameat) and the deletions after them
// (unlinkat) are the erase's alone, so the n-th of either is the n-th step; what the next
// start finds is the whole old contest, or an erase it finishes: none of the old contest comes
// back. A save: killed between the record and the point file's rename, the log holds a contact
// its point file does not count, and tallyup run at once claims what the records give.
#include <signal.h>

#include "tests/e2e/pane.h"

namespace e2e {
namespace {

// A contest of one contact on 40 m phone, the logger quit.
void oldContest(Pane& p) {
    p.run(KESTREL_PATH);
    ASSERT_TRUE(p.waitShown("Press SPACE BAR"));
    ASSERT_TRUE(p.passFirstStart("VE3ABC"));
    p.type("VE3XYZ");
    p.keys("Enter Enter Enter Enter Enter");
    ASSERT_TRUE(p.waitAt(12, 20, "VE3XYZ"));
    p.keys("M-q");
    ASSERT_TRUE(p.waitShown("Quit and Exit to the shell Y/N"));
    p.keys("y");
    std::string status;
    ASSERT_TRUE(p.waitExit(status));
    ASSERT_EQ(readFile(p.file("40PH.BND")).substr(0, 6), "VE3XYZ");
}

struct Kill {
    const char* syscall;
    int when;
};

class EraseKilled : public ::testing::TestWithParam<Kill> {};

TEST_P(EraseKilled, TheNextStartFinishesIt) {
    ASSERT_EQ(tmux_support::shell("command -v strace >/dev/null && echo yes"), "yes\n")
        << "strace is needed here (run-tests.sh installs it)";
    const Kill k = GetParam();
    Pane p("tmux-256color");
    ASSERT_NO_FATAL_FAILURE(oldContest(p));
    const std::string inject = std::string("inject=") + k.syscall + ":signal=SIGKILL:when=" + std::to_string(k.when);
    p.runArgs("strace", {"-f", "-o", "/dev/null", "-e", std::string("trace=") + k.syscall, "-e", inject, KESTREL_PATH});
    ASSERT_TRUE(p.waitAt(11, 20, "►......."));
    p.type("ERASEALL");
    p.keys("Enter");
    ASSERT_TRUE(p.waitShown("A R E   Y O U   S U R E ?"));
    p.keys("Y");
    // Killed, the logger gives the terminal nothing back: the shell's line lands where it may.
    std::string killed;
    ASSERT_TRUE(p.waitExit(killed)) << "not killed by the injection";
    ASSERT_EQ(killed, "137") << "not killed by the injection";
    std::string status;
    ASSERT_TRUE(fs::is_directory(p.file(".kestrel-erasing"))) << listing(p.work());

    p.run(KESTREL_PATH);
    ASSERT_TRUE(p.waitShown("Press SPACE BAR")) << "no new contest";
    ASSERT_TRUE(p.passFirstStart("VE3NEW"));
    EXPECT_TRUE(p.waitAt(10, 2, "An ERASEALL cut short was finished: no old data."));
    EXPECT_FALSE(fs::exists(p.file(".kestrel-erasing")));
    EXPECT_EQ(readFile(p.file("40PH.BND")), "") << "the old contact came back";
    EXPECT_EQ(readFile(p.file("Operator.dat")).find("VE3ABC"), std::string::npos);
    p.keys("M-q");
    ASSERT_TRUE(p.waitShown("Quit and Exit to the shell Y/N"));
    p.keys("y");
    ASSERT_TRUE(p.waitExit(status));
}

TEST(SaveKilled, TallyupClaimsWhatTheRecordsGive) {
    ASSERT_EQ(tmux_support::shell("command -v strace >/dev/null && echo yes"), "yes\n")
        << "strace is needed here (run-tests.sh installs it)";
    Pane p("tmux-256color");
    ASSERT_NO_FATAL_FAILURE(oldContest(p));
    // The start renames once (kestrel.lock names the logger); the save's point file is the next.
    p.runArgs("strace", {"-f", "-o", "/dev/null", "-e", "trace=rename", "-e", "inject=rename:signal=SIGKILL:when=2",
                         KESTREL_PATH});
    ASSERT_TRUE(p.waitAt(11, 20, "►......."));
    p.type("VE7RAC");
    p.keys("Enter Enter Enter Enter Enter");
    std::string killed;
    ASSERT_TRUE(p.waitExit(killed)) << "not killed by the injection";
    ASSERT_EQ(killed, "137") << "not killed by the injection";
    ASSERT_EQ(readFile(p.file("40PH.BND")).size(), 2u * 41);
    const std::string stale = "10,0,0,0,0,0,1,0,0,0,0,0,0,0,1,1,0,1,0,0,\"\",\"\",\"\"\r\n";
    ASSERT_EQ(readFile(p.file("40PH.PNT")), stale);

    p.run(TALLYUP_PATH);
    ASSERT_TRUE(p.waitShown("[Contest Information]"));
    p.keys("Enter Enter");
    ASSERT_TRUE(p.waitShown("Club the entry counts for"));
    p.type("Radio Club");
    p.keys("Enter");
    p.keys("S Enter A Enter H Enter");
    ASSERT_TRUE(p.waitShown("[Chief Operation Information]"));
    p.type("VE3ABC");
    p.keys("Enter");
    p.type("John Smith");
    p.keys("Enter");
    ASSERT_TRUE(p.waitShown("[Address Information]"));
    for (const char* a : {"12 Main St", "Ottawa", "ON", "K1A 0B1"}) {
        p.type(a);
        p.keys("Enter");
    }
    ASSERT_TRUE(p.waitShown("< M E N U    I T E M S >"));
    p.type("2");
    ASSERT_TRUE(p.waitShown("40PH.PNT said 10 pts x 1 mult, its log 30 pts x 2 mult: recounted."));
    p.keys("x");
    ASSERT_TRUE(p.waitAt(25, 1, "40PH.PNT said 10 points, its log 30: recounted. Press any Key."));
    EXPECT_TRUE(p.waitShown("30 X  2  =        60 TOTAL SCORED POINTS"));
    p.keys("x x");
    ASSERT_TRUE(p.waitShown("< M E N U    I T E M S >"));
    p.type("3");
    ASSERT_TRUE(p.waitShown("Upload VE3ABC.log to RAC."));
    EXPECT_NE(readFile(p.file("VE3ABC.log")).find("\r\nCLAIMED-SCORE: 60\r\n"), std::string::npos);
    EXPECT_EQ(readFile(p.file("40PH.PNT")), "30,0,0,0,0,0,1,0,0,0,1,0,0,0,2,2,1,1,0,0,\"\",\"\",\"\"\r\n");
    p.keys("x 5");
    std::string status;
    ASSERT_TRUE(p.waitExit(status));
}

INSTANTIATE_TEST_SUITE_P(Steps, EraseKilled,
                         ::testing::Values(Kill{"renameat", 1}, Kill{"renameat", 3}, Kill{"renameat", 20},
                                           Kill{"unlinkat", 2}),
                         [](const auto& info) {
                             return std::string(info.param.syscall) + std::to_string(info.param.when);
                         });

}  // namespace
}  // namespace e2e
