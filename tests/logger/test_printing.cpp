// The paper log: the whole-log listing, the live contact line and the printer switch.
#include <gtest/gtest.h>

#include "platform/format.h"

#include "logger/bandmode.h"
#include "logger/printing.h"
#include "logger/startup.h"
#include "tests/logger/harness.h"

using namespace testing_support;
using Lines = std::vector<std::string>;

namespace {

// Checks what the logger puts on paper, line by line, against expected lines built from header()
// and the contact texts. Some tests run a whole session: keys, text and checks are queued in order
// on the scripted platform, and runToEnd plays them through startLogger. Others load a state with
// loadState and call the print functions directly, setting its printer flag, line count and
// contact by hand. Both kinds need the contest files written first, and both read the result from
// the platform's record of printed output.
const std::string title40cw = "         Canada Day Log listing for 40CW as of 18:00\n";
const std::string headings = "  Cont   Callsign       RST-Prov      G.M.T.   Points        Frequency";
// The round brackets matter: with braces this would be the two characters "K=", because 75 would
// be taken as a character code.
const std::string rule(75, '=');

Lines header() { return {title40cw, headings, rule}; }

void append(Lines& to, const Lines& more) { to.insert(to.end(), more.begin(), more.end()); }

// Queues the quit keys and only then starts the logger, so whatever a test wants typed or checked
// must be queued before this call.
logger::ExitStatus runToEnd(LoggerRig& r) {
    r.io.press(kb::altQ);
    r.io.type("Y");
    return logger::startLogger(r.io);
}

// The number of contact n as "###,###" with the blank of its tab stop in front.
std::string number(int n) { return " " + numtext::masked("###,###", n); }

}  // namespace

TEST(WholeLog, EmptyLogPrintsHeaderAndEndLine) {
    LoggerRig r;
    writeFreshFileSet(r.dir, "40CW.BND");
    r.io.type("PRINTLOG\r");
    ASSERT_EQ(runToEnd(r).code, 0);
    Lines expected = header();
    append(expected, {"", "         END OF LOG PRINT FOR 40CW", "\f"});
    EXPECT_EQ(r.io.printedLines(), expected);
    // The comparison by lines does not show how the last line ends; the raw tail proves that the
    // final form feed is itself followed by a carriage return and line feed.
    EXPECT_EQ(r.io.printed.substr(r.io.printed.size() - 3), "\f\r\n");
}

TEST(WholeLog, HundredTwentyContactsOnPagesOfFifty) {
    LoggerRig r;
    writeFreshFileSet(r.dir, "40CW.BND");
    std::vector<logfiles::ContactRecord> log;
    // Pads the number to three digits, so 7 gives VE3A007. The subtraction is unsigned: a
    // four-digit number would wrap to a huge count and make the string constructor throw.
    auto call = [](int n) { return "VE3A" + std::string(3 - std::to_string(n).size(), '0') + std::to_string(n); };
    for (int n = 1; n <= 120; ++n) log.push_back(record(call(n), "599-ONT", "599", "17:00", 10));
    log[1] = record("VE1ABC", "599-ON/VE3", "599", "17:00", 10);  // portable: "/VE3" goes with the call
    log[2] = record("DL1AA", "599-#1", "599", "17:01", 2);
    writeLog(r.dir, "40CW.BND", log);
    auto pb = logfiles::readPresentBand(r.dir.path()).value;
    // The log holds one DX contact, with serial 1, so the next serial to send is 2.
    pb.dxSerial = 2;
    ASSERT_EQ(logfiles::writePresentBand(r.dir.path(), pb), FileError::none);

    r.io.type("PRINTLOG\r");
    r.io.check([](plat::ScriptedPlatform& io) {
        // Three heading lines, 120 contacts, two page breaks of a form feed and three heading
        // lines each, and three closing lines make 134.
        EXPECT_EQ(io.printedLines().size(), 3u + 120 + 2 * 4 + 3);  // the listing is complete
    });
    ASSERT_EQ(runToEnd(r).code, 0);

    // Contacts 2 and 3 are the records replaced above at indexes 1 and 2. The trailing blank
    // belongs to the expected line.
    auto line = [&](int n) {
        if (n == 2) return number(2) + " VE1ABC/VE3     599-ON        17:00         10 ";
        if (n == 3) return number(3) + " DL1AA          599-#1        17:01         2 ";
        return number(n) + " " + call(n) + "        599-ONT       17:00         10 ";
    };
    Lines expected = header();
    for (int n = 1; n <= 120; ++n) {
        expected.push_back(line(n));
        // Breaks follow contacts 50 and 100, so the pages hold 50, 50 and 20 contacts.
        if (n % 50 == 0) {
            expected.push_back("\f");
            append(expected, header());
        }
    }
    append(expected, {"", "         END OF LOG PRINT FOR 40CW", "\f"});
    EXPECT_EQ(r.io.printedLines(), expected);
}

