// The serial numbers of a station outside Canada through the real programs: each shown beside
// the sent report before the contact is sent, given again after a delete-last, kept through a
// SIGKILL, a restart and an edit, and in the files tallyup writes, which trustedqsl's reader
// reads back. A VE0 station sends them too.
#include <signal.h>

#include <sstream>

#include "tests/e2e/pane.h"

namespace e2e {
namespace {

// The arrow and seven dots fill the call field while it is empty, so this text at row 11, column
// 20 tells that the logger is ready for the next contact.
const std::string emptyCallField = "►.......";

// With the error_code overload a file that does not exist yet counts as 0 bytes instead of
// throwing, so a wait that polls the size just goes on.
size_t fileSize(const fs::path& p) {
    std::error_code ec;
    auto n = fs::file_size(p, ec);
    return ec ? 0 : static_cast<size_t>(n);
}

// Both programs run one after the other in the same pane and so on the same data directory. The
// helpers use ASSERT, which leaves only the helper itself; a test must wrap each call in
// ASSERT_NO_FATAL_FAILURE to stop as well.
class Serials : public ::testing::Test {
protected:
    Serials() : p("tmux-256color") {}

    // A contact on 40 m phone: the number beside the sent report from the call on, through
    // both reports; then saved, its contact file one record longer.
    void contact(const std::string& call, const std::string& serial, size_t records) {
        SCOPED_TRACE(call);
        ASSERT_TRUE(p.waitAt(11, 20, emptyCallField));
        p.type(call);
        p.keys("Enter");
        // The space after the number is part of the check: "001 " covers columns 45 to 48, so a
        // longer number fails.
        ASSERT_TRUE(p.waitAt(11, 45, serial + " "));
        p.keys("Enter");
        ASSERT_TRUE(p.waitAt(11, 30, "59-ONT"));
        EXPECT_TRUE(p.waitAt(11, 45, serial + " "));
        p.keys("Enter");
        // The arrow in column 42 and two blanks put the number at column 45 again, here with the
        // sent report still empty.
        ASSERT_TRUE(p.waitAt(11, 42, "►  " + serial));
        p.keys("Enter");
        ASSERT_TRUE(p.waitAt(11, 42, "59"));
        EXPECT_TRUE(p.waitAt(11, 45, serial + " "));
        p.keys("Enter");
        // An exact size, not a least one: two records are 2 * 41 = 82 bytes, also for the contact
        // typed after the delete-last. The wait also means that the contact is in the file before
        // a test goes on to kill the logger.
        ASSERT_TRUE(p.waitFor([&] { return fileSize(p.file("40PH.BND")) == records * 41; },
                              "40PH.BND with " + std::to_string(records) + " records"));
    }
    void quitLogger() {
        p.keys("M-q");
        ASSERT_TRUE(p.waitShown("Quit and Exit"));
        p.keys("y");
        std::string status;
        ASSERT_TRUE(p.waitExit(status));
        EXPECT_EQ(status, "0");
    }
    // A one-field form of tallyup: its text typed over what it offers, then Enter.
    void answer(int row, int col, const std::string& text) {
        // tmux counts the cursor from 0 and the tests count from 1, so row 5, column 19 is awaited
        // as "4 18". The labels alone would not tell which field takes the keys.
        ASSERT_TRUE(p.waitFor(
            [&] { return p.format("#{cursor_y} #{cursor_x}") == std::to_string(row - 1) + " " + std::to_string(col - 1); },
            "the cursor at row " + std::to_string(row) + ", column " + std::to_string(col)));
        // An empty text keeps what the form offers and sends only Enter.
        if (!text.empty()) p.type(text);
        p.keys("Enter");
    }
    // tallyup's entry screens for a single operator, all bands, high power, no club; then
    // menu item 3 and its message.
    void mailIn(const std::string& call, const std::string& province) {
        // The logger must have ended first, since tallyup takes over its pane.
        p.run(TALLYUP_PATH);
        ASSERT_TRUE(p.waitAt(3, 2, "[Contest Information]"));
        ASSERT_NO_FATAL_FAILURE(answer(5, 19, ""));
        ASSERT_NO_FATAL_FAILURE(answer(6, 8, "1999"));
        ASSERT_TRUE(p.waitShown("leave it blank for an individual entry"));
        ASSERT_NO_FATAL_FAILURE(answer(9, 2, ""));
        ASSERT_NO_FATAL_FAILURE(answer(12, 13, "s"));
        ASSERT_NO_FATAL_FAILURE(answer(13, 13, "a"));
        ASSERT_NO_FATAL_FAILURE(answer(14, 13, "h"));
        ASSERT_TRUE(p.waitAt(4, 2, "[Chief Operation Information]"));
        ASSERT_NO_FATAL_FAILURE(answer(6, 13, call));
        ASSERT_NO_FATAL_FAILURE(answer(8, 13, "Hiram Maxim"));
        ASSERT_TRUE(p.waitAt(4, 2, "[Address Information]"));
        ASSERT_NO_FATAL_FAILURE(answer(6, 19, "225 Main Street"));
        ASSERT_NO_FATAL_FAILURE(answer(8, 19, "Newington"));
        ASSERT_NO_FATAL_FAILURE(answer(10, 19, province));
        ASSERT_NO_FATAL_FAILURE(answer(12, 19, "06111"));
        ASSERT_TRUE(p.waitShown("< M E N U    I T E M S >"));
        p.keys("3");
        ASSERT_TRUE(p.waitShown(">Press any key for Score Breakdown<"));
        p.keys("x");
        ASSERT_TRUE(p.waitAt(3, 25, "S C O R E     B R E A K D O W N"));
        p.keys("x");
        // The files are read only after this message, which names them by the call.
        ASSERT_TRUE(p.waitAt(25, 1, "Upload " + call + ".log to RAC. Also written: .sum .cbr .adi. Press any Key."));
        p.keys("x");
        ASSERT_TRUE(p.waitShown("< M E N U    I T E M S >"));
        p.keys("5");
        std::string status;
        ASSERT_TRUE(p.waitExit(status));
        EXPECT_EQ(status, "0");
    }
    // The lines of a file that begin with start.
    std::vector<std::string> linesOf(const std::string& name, const std::string& start) {
        std::istringstream in(readFile(p.file(name)));
        std::vector<std::string> out;
        // getline leaves the carriage return of a CR LF line; it is cut off with trailing blanks,
        // so "LOCATION: DX\r" compares as "LOCATION: DX".
        for (std::string l; std::getline(in, l);)
            if (l.starts_with(start)) out.push_back(l.substr(0, l.find_last_not_of("\r ") + 1));
        return out;
    }

