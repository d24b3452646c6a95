// Symbolic links in the data directory, through the real logger: a link in a data file's place
// (or in that of the default printer file) is never followed, the file it points to stays as it
// was, and the logger says which file it could not use.
#include <filesystem>

#include "tests/e2e/pane.h"

namespace e2e {
namespace {

class Links : public ::testing::Test {
protected:
    void SetUp() override {
        if (!tmux_support::haveTmux()) GTEST_SKIP() << "tmux is not installed";
    }
};

// A file outside the data directory and a link to it in place of name.
struct Planted {
    fs::path target;
    std::string bytes;
};
Planted plantLink(Pane& p, const std::string& name) {
    Planted planted{p.work().parent_path() / ("outside-" + name), "the file outside\n"};
    writeFile(planted.target, planted.bytes);
    fs::remove(p.file(name));
    fs::create_symlink(planted.target, p.file(name));
    return planted;
}

// The logger started on a contest whose name is a link to a file outside.
::testing::AssertionResult startWithLink(Pane& p, const std::string& name, Planted& planted) {
    planted = plantLink(p, name);
    p.run(KESTREL_PATH, "off", {classicFlow});
    return p.waitShown("TOTAL SCORE");
}

void expectUntouched(Pane& p, const std::string& name, const Planted& planted) {
    EXPECT_EQ(readFile(planted.target), planted.bytes) << "written through the link " << name;
    EXPECT_TRUE(fs::is_symlink(p.file(name))) << name << " replaced";
}

// ALT Q and its "Y": the logger ends with status 0.
::testing::AssertionResult quit(Pane& p) {
    p.keys("M-q");
    if (auto r = p.waitShown("Quit and Exit to the shell Y/N"); !r) return r;
    p.keys("y");
    std::string status;
    if (auto r = p.waitExit(status); !r) return r;
    if (status != "0") return ::testing::AssertionFailure() << "exit status " << status;
    return ::testing::AssertionSuccess();
}

TEST_F(Links, ALinkInADataFilesPlaceIsNeverFollowed) {
    Pane p("tmux-256color");
    p.run(KESTREL_PATH, "off", {classicFlow});
    ASSERT_TRUE(p.waitShown("Press SPACE BAR"));
    ASSERT_TRUE(p.passFirstStart("VE3ABC"));
    ASSERT_TRUE(quit(p));
    std::string status;

    {
        SCOPED_TRACE("Operator.dat: a sign-in");
        Planted planted;
        ASSERT_TRUE(startWithLink(p, "Operator.dat", planted));
        p.keys("M-o");
        ASSERT_TRUE(p.waitShown("Enter YOUR CALL for log."));
        p.type("VE9NEW");
        p.keys("Enter");
        EXPECT_TRUE(p.waitAt(10, 2, "NOT SIGNED IN: Operator.dat, a symbolic link (75)."));
        expectUntouched(p, "Operator.dat", planted);
        ASSERT_TRUE(quit(p));
        EXPECT_EQ(readFile(p.file("Presband.dat")).find("VE9NEW"), std::string::npos) << "signed in halfway";
        fs::remove(p.file("Operator.dat"));
    }
    {
        SCOPED_TRACE("kestrel-print.txt: the default printer file");
        Planted planted;
        ASSERT_TRUE(startWithLink(p, "kestrel-print.txt", planted));
        p.keys("M-p");
        ASSERT_TRUE(p.waitShown("Printer ON"));
        p.type("VE3XYZ");
        p.keys("Enter Enter Enter Enter Enter");
        ASSERT_TRUE(p.waitAt(12, 20, "VE3XYZ"));
        expectUntouched(p, "kestrel-print.txt", planted);
        EXPECT_TRUE(p.waitShown("Select Printer or Check for paper.")) << "the refused printer is not told";
        ASSERT_TRUE(quit(p));
    }
    {
        SCOPED_TRACE("20CW.BND: a contact on 20 m CW");
        Planted planted;
        ASSERT_TRUE(startWithLink(p, "20CW.BND", planted));
        p.keys("PPage PPage PPage");  // 40PH to 40CW, 20PH, 20CW
        ASSERT_TRUE(p.waitExit(status));
        EXPECT_EQ(status, "1");
        EXPECT_NE(p.leftover().find("Error 75"), std::string::npos) << p.dump();
        expectUntouched(p, "20CW.BND", planted);
    }
}

}  // namespace
}  // namespace e2e
