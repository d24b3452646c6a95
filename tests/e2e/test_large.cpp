// A log of 100 000 contacts through a real terminal: the six-digit numbers in their columns on
// the entry line (5-10, the time from 12), the last-contact rows, row 10's dupe line, the log
// list and the search.
#include "tests/e2e/pane.h"

namespace e2e {
namespace {

// Contact n's call: VE3 and four letters from n.
std::string callOf(int n) {
    std::string s(4, 'A');
    for (int i = 3; i >= 0; --i, n /= 26) s[static_cast<size_t>(i)] = static_cast<char>('A' + n % 26);
    return "VE3" + s;
}

// A phone log's records as the logger writes them (41 bytes: call, report, sent, time,
// frequency, points as 16 bits little-endian).
std::string phoneLog(int count) {
    std::string bytes;
    bytes.reserve(static_cast<size_t>(count) * 41);
    auto field = [&](const std::string& text, size_t width) { bytes += (text + std::string(width, ' ')).substr(0, width); };
    for (int n = 1; n <= count; ++n) {
        field(callOf(n), 9);
        field("59-ONT", 11);
        field("59", 3);
        field("17:00", 8);
        field("", 8);
        bytes += '\x0a';
        bytes += '\0';
    }
    return bytes;
}

void quit(Pane& p) {
    p.keys("M-q");
    ASSERT_TRUE(p.waitShown("Y/N"));
    p.type("Y");
    std::string status;
    ASSERT_TRUE(p.waitExit(status, 10000));
    EXPECT_EQ(status, "0");
}

}  // namespace

TEST(LargeLog, SixDigitNumbersStandInTheirColumns) {
    Pane p("tmux-256color");
    p.run(KESTREL_PATH);
    ASSERT_TRUE(p.waitShown("Press SPACE BAR"));
    ASSERT_TRUE(p.passFirstStart("VE3BIG"));
    quit(p);
    // 99 999 contacts written behind the logger's back: the next start recounts them.
    writeFile(p.file("40PH.BND"), phoneLog(99999));

    p.run(KESTREL_PATH);
    ASSERT_TRUE(p.waitAt(11, 5, "100000", 10000));
    EXPECT_EQ(p.at(11, 2, 3), "Pnt");
    // The clock, HH:MM:SS, in columns 12 to 19.
    ASSERT_TRUE(p.waitFor([&] { return p.at(11, 14, 1) == ":" && p.at(11, 17, 1) == ":" && p.at(11, 11, 1) == " "; },
                          "the clock in columns 12-19"));
    EXPECT_EQ(p.at(12, 2, 25), "10  99999 17:00   " + callOf(99999));
    EXPECT_EQ(p.at(5, 7, 25), "Total Contacts =   99,999");

    p.type(callOf(50000));
    p.keys("Enter");
    ASSERT_TRUE(p.waitAt(10, 41, "<<D U P E"));
    EXPECT_EQ(p.at(10, 5, 6), " 50000");
    EXPECT_EQ(p.at(10, 12, 5), "17:00");
    EXPECT_EQ(p.at(10, 20, 7), callOf(50000));
    p.type("x");

    p.type("VE3NEW");
    for (int i = 0; i < 5; ++i) p.keys("Enter");
    ASSERT_TRUE(p.waitFor([&] { return readFile(p.file("40PH.BND")).size() == 100000u * 41; }, "the 100 000th contact"));
    ASSERT_TRUE(p.waitAt(12, 2, "10 100000 "));
    EXPECT_EQ(p.at(12, 20, 6), "VE3NEW");
    EXPECT_EQ(p.at(13, 2, 9), "10  99999");

    p.keys("M-l");
    ASSERT_TRUE(p.waitShown("Cont.#"));
    EXPECT_EQ(p.at(10, 5, 6), "Cont.#");
    EXPECT_EQ(p.at(12, 5, 6), "100000");
    EXPECT_EQ(p.at(12, 21, 6), "VE3NEW");
    EXPECT_EQ(p.at(13, 5, 13), " 99999 17:00 ");
    p.keys("Escape");
    ASSERT_TRUE(p.waitGone("Cont.#"));

    p.type(callOf(99998).substr(3));
    p.keys("F8");
    ASSERT_TRUE(p.waitShown("No more"));
    EXPECT_EQ(p.at(12, 5, 7), " 99,998");
    p.type("99998");
    p.keys("Enter");
    ASSERT_TRUE(p.waitShown("New Data>>"));
    EXPECT_EQ(p.at(14, 5, 7), " 99,998");
    p.keys("C-w");
    ASSERT_TRUE(p.waitGone("New Data>>"));
    quit(p);
}

}  // namespace e2e
