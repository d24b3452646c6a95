// The call-sign help and the quick flow in a real terminal: the help follows the typing, a
// plain Canadian contact takes its call and two keys, and a VE1 station the user's call history
// knows is logged without its province being typed.
#include <fstream>

#include "tests/e2e/pane.h"

namespace e2e {
namespace {

const std::string fixtures = std::string(KESTREL_SOURCE_DIR) + "/tests/logger/fixtures/";

std::string record(const fs::path& file, int n) {
    std::string all = readFile(file);
    size_t at = static_cast<size_t>(n - 1) * 41;
    return all.size() >= at + 41 ? all.substr(at, 41) : "";
}

}  // namespace

TEST(CallHelpInTerminal, TheHelpFollowsTheTypingAndAContactTakesTheCallAndTwoKeys) {
    Pane p("tmux-256color");
    writeFile(p.work() / "MASTER.SCP", readFile(fixtures + "MASTER.SCP"));
    fs::create_directories(p.dataDir());
    writeFile(p.dataDir() / "history.csv", readFile(fixtures + "history.csv"));  // the user's
    p.run(KESTREL_PATH);
    ASSERT_TRUE(p.passFirstStart("VE3OP"));
    ASSERT_TRUE(p.waitAt(17, 55, "MASTER.SCP 14 calls"));
    ASSERT_TRUE(p.waitAt(18, 55, "history.csv 5 calls"));
    EXPECT_TRUE(p.waitShown("your history.csv: 2 bad lines skipped"));

    p.type("VE3AB");
    ASSERT_TRUE(p.waitAt(16, 55, "VE3ABC VE3ABD VE3ABE"));
    EXPECT_TRUE(p.waitAt(21, 55, "ON new multiplier"));
    p.type("X");
    ASSERT_TRUE(p.waitAt(16, 55, "no match"));
    EXPECT_TRUE(p.waitAt(17, 55, "VE3ABC VE3ABD VE3ABE"));
    p.keys("BSpace");
    p.type("C");
    ASSERT_TRUE(p.waitAt(16, 55, "VE3ABC      "));
    ASSERT_TRUE(p.waitAt(21, 55, "ON new multiplier      "));

    // The call, Enter (the reports as offered), Enter (saved).
    p.keys("Enter");
    ASSERT_TRUE(p.waitAt(11, 30, "59-ONT"));
    ASSERT_TRUE(p.waitAt(11, 42, "►"));
    p.keys("Enter");
    ASSERT_TRUE(p.waitFor([&] { return record(p.file("40PH.BND"), 1).substr(0, 20) == "VE3ABC   59-ONT     "; },
                          "VE3ABC saved with the default reports"));

    // A VE1 station of the history: its province offered, nothing asked.
    ASSERT_TRUE(p.waitAt(11, 20, "►......."));
    p.type("VE1AAA");
    ASSERT_TRUE(p.waitAt(21, 55, "Anne Halifax club"));
    EXPECT_TRUE(p.waitAt(20, 55, "NS new multiplier"));
    p.keys("Enter");
    ASSERT_TRUE(p.waitAt(11, 30, "59-NS"));
    EXPECT_FALSE(p.waitShown("VE1's require", 300));
    p.keys("Enter");
    ASSERT_TRUE(p.waitFor([&] { return record(p.file("40PH.BND"), 2).substr(0, 20) == "VE1AAA   59-NS      "; },
                          "VE1AAA saved with the history's province"));

    // The log's calls are the help's at once: a dupe is marked before Enter.
    ASSERT_TRUE(p.waitAt(11, 20, "►......."));
    p.type("VE3ABC");
    ASSERT_TRUE(p.waitAt(20, 55, "Wkd 40PH"));
    EXPECT_TRUE(p.waitAt(16, 55, "VE3ABC*"));
    EXPECT_TRUE(p.waitAt(24, 55, "Rate   2/h"));
    p.keys("M-w");
    p.keys("M-q");
    ASSERT_TRUE(p.waitShown("Quit and Exit to the shell Y/N"));
    p.keys("y");
    std::string status;
    ASSERT_TRUE(p.waitExit(status));
    EXPECT_EQ(status, "0");
}

}  // namespace e2e
