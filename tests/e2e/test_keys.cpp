// Every command key and command word of the logger's entry loop, sent through a real
// terminal under two terminal types, each seen to do its work on the screen or on disk.
#include <chrono>
#include <regex>
#include <thread>

#include "tests/e2e/pane.h"

namespace e2e {
namespace {

// Plays the logger's keys and command words in one long session per terminal type, and looks for
// the effect of each on the screen, in the data files or in both. Each step waits for a screen
// text before it sends the next key or reads a file, because most files are read just once,
// without a retry. The blocks of the long test build on each other: the log, operator, clock and
// contacts left by one are what the next expects. A second, short test covers the end of the
// received report.
const std::string emptyCallField = "►.......";  // the marker and the dots of nine places
const std::string phone40 = " 4 0   P H O N E ";
const std::string cw40 = "    4 0    C W   ";

// Without a carriage return find gives npos, and the whole string comes back; an empty file gives
// an empty string.
std::string firstLine(const std::string& s) { return s.substr(0, s.find('\r')); }

// The background colour of a cell as the pane holds it.
int background(Pane& p, int row, int col) {
    // Rows and columns count from 1 and must not be lower. A cell beyond what the pane holds gives
    // -2, which equals none of the colours waited for, so backgroundIs goes on polling.
    auto cells = p.cells();
    if (row > static_cast<int>(cells.size()) || col > static_cast<int>(cells[static_cast<size_t>(row - 1)].size())) return -2;
    return cells[static_cast<size_t>(row - 1)][static_cast<size_t>(col - 1)].bg;
}

// The parameter is the terminal type handed to the pane, so each test runs once per type with a
// session of its own.
class Keys : public ::testing::TestWithParam<std::string> {
protected:
    Keys() : p(GetParam()) {}

    ::testing::AssertionResult callFieldEmpty() { return p.waitAt(11, 20, emptyCallField); }
    ::testing::AssertionResult backgroundIs(int colour) {
        // Inside the entry area, below the entry line: a blank cell drawn in the background.
        return p.waitFor([&] { return background(p, 13, 30) == colour; }, "background colour " + std::to_string(colour));
    }
    // A contact on 40 m phone with the default sent report: `report` is typed for the received
    // report (empty: Enter gives 59 and the province), which then shows `shown`.
    void phoneContact(const std::string& call, const std::string& report, const std::string& shown, size_t records) {
        // The ASSERTs here return from this helper only, so callers wrap it in
        // ASSERT_NO_FATAL_FAILURE to stop the test as well. The count in `records` is the total
        // the log must then hold, not the number added.
        p.type(call);
        p.keys("Enter");
        ASSERT_TRUE(p.waitAt(11, 30, "►........."));
        if (report.empty()) {
            p.keys("Enter");
        } else {
            p.type(report);
        }
        // The report is complete before Enter accepts it: "597" shows as "59-#7", and an empty one
        // for a VE3 call as "59-ONT".
        ASSERT_TRUE(p.waitAt(11, 30, shown));
        p.keys("Enter");
        // Column 42 is the sent report. The first Enter on the empty field fills in 59, the second
        // accepts it and saves the contact.
        ASSERT_TRUE(p.waitAt(11, 42, "►"));
        p.keys("Enter");
        ASSERT_TRUE(p.waitAt(11, 42, "59"));
        p.keys("Enter");
        ASSERT_TRUE(p.waitFor([&] { return readFile(p.file("40PH.BND")).size() == records * 41; }, "the contact saved"));
    }
    // The line holds the log's file name, the operator's call and a number, the first two in
    // quotes.
    std::string presentLog() { return firstLine(readFile(p.file("Presband.dat"))); }