TEST(WholeLog, FrequencyEndingsWithARadio) {
    LoggerRig r;
    writeFreshFileSet(r.dir, "40CW.BND");
    auto pb = logfiles::readPresentBand(r.dir.path()).value;
    pb.radioModel = 1;
    ASSERT_EQ(logfiles::writePresentBand(r.dir.path(), pb), FileError::none);
    auto kHz = record("VE3AAA", "599-ONT", "599", "17:00", 10);
    kHz.frequency = "7025";
    auto metres = record("VE3BBB", "599-ONT", "599", "17:00", 10);
    metres.frequency = "2";
    writeLog(r.dir, "40CW.BND", {kHz, metres});
    auto st = loadState(r.io);
    logger::printWholeLog(*st);
    EXPECT_EQ(st->printedLines, 2);  // the count goes on after the listing
    Lines lines = r.io.printedLines();
    // Three heading lines, two contacts and three closing lines. The assertion stops the test
    // before the indexing below could run past the end.
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[3], number(1) + " VE3AAA         599-ONT       17:00         10       7025 kHz.");
    EXPECT_EQ(lines[4], number(2) + " VE3BBB         599-ONT       17:00         10       2 Metres");
}

TEST(LiveLine, Layouts) {
    struct Case {
        std::string call, received;
        bool dx;
        int points;
        std::string line;
    };
    const Case cases[] = {
        {"VE3XYZ", "599-ONT", false, 10, "     12  VE3XYZ         599-ONT        18:00     10 "},
        {"VE3RAC", "599-ONT", false, 20, "     12  VE3RAC         599-ONT        18:00     20 "},
        {"DL1ABC", "599-#12", true, 2, "     12  DL1ABC         599-#12/0007   18:00      2 "},
        {"VE1ABC", "599-ON/VE3", false, 10, "     12  VE1ABC/VE3     599-ON         18:00     10 "},
        // The report and the sent serial run past column 40: one blank, and the line stays whole.
        {"DL1ABC", "599-#123456", true, 2, "     12  DL1ABC         599-#123456/0007 18:00    2 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        LoggerRig r;
        writeFreshFileSet(r.dir, "40CW.BND");
        auto st = loadState(r.io);
        st->printerFlag = 1;
        // Neither 0 nor close to 50: at 0 a form feed and the header would come before the
        // contact, and the comparison with a single line would fail.
        st->printedLines = 7;
        st->nextContact = 12;
        // Goes on paper as four digits after the received report, "/0007", but only in the cases
        // with dx set.
        st->presband.dxSerial = 7;
        st->call.call = c.call;
        st->call.dx = c.dx;
        st->contact.received = c.received;
        // The 40 seconds are dropped on paper, not rounded: the line shows 18:00.
        r.io.setClock(2026, 7, 1, 18, 0, 40);
        logger::printContactLine(*st, c.points, "");
        EXPECT_EQ(r.io.printedLines(), Lines{c.line});
        EXPECT_EQ(st->printedLines, 8);
    }
}

// A band change adds three to the count and a contact adds one: 45, 48, 49, 52. Only the contact
// line wraps the count, and it must do so at 50 or beyond, since a band note can jump over 50
// itself.
TEST(LiveLine, CounterWrapsAtFiftyWithBandNotesBetween) {
    LoggerRig r;
    writeFreshFileSet(r.dir, "40CW.BND");
    auto st = loadState(r.io);
    st->printerFlag = 1;
    st->call.call = "VE3XYZ";
    st->contact.received = "599-ONT";
    st->printedLines = 45;
    logger::printBandChange(*st);  // 48
    logger::printContactLine(*st, 10, "");  // 49
    logger::printBandChange(*st);  // 52: past the page
    EXPECT_EQ(st->printedLines, 52);
    logger::printContactLine(*st, 10, "");
    EXPECT_EQ(st->printedLines, 0);
    // Drops the earlier output so that the comparison covers just the new page.
    r.io.printed.clear();
    logger::printContactLine(*st, 10, "");  // a new page first
    EXPECT_EQ(st->printedLines, 1);
    Lines expected = {"\f"};
    append(expected, header());
    expected.push_back("      1  VE3XYZ         599-ONT        18:00     10 ");
    EXPECT_EQ(r.io.printedLines(), expected);
}

TEST(Printer, SwitchedOnPrintsAHeaderAndTheFirstContactStartsAPage) {
    LoggerRig r;
    writeFreshFileSet(r.dir, "40CW.BND");
    r.io.press(kb::altP);
    r.io.check([](plat::ScriptedPlatform& io) {
        // The blank after ON fills the field to the width of "Printer OFF", so no letter of the
        // longer text stays on screen.
        EXPECT_EQ(screenRow(io, 11, 41, 51), "Printer ON ");
        EXPECT_EQ(io.printedLines().size(), 3u);
    });
    r.io.type("VE3XYZ\r\r\r\r\r");
    r.io.press(kb::altP);
    r.io.check([](plat::ScriptedPlatform& io) { EXPECT_EQ(screenRow(io, 11, 41, 51), "Printer OFF"); });
    r.io.type("VE3ABC\r\r\r\r\r");  // not printed
    ASSERT_EQ(runToEnd(r).code, 0);
    // The header appears twice: switching on prints one without counting a contact line, so the
    // first contact still finds the count at 0 and starts a new page.
    Lines expected = header();
    expected.push_back("\f");
    append(expected, header());
    expected.push_back("      1  VE3XYZ         599-ONT        18:00     10 ");
    EXPECT_EQ(r.io.printedLines(), expected);
    // The second contact is missing from the paper but must still be in the log file.
    EXPECT_EQ(logfiles::readContact(r.dir.path(), "40CW.BND", 2).value.call, "VE3ABC");
}

TEST(Printer, NotReadyNeverStopsContactEntry) {
    LoggerRig r;
    writeFreshFileSet(r.dir, "40CW.BND");
    r.io.printerReady = false;
    r.io.press(kb::altP);
    r.io.type("VE3XYZ\r\r\r\r\r");
    r.io.check([](plat::ScriptedPlatform& io) {
        EXPECT_EQ(screenRow(io, 10, 2, 35), "Select Printer or Check for paper.");
    });
    r.io.type("PRINTLOG\r");
    r.io.check([](plat::ScriptedPlatform& io) {
        EXPECT_EQ(screenRow(io, 10, 2, 39), "CHECK Printer is SELECTED & has paper.");
    });
    ASSERT_EQ(runToEnd(r).code, 0);
    // Neither the switch, the contact nor PRINTLOG may leave a byte on paper, while the contact is
    // still saved and counted below.
    EXPECT_EQ(r.io.printed, "");
    EXPECT_EQ(logfiles::readContact(r.dir.path(), "40CW.BND", 1).value.call, "VE3XYZ");
    EXPECT_EQ(logfiles::readPointTally(r.dir.path(), "40CW.PNT").value.contacts, 1);
}

// Records may hold any byte; the paper gets none that moves the head, ejects a page or commands
// the printer: each control byte of a field is one '?', and every contact stays on its line.
TEST(Printer, ControlBytesFromRecordsNeverReachThePaper) {
    LoggerRig r;
    writeFreshFileSet(r.dir, "40CW.BND");
    auto pb = logfiles::readPresentBand(r.dir.path()).value;
    pb.operatorCall = "VE3\x1b]0;T\x07";
    ASSERT_EQ(logfiles::writePresentBand(r.dir.path(), pb), FileError::none);
    // The literals are split after \x9b and the second \x1b because a hex escape takes in every
    // hex digit that follows: the 2 and the c would otherwise become part of it.
    logfiles::ContactRecord planted = record("VE3\r\nX\f", "\x1b]0;T\x07\x9b" "2J", "\t\b", "\x0c\x1b" "c", 0);
    planted.frequency = "\x1b[5i";
    writeLog(r.dir, "40CW.BND", {planted});
    auto st = loadState(r.io);
    logger::printWholeLog(*st);
    st->printerFlag = 1;
    st->call.call = "VE3\x1b[2J";
    st->contact.received = "599-\x07ON\r";
    logger::printContactLine(*st, 10, "");
    logger::printBandChange(*st);

    std::string layout;
    for (char c : r.io.printed) {
        // Where char is signed, bytes from 0x80 up are negative and would all pass the "below
        // 0x20" test, printable ones included.
        unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f || (u >= 0x80 && u < 0xa0)) layout += c;
    }
    // Only the bytes the layout itself uses may remain. A planted line end or form feed would pass
    // here too, so the exact lines below are needed as well.
    EXPECT_EQ(layout.find_first_not_of("\r\n\f"), std::string::npos) << ::testing::PrintToString(r.io.printed);
    Lines lines = r.io.printedLines();
    ASSERT_GE(lines.size(), 10u);
    // One line for the record, its fields in their columns.
    EXPECT_EQ(lines[3], number(1) + " VE3??X?        ?]0;T??2J     ??c           0        ?[5i");
    // The blank line before the end line comes directly after the record, so its planted line ends
    // did not split it.
    EXPECT_EQ(lines[4], "");
    // No new header precedes this contact, because the listing left the line count at 1.
    EXPECT_EQ(lines[7], "      2  VE3?[2J        599-?ON?       18:00     10 ");
    EXPECT_EQ(lines[lines.size() - 2], "Band Changed to 40CW at 18:00:00 by VE3?]0;T?");
}
