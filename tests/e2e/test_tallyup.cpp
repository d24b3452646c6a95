// tallyup as an operator meets it in a terminal: what it says in a directory without logs,
// the answers it refuses and why, the answers it keeps for the next run, a file it cannot
// write, and Ctrl-C and ALT X leaving it with the terminal as it was.
#include "tests/e2e/pane.h"

namespace e2e {
namespace {

// One stored contact: the fields at their widths, the points little-endian.
std::string record(const std::string& call, const std::string& report, const std::string& sent,
                   const std::string& time, int points) {
    auto pad = [](std::string s, size_t w) {
        s.resize(w, ' ');
        return s;
    };
    std::string r = pad(call, 9) + pad(report, 11) + pad(sent, 3) + pad(time, 8) + std::string(8, ' ');
    r.push_back(static_cast<char>(points & 0xff));
    r.push_back(static_cast<char>(points >> 8));
    return r;
}

void oneLog(Pane& p) {
    writeFile(p.file("BandList.dat"), "\"20PH.BND\"\r\n");
    writeFile(p.file("20PH.BND"), record("VE3XYZ", "59-ONT", "59", "14:05", 10));
    writeFile(p.file("20PH.PNT"), "10,0,0,0,0,0,1,0,0,0,0,0,0,0,1,1,0,1,0,0,\"1\",\"2\",\"3\"\r\n");
}

class Tallyup : public ::testing::Test {
protected:
    Tallyup() : p("tmux-256color") {}

    ::testing::AssertionResult cursorAt(int row, int col) {
        return p.waitFor(
            [&] { return p.format("#{cursor_y} #{cursor_x}") == std::to_string(row - 1) + " " + std::to_string(col - 1); },
            "the cursor at row " + std::to_string(row) + ", column " + std::to_string(col));
    }
    // A one-field form: its text typed over what it offers (blanked first when asked), Enter.
    void answer(int row, int col, const std::string& text, bool blankFirst = false) {
        ASSERT_TRUE(cursorAt(row, col));
        if (blankFirst) p.keys("C-F3");
        if (!text.empty()) p.type(text);
        p.keys("Enter");
    }
    void expectEndedClean() {
        std::string status;
        ASSERT_TRUE(p.waitExit(status));
        EXPECT_EQ(status, "0");
        EXPECT_EQ(p.format("#{alternate_on} #{cursor_flag}"), "0 1");
        EXPECT_EQ(p.leftover(), "");
    }