    Pane p;
};

TEST_P(Keys, EveryHotKeyAndCommandWord) {
    p.run(KESTREL_PATH, "off", {classicFlow});
    ASSERT_TRUE(p.waitShown("Press SPACE BAR"));
    ASSERT_TRUE(p.passFirstStart("VE3KEY"));
    ASSERT_TRUE(callFieldEmpty());
    ASSERT_TRUE(p.waitAt(6, 35, phone40));

    {
        SCOPED_TRACE("F1 and ALT H: the hot-key help, closed by any key");
        for (const char* key : {"F1", "M-h"}) {
            p.keys(key);
            ASSERT_TRUE(p.waitAt(2, 55, "HOME   Chk 4 CW<>PH dupe")) << key;
            EXPECT_TRUE(p.waitAt(16, 55, "ALT O  Chief OP VE3KEY"));
            p.keys("x");
            // The prefix table must be back before the next key goes out, as the help closes on
            // whatever key comes first.
            ASSERT_TRUE(p.waitAt(2, 55, "VO1/2 Nfld/Labrador")) << key;
        }
    }
    {
        SCOPED_TRACE("PgUp, PgDn: the next and the previous log, on screen and in Presband.dat");
        p.keys("PPage");
        ASSERT_TRUE(p.waitAt(6, 35, cw40));
        // The title on row 6 is waited for first, because the file is read once and not polled.
        EXPECT_EQ(presentLog(), "\"40CW.BND\",\"VE3KEY\",1");
        p.keys("PPage");
        ASSERT_TRUE(p.waitAt(6, 35, " 2 0   P H O N E "));
        EXPECT_EQ(presentLog(), "\"20PH.BND\",\"VE3KEY\",1");
        p.keys("NPage");
        ASSERT_TRUE(p.waitAt(6, 35, cw40));
        p.keys("NPage");
        ASSERT_TRUE(p.waitAt(6, 35, phone40));
        EXPECT_EQ(presentLog(), "\"40PH.BND\",\"VE3KEY\",1");
    }
    {
        SCOPED_TRACE("Home, End: the other mode of the band");
        // From phone, Home leads to CW, and from CW, End leads back to phone.
        p.keys("Home");
        ASSERT_TRUE(p.waitAt(6, 35, cw40));
        EXPECT_EQ(presentLog(), "\"40CW.BND\",\"VE3KEY\",1");
        EXPECT_TRUE(p.waitAt(10, 12, "> 40CW Contact Data Entry <"));
        p.keys("End");
        ASSERT_TRUE(p.waitAt(6, 35, phone40));
        EXPECT_EQ(presentLog(), "\"40PH.BND\",\"VE3KEY\",1");
        ASSERT_TRUE(callFieldEmpty());
    }
    {
        SCOPED_TRACE("ALT C, ALT M: the palettes, seen in the background colour");
        // What a key does depends on the palette in use, so each change is awaited before the next
        // press. ALT M leaves colour for white on black and then swaps the two; ALT C from there
        // returns to blue, not to the grey that was left.
        ASSERT_TRUE(backgroundIs(4));  // blue
        p.keys("M-c");
        ASSERT_TRUE(backgroundIs(8));  // grey
        p.keys("M-m");
        ASSERT_TRUE(backgroundIs(0));  // white on black
        p.keys("M-m");
        ASSERT_TRUE(backgroundIs(15));  // black on white
        p.keys("M-c");
        ASSERT_TRUE(backgroundIs(4));  // colour again, on blue
        ASSERT_TRUE(callFieldEmpty());
    }
    {
        SCOPED_TRACE("ALT S, ALT P: sound and printer switches");
        p.keys("M-s");
        ASSERT_TRUE(p.waitAt(11, 40, "Sound ON "));
        p.keys("M-s");
        ASSERT_TRUE(p.waitAt(11, 40, "Sound OFF"));
        p.keys("M-p");
        ASSERT_TRUE(p.waitAt(11, 41, "Printer ON "));
        // Switching on prints a page header to the default printer file.
        ASSERT_TRUE(p.waitFor([&] { return readFile(p.file("kestrel-print.txt")).find("         Canada Day Log listing for 40PH as of ") == 0; },
                              "a page header in kestrel-print.txt"));
        p.keys("M-p");
        ASSERT_TRUE(p.waitAt(11, 41, "Printer OFF"));
    }
    {
        SCOPED_TRACE("ALT T: the clock dialog; a lone Escape leaves it, digits set the clock");
        p.keys("M-t");
        ASSERT_TRUE(p.waitAt(10, 23, "HH:MM:SS"));
        ASSERT_TRUE(p.waitAt(11, 20, "00:00:00 <<Enter correct time."));
        p.keys("Escape");
        ASSERT_TRUE(callFieldEmpty());
        p.keys("M-w");  // a fresh contact: the call field takes letters again
        ASSERT_TRUE(callFieldEmpty());
        p.keys("M-t");
        ASSERT_TRUE(p.waitAt(11, 20, "00:00:00"));
        // Only the digits are typed; the field puts them around its colons, giving 12:34:56.
        p.type("123456");
        ASSERT_TRUE(p.waitAt(10, 12, "Press <ENTER> or ALT W to erase"));
        EXPECT_TRUE(p.waitAt(11, 20, "12:34:56"));
        p.keys("Enter");
        // Only "12:3" is compared because the clock runs on. It leaves that range at 12:40:00,
        // about five minutes after being set, and the later checks for 12:3x in this test need to
        // come before then.
        ASSERT_TRUE(p.waitFor([&] { return p.at(11, 12, 4) == "12:3"; }, "the clock on row 11 at 12:3x"));
        p.keys("M-w");
        ASSERT_TRUE(callFieldEmpty());
    }
    {
        SCOPED_TRACE("ALT O: the sign-in prompt; the new operator goes to Presband.dat and Operator.dat");
        p.keys("M-o");
        ASSERT_TRUE(p.waitShown("VE3KEY | "));
        ASSERT_TRUE(p.waitShown("Enter YOUR CALL for log."));
        p.type("VA3NEW");
        p.keys("Enter");
        ASSERT_TRUE(p.waitGone("Enter YOUR CALL"));
        ASSERT_TRUE(callFieldEmpty());
        EXPECT_EQ(presentLog(), "\"40PH.BND\",\"VA3NEW\",1");
        // The new sign-in has to be the last line of the file, so the pattern is tied to the end.
        std::string signIns = readFile(p.file("Operator.dat"));
        // The sign-in carries the time of the clock just set.
        EXPECT_TRUE(std::regex_search(signIns, std::regex("\r\n\"12:3[0-9]:[0-5][0-9]\",\"VA3NEW\",\"40PH.BND\"\r\n$"))) << signIns;
    }
    {
        SCOPED_TRACE("ALT W, Ctrl-W, Del in the call field: the contact is wiped");
        for (const char* key : {"M-w", "C-w", "DC"}) {
            p.type("VE3AB");
            // The letters must be seen before the wipe key is sent; otherwise the field, empty
            // from the start, would pass without a wipe.
            ASSERT_TRUE(p.waitAt(11, 20, "VE3AB►")) << key;
            p.keys(key);
            ASSERT_TRUE(callFieldEmpty()) << key;
        }
    }
    {
        SCOPED_TRACE("Ctrl-X in a report field asks the report again; Ctrl-W on an empty one wipes the contact");
        p.type("VE3XYZ");
        p.keys("Enter");
        ASSERT_TRUE(p.waitShown("RCVD RST:"));
        p.type("59");
        ASSERT_TRUE(p.waitAt(11, 30, "59-ONT"));
        // Ctrl-X clears the report but keeps the call, which the next lines check; only Ctrl-W
        // then gives up the contact, and nothing reaches the log.
        p.keys("C-x");
        ASSERT_TRUE(p.waitAt(11, 30, "►........."));
        EXPECT_TRUE(p.waitAt(11, 20, "VE3XYZ"));
        p.keys("C-w");
        ASSERT_TRUE(callFieldEmpty());
        EXPECT_EQ(readFile(p.file("40PH.BND")), "");
    }
    {
        SCOPED_TRACE("CLOCKON: the next contact asks its time; CLOCKOFF: no more");
        p.type("CLOCKON");
        p.keys("Enter");
        ASSERT_TRUE(callFieldEmpty());
        ASSERT_NO_FATAL_FAILURE(phoneContact("VE3XYZ", "", "59-ONT", 1));
        // The time is asked after a contact is saved and belongs to the one that follows: 0930,
        // typed here after VE3XYZ, ends up in the record of W1AW.
        ASSERT_TRUE(p.waitAt(10, 10, "Enter Time"));
        p.type("0930");
        ASSERT_TRUE(p.waitAt(11, 12, "09:30"));
        p.keys("Enter");
        ASSERT_TRUE(callFieldEmpty());
        ASSERT_NO_FATAL_FAILURE(phoneContact("W1AW", "597", "59-#7", 2));
        ASSERT_TRUE(p.waitAt(10, 10, "Enter Time"));
        std::string log = readFile(p.file("40PH.BND"));
        ASSERT_EQ(log.size(), 82u);
        // The second record starts at byte 41. Its first 31 bytes are the call in 9, the received
        // report in 11, the sent report in 3 and the time in 8, each padded with blanks.
        EXPECT_EQ(log.substr(41, 31), std::string("W1AW     59-#7      59 09:30   "));
        // This time is meant for a third contact, which is never made; the field has to be filled
        // in to get back to the call field for CLOCKOFF.
        p.type("0931");
        p.keys("Enter");
        ASSERT_TRUE(callFieldEmpty());
        p.type("CLOCKOFF");
        p.keys("Enter");
        ASSERT_TRUE(callFieldEmpty());
        p.type("VE3");
        ASSERT_TRUE(p.waitAt(11, 20, "VE3►"));
        p.keys("M-w");  // a fresh contact starts at the call field, with no time field
        ASSERT_TRUE(callFieldEmpty());
        EXPECT_TRUE(p.waitAt(10, 12, "> 40PH Contact Data Entry <"));
        // With CLOCKOFF the row shows the running clock again, still on the time set with ALT T
        // and not on the 09:31 typed last.
        ASSERT_TRUE(p.waitFor([&] { return std::regex_match(p.at(11, 12, 8), std::regex("12:3[0-9]:[0-5][0-9]")); }, "the running clock on row 11"));
    }
    {
        SCOPED_TRACE("PRINTLOG: the whole log in the printer file");
        p.type("PRINTLOG");
        p.keys("Enter");
        // The closing line is awaited before the file is read, so the listing is complete when
        // W1AW is looked for in it.
        ASSERT_TRUE(p.waitFor([&] { return readFile(p.file("kestrel-print.txt")).find("END OF LOG PRINT FOR 40PH\r\n\f\r\n") != std::string::npos; },
                              "the end of the log print"));
        std::string printed = readFile(p.file("kestrel-print.txt"));
        EXPECT_NE(printed.find("\r\n       2 W1AW           59-#7         09:30         2 \r\n"), std::string::npos) << printed;
        ASSERT_TRUE(callFieldEmpty());
    }
    {
        SCOPED_TRACE("ALT L: the log list");
        p.keys("M-l");
        ASSERT_TRUE(p.waitAt(10, 5, "Cont.#"));
        EXPECT_TRUE(p.waitAt(10, 23, "Call Sign"));
        // The list runs from the newest contact down: W1AW, saved second, stands above VE3XYZ.
        EXPECT_TRUE(p.waitAt(12, 21, "W1AW"));
        EXPECT_TRUE(p.waitAt(13, 21, "VE3XYZ"));
        ASSERT_TRUE(p.waitShown("< Press any key to continue >"));
        p.keys("x");
        ASSERT_TRUE(callFieldEmpty());
        ASSERT_TRUE(p.waitAt(2, 55, "VO1/2 Nfld/Labrador"));
    }
    {
        SCOPED_TRACE("F8: the search of the text typed");
        p.type("VE3");
        p.keys("F8");
        ASSERT_TRUE(p.waitAt(10, 6, "Cont.#"));
        EXPECT_TRUE(p.waitAt(10, 35, "Call Sign"));
        // Only VE3XYZ matches the typed VE3, so it takes the first row of the list and the closing
        // message names the text searched for.
        EXPECT_TRUE(p.waitAt(12, 35, "VE3XYZ"));
        ASSERT_TRUE(p.waitShown("No more <VE3's> found."));
        p.keys("Enter");
        ASSERT_TRUE(callFieldEmpty());
        ASSERT_TRUE(p.waitGone("No more <"));
    }
    {
        SCOPED_TRACE("ALT K: the delete question; N keeps the contact, Y deletes it");
        p.keys("M-k");
        ASSERT_TRUE(p.waitAt(12, 40, "<<DELETE Y/N"));
        p.keys("n");
        ASSERT_TRUE(p.waitGone("<<DELETE"));
        // ALT K asks about the last contact, W1AW, whose record starts at byte 41 and must be
        // untouched after N.
        EXPECT_EQ(readFile(p.file("40PH.BND")).substr(41, 9), "W1AW     ");
        p.keys("M-k");
        ASSERT_TRUE(p.waitAt(12, 40, "<<DELETE Y/N"));
        p.keys("y");
        ASSERT_TRUE(p.waitGone("<<DELETE"));
        ASSERT_TRUE(callFieldEmpty());
        std::string log = readFile(p.file("40PH.BND"));
        // Deleting does not shorten the log: the record is overwritten with 41 zero bytes, so the
        // size stays at 82 and the first record keeps its place.
        ASSERT_EQ(log.size(), 82u);
        EXPECT_EQ(log.substr(41), std::string(41, '\0'));
        // The points are back to those of VE3XYZ alone, 10 for one contact.
        EXPECT_EQ(readFile(p.file("40PH.PNT")), "10,0,0,0,0,0,1,0,0,0,0,0,0,0,1,1,0,1,0,0,\"\",\"\",\"\"\r\n");
    }
    {
        SCOPED_TRACE("ALT Q answered N: back to the entry");
        p.keys("M-q");
        ASSERT_TRUE(p.waitShown("Quit and Exit to the shell Y/N"));
        p.keys("n");
        ASSERT_TRUE(callFieldEmpty());
        ASSERT_TRUE(p.waitGone("Quit and Exit"));
    }
    {
        SCOPED_TRACE("ERASEALL: N keeps everything, Y deletes the data files and ends the logger");
        p.type("ERASEALL");
        p.keys("Enter");
        ASSERT_TRUE(p.waitAt(12, 28, "A R E   Y O U   S U R E ?"));
        p.keys("n");
        // After N the logger is still running and its files are there, which the listing confirms
        // before the second ERASEALL.
        ASSERT_TRUE(callFieldEmpty());
        std::string before = listing(p.work());
        EXPECT_NE(before.find("Presband.dat"), std::string::npos);
        p.type("ERASEALL");
        p.keys("Enter");
        ASSERT_TRUE(p.waitAt(12, 28, "A R E   Y O U   S U R E ?"));
        p.keys("y");
        std::string status;
        ASSERT_TRUE(p.waitExit(status));
        EXPECT_EQ(status, "0");
        // The listing is compared whole, so a data file left behind fails as surely as a missing
        // one of these three.
        EXPECT_EQ(listing(p.work()), "Bonus.Dat\nkestrel-print.txt\nkestrel.lock\n");  // the lock file holds no data
        // These are tmux's own flags: the logger has left the alternate screen and the cursor is
        // visible again.
        EXPECT_EQ(p.format("#{alternate_on} #{cursor_flag}"), "0 1");
    }
}

// After the province the received report takes no more letters: "59-ALB" and then "VE1" typed
// is saved as "59-ALB", and counts Alberta.
TEST_P(Keys, TheReportTakesNothingAfterTheProvince) {
    p.run(KESTREL_PATH, "off", {classicFlow});
    ASSERT_TRUE(p.waitShown("Press SPACE BAR"));
    ASSERT_TRUE(p.passFirstStart("VE3KEY"));
    ASSERT_TRUE(callFieldEmpty());
    p.type("VE6XYZ");
    p.keys("Enter");
    ASSERT_TRUE(p.waitAt(11, 30, "►........."));
    // Enter on the empty report fills in 59 and the province of the VE6 call.
    p.keys("Enter");
    ASSERT_TRUE(p.waitAt(11, 30, "59-ALB     "));
    p.type("VE1");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // time to take them, were they taken
    // Nothing on the screen would change if the letters are refused, so there is no text to wait
    // for. All 11 cells of the report are compared, including the five blanks where "VE1" would
    // have gone.
    EXPECT_EQ(p.at(11, 30, 11), "59-ALB     ");
    p.keys("Enter Enter Enter");
    ASSERT_TRUE(p.waitFor([&] { return readFile(p.file("40PH.BND")).size() == 41; }, "the contact saved"));
    EXPECT_EQ(readFile(p.file("40PH.BND")).substr(9, 11), "59-ALB     ");
    // The 1 for the province is the tenth value here; a VE3 contact has it in the seventh, as in
    // the deletion check above.
    const std::string alberta = "10,0,0,0,0,0,0,0,0,1,0,0,0,0,1,1,0,1,0,0,\"\",\"\",\"\"\r\n";
    // The point file is written after the log record, so it is polled even though the log already
    // has its 41 bytes.
    EXPECT_TRUE(p.waitFor([&] { return readFile(p.file("40PH.PNT")) == alberta; }, "Alberta counted"));
    p.keys("M-q");
    ASSERT_TRUE(p.waitShown("Quit and Exit to the shell Y/N"));
    p.keys("y");
    std::string status;
    ASSERT_TRUE(p.waitExit(status));
}

// GoogleTest allows only letters, digits and underscores in these names, so the hyphenated
// terminal types are mapped to short ones. A third type would need a name of its own, since
// everything but the first becomes "xterm" and names must be unique.
INSTANTIATE_TEST_SUITE_P(Terms, Keys, ::testing::Values("tmux-256color", "xterm-256color"),
                         [](const auto& info) { return info.param == "tmux-256color" ? std::string("tmux") : std::string("xterm"); });

}  // namespace
}  // namespace e2e