    Pane p;
};

TEST_F(Serials, AStationOutsideCanadaNumbersItsContactsThroughDeleteKillRestartAndEdit) {
    p.run(KESTREL_PATH, "off", {classicFlow});
    ASSERT_TRUE(p.waitShown("Press SPACE BAR"));
    ASSERT_TRUE(p.passFirstStart("W1AW"));
    ASSERT_NO_FATAL_FAILURE(contact("VE3XYZ", "001", 1));
    ASSERT_NO_FATAL_FAILURE(contact("VE3ABC", "002", 2));
    {
        SCOPED_TRACE("the last contact deleted: its number is given again");
        p.keys("M-k");
        ASSERT_TRUE(p.waitAt(12, 40, "<<DELETE Y/N"));
        p.keys("y");
        // Row 12 holds the newest contact, so another call there shows that the deletion is done
        // before the next contact is typed.
        ASSERT_TRUE(p.waitFor([&] { return p.at(12, 20, 6) != "VE3ABC"; }, "VE3ABC gone from the last contacts"));
        ASSERT_NO_FATAL_FAILURE(contact("VE3DEF", "002", 2));
    }
    {
        SCOPED_TRACE("killed while a contact is typed; started again, the same number is next");
        // This contact gets as far as showing 003 but is never saved, so the number must not count
        // as used.
        p.type("VE3GHI");
        p.keys("Enter");
        ASSERT_TRUE(p.waitAt(11, 45, "003"));
        const pid_t pid = p.programPid();
        ASSERT_GT(pid, 0);
        // SIGKILL cannot be caught: the logger writes nothing on its way out, and the next number
        // has to come from what the directory already holds.
        ASSERT_EQ(kill(pid, SIGKILL), 0);
        // Signal 0 only asks whether the process exists. A start before it is gone would be
        // refused, as one logger holds the directory.
        ASSERT_TRUE(p.waitFor([&] { return kill(pid, 0) != 0; }, "the killed logger to be gone"));
        p.run(KESTREL_PATH, "off", {classicFlow});
        // No first-start screens this time. contact() begins by waiting for an empty call field,
        // so the half-typed call must not come back.
        ASSERT_NO_FATAL_FAILURE(contact("VE3GHI", "003", 3));
    }
    {
        SCOPED_TRACE("the first contact edited: it keeps its number, and the next is the next");
        p.type("VE3");
        p.keys("F8");
        ASSERT_TRUE(p.waitShown("enter contact for edit."));
        p.keys("1 Enter");
        ASSERT_TRUE(p.waitShown("New Data>>"));
        // Enter leaves the call as it is and moves on to the report, where "57" replaces just the
        // first two characters of "59-ONT".
        p.keys("Enter");
        p.type("57");
        ASSERT_TRUE(p.waitShown("57-ONT"));
        p.keys("Enter");
        ASSERT_TRUE(p.waitAt(14, 20, "VE3XYZ    57-ONT"));
        // Four records after the edit: it changed the first one in place and used up no number.
        ASSERT_NO_FATAL_FAILURE(contact("VE3JKL", "004", 4));
    }
    ASSERT_NO_FATAL_FAILURE(quitLogger());

    ASSERT_NO_FATAL_FAILURE(mailIn("W1AW", "ct"));
    EXPECT_EQ(linesOf("W1AW.log", "LOCATION:"), std::vector<std::string>{"LOCATION: DX"});
    EXPECT_TRUE(linesOf("W1AW.log", "CLUB:").empty());
    const std::vector<std::string> qsos = linesOf("W1AW.log", "QSO:");
    ASSERT_EQ(qsos.size(), 4u);
    // Only the first element names std::tuple; the others take their type from it. The comparison
    // skips 30 characters, which hold the frequency, mode, date and time. Calls are padded to 14,
    // so VE3XYZ gets eight blanks. The list also shows that the edit's 57 and VE3DEF's reused 002
    // reached the log.
    for (auto [i, sent, call, rst] : {std::tuple{0, "001", "VE3XYZ", "57"}, {1, "002", "VE3DEF", "59"},
                                      {2, "003", "VE3GHI", "59"}, {3, "004", "VE3JKL", "59"}})
        EXPECT_EQ(qsos[i].substr(30), "W1AW          59  " + std::string(sent) + "    " + std::string(call) +
                                          std::string(14 - std::string(call).size(), ' ') + rst + "  ON")
            << qsos[i];
    EXPECT_NE(readFile(p.file("W1AW.sum")).find("Location      : outside Canada"), std::string::npos);

#ifdef TQSL_READBACK
    // trustedqsl's reader: every contact, the worked call found after the serial number, and
    // ADIF's STX, with no province of the station's.
    auto readBack = [&](const std::string& kind, const std::string& file) {
        // The reader gets a home of its own inside the test's directory, away from the user's
        // trustedqsl data. On the second call the directory exists already, which create_directory
        // does not treat as an error.
        const fs::path home = p.work() / "tqsl";
        fs::create_directory(home);
        int status = -1;
        // A reader that hangs is ended after 30 seconds and gives a nonzero status; its error
        // output is joined to out for the failure message.
        std::string out = tmux_support::shell("TQSLDIR=" + tmux_support::quote(home.string()) + " timeout 30 " +
                                                  tmux_support::quote(TQSL_READBACK) + " " + kind + " " +
                                                  tmux_support::quote(p.file(file).string()) + " 2>&1",
                                              &status);
        EXPECT_EQ(status, 0) << out;
        return out;
    };
    const std::string cabrillo = readBack("cabrillo", "W1AW.log");
    EXPECT_NE(cabrillo.find("QSO\tCALL=VE3XYZ\tBAND=40M\tMODE=SSB\t"), std::string::npos) << cabrillo;
    EXPECT_NE(cabrillo.find("\tMYCALL=W1AW\n"), std::string::npos) << cabrillo;
    EXPECT_NE(cabrillo.find("END 4\n"), std::string::npos) << cabrillo;
    const std::string adif = readBack("adif", "W1AW.adi");
    // ADIF's STX is a number, so 001 reads back as 1. The tabs on both sides keep STX=1 from
    // matching STX=10.
    for (const char* stx : {"\tSTX=1\t", "\tSTX=2\t", "\tSTX=3\t", "\tSTX=4\t"})
        EXPECT_NE(adif.find(stx), std::string::npos) << stx << "\n" << adif;
    EXPECT_EQ(adif.find("STX_STRING"), std::string::npos) << adif;
    EXPECT_EQ(adif.find("MY_STATE"), std::string::npos) << adif;
    EXPECT_NE(adif.find("END 4\n"), std::string::npos) << adif;
#endif
}

// A VE0 call has a Canadian prefix but is numbered like a station abroad. The fixture is new for
// each test, so the count starts at 001 again.
TEST_F(Serials, AMaritimeMobileStationSendsThemToo) {
    p.run(KESTREL_PATH, "off", {classicFlow});
    ASSERT_TRUE(p.waitShown("Press SPACE BAR"));
    ASSERT_TRUE(p.passFirstStart("VE0ABC"));
    ASSERT_NO_FATAL_FAILURE(contact("VE3XYZ", "001", 1));
    ASSERT_NO_FATAL_FAILURE(quitLogger());
    ASSERT_NO_FATAL_FAILURE(mailIn("VE0ABC", "ns"));
    EXPECT_EQ(linesOf("VE0ABC.log", "LOCATION:"), std::vector<std::string>{"LOCATION: DX"});
    // The province typed as "ns" appears in capitals in the address only, while LOCATION stays DX.
    EXPECT_EQ(linesOf("VE0ABC.log", "ADDRESS-STATE-PROVINCE:"), std::vector<std::string>{"ADDRESS-STATE-PROVINCE: NS"});
    const std::vector<std::string> qsos = linesOf("VE0ABC.log", "QSO:");
    ASSERT_EQ(qsos.size(), 1u);
    EXPECT_EQ(qsos[0].substr(30), "VE0ABC        59  001    VE3XYZ        59  ON");
}

}  // namespace
}  // namespace e2e