    Pane p;
};

TEST_F(Tallyup, InADirectoryWithoutLogsItSaysSoAndCtrlCLeaves) {
    p.run(TALLYUP_PATH);
    ASSERT_TRUE(p.waitAt(3, 2, "[Contest Information]"));
    EXPECT_TRUE(p.waitAt(20, 2, "No logs here: there is no BandList.dat in this directory,"));
    EXPECT_TRUE(p.waitAt(21, 2, p.work().string().substr(0, 78)));
    EXPECT_TRUE(p.waitAt(23, 2, "Run tallyup in the contest's directory, where the logs are. ALT X leaves."));
    ASSERT_TRUE(cursorAt(5, 19));
    p.keys("C-c");
    ASSERT_NO_FATAL_FAILURE(expectEndedClean());
    EXPECT_EQ(listing(p.work()), "");
}

// The first run: every refusal says why on row 25; ALT X leaves from the menu. The second run
// offers every answer again; ClubName.DAT in the way of a directory is told; Ctrl-C leaves.
TEST_F(Tallyup, RefusesWithAReasonKeepsTheAnswersAndTellsAFailedWrite) {
    oneLog(p);
    p.run(TALLYUP_PATH);
    ASSERT_TRUE(p.waitAt(3, 2, "[Contest Information]"));
    EXPECT_EQ(p.at(20, 1, 80), std::string(80, ' '));  // the logs are here
    ASSERT_NO_FATAL_FAILURE(answer(5, 19, ""));
    ASSERT_NO_FATAL_FAILURE(answer(6, 8, "99", true));
    ASSERT_TRUE(p.waitAt(25, 1, "The year has four digits, 1930 or later: e.g. 2026."));
    ASSERT_NO_FATAL_FAILURE(answer(6, 8, "2026", true));
    ASSERT_NO_FATAL_FAILURE(answer(9, 2, "Radio Club VE3RC"));
    ASSERT_NO_FATAL_FAILURE(answer(12, 13, "s"));
    ASSERT_NO_FATAL_FAILURE(answer(13, 13, "a"));
    ASSERT_NO_FATAL_FAILURE(answer(14, 13, "h"));
    ASSERT_TRUE(p.waitAt(4, 2, "[Chief Operation Information]"));
    ASSERT_NO_FATAL_FAILURE(answer(6, 13, "ve3 ab"));
    ASSERT_NO_FATAL_FAILURE(answer(8, 13, "John Smith"));
    ASSERT_TRUE(p.waitAt(25, 1, "VE3 AB: a call sign is letters and digits, without a blank."));
    ASSERT_NO_FATAL_FAILURE(answer(6, 13, "ve3ab", true));
    ASSERT_NO_FATAL_FAILURE(answer(8, 13, ""));
    ASSERT_TRUE(p.waitAt(4, 2, "[Address Information]"));
    ASSERT_NO_FATAL_FAILURE(answer(6, 19, "1 Main St"));
    ASSERT_NO_FATAL_FAILURE(answer(8, 19, "Ottawa"));
    ASSERT_NO_FATAL_FAILURE(answer(10, 19, "Ontario"));
    ASSERT_NO_FATAL_FAILURE(answer(12, 19, "k1a 0b1"));
    ASSERT_TRUE(p.waitAt(25, 1, "OO is no province: NL NS NB PE QC ON MB SK AB BC NT NU YT (or NF PQ QU YU YK)"));
    ASSERT_TRUE(cursorAt(6, 19));
    p.keys("Down Down");
    ASSERT_NO_FATAL_FAILURE(answer(10, 19, "on", true));
    ASSERT_NO_FATAL_FAILURE(answer(12, 19, ""));
    ASSERT_TRUE(p.waitShown("< M E N U    I T E M S >"));
    EXPECT_TRUE(p.waitAt(22, 30, "John Smith - VE3AB"));
    EXPECT_TRUE(p.waitAt(24, 30, "Ottawa, ON"));
    p.keys("M-x");
    ASSERT_NO_FATAL_FAILURE(expectEndedClean());
    EXPECT_NE(readFile(p.file("EntryInfo.dat")).find("\ncall=VE3AB\n"), std::string::npos);
    EXPECT_NE(readFile(p.configDir() / "station.txt").find("\nclub=Radio Club VE3RC\n"), std::string::npos);

    fs::remove(p.file("ClubName.DAT"));
    fs::create_directory(p.file("ClubName.DAT"));
    p.run(TALLYUP_PATH);
    ASSERT_TRUE(p.waitAt(3, 2, "[Contest Information]"));
    ASSERT_TRUE(cursorAt(5, 19));
    EXPECT_EQ(p.at(5, 19, 1), "C");
    ASSERT_NO_FATAL_FAILURE(answer(5, 19, ""));
    ASSERT_TRUE(cursorAt(6, 8));
    EXPECT_EQ(p.at(6, 8, 4), "2026");
    ASSERT_NO_FATAL_FAILURE(answer(6, 8, ""));
    ASSERT_TRUE(p.waitAt(9, 2, "Radio Club VE3RC"));
    ASSERT_NO_FATAL_FAILURE(answer(9, 2, ""));
    for (const auto& [row, offered] : {std::pair{12, "S"}, {13, "A"}, {14, "H"}}) {
        ASSERT_TRUE(cursorAt(row, 13));
        EXPECT_EQ(p.at(row, 13, 1), offered);
        p.keys("Enter");
    }
    // In the logger's words, and the entry goes on to the screens that check the rest.
    ASSERT_TRUE(p.waitAt(25, 1, "NOT WRITTEN: ClubName.DAT, not a plain file (error 75). Press any Key."));
    p.keys("x");
    ASSERT_TRUE(p.waitShown("[Chief Operation Information]"));
    p.keys("C-c");
    ASSERT_NO_FATAL_FAILURE(expectEndedClean());
}

}  // namespace
}  // namespace e2e
