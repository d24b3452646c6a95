// A whole contest through the terminal: the logger's first start, contacts of every kind on
// three logs, a restart that resumes, then tallyup's entry screens and the mail-in files. The
// files left behind are compared whole with the hand-written ones in expected/.
#include <time.h>

#include <regex>
#include <sstream>

#include "tests/e2e/pane.h"

namespace e2e {
namespace {

const fs::path expected = E2E_EXPECTED_DIR;
const std::string emptyCallField = "►.......";
const std::string emptyTimeField = "►...";
const std::string emptyReportField = "►.........";

// The expected text files are kept with plain line ends; the programs write CR LF.
std::string crlf(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

std::string expectedText(const std::string& name) { return crlf(readFile(expected / name)); }

// A contact file written out from its readable form: one record a line, the fields
// call|report|sent|time|frequency|points at their stored widths.
std::string expectedRecords(const std::string& name) {
    std::stringstream in(readFile(expected / name));
    std::string line, out;
    const size_t widths[] = {9, 11, 3, 8, 8};
    while (std::getline(in, line)) {
        std::stringstream fields(line);
        std::string f;
        std::string record;
        for (size_t w : widths) {
            std::getline(fields, f, '|');
            EXPECT_EQ(f.size(), w) << name << ": " << line;
            record += f;
        }
        std::getline(fields, f);
        int points = std::stoi(f);
        record += static_cast<char>(points & 0xff);
        record += static_cast<char>((points >> 8) & 0xff);
        out += record;
    }
    return out;
}

std::string today() {
    time_t now = time(nullptr);
    struct tm tm {};
    localtime_r(&now, &tm);
    char buf[16];
    strftime(buf, sizeof buf, "%m-%d-%Y", &tm);
    return buf;
}

size_t fileSize(const fs::path& p) {
    std::error_code ec;
    auto n = fs::file_size(p, ec);
    return ec ? 0 : static_cast<size_t>(n);
}

class Contest : public ::testing::Test {
protected:
    Contest() : p("tmux-256color") {}

    // The time field of a contact, typed as four digits.
    void time(const std::string& hhmm) {
        ASSERT_TRUE(p.waitAt(10, 10, "Enter Time"));
        ASSERT_TRUE(p.waitAt(11, 12, emptyTimeField));
        p.type(hhmm);
        ASSERT_TRUE(p.waitAt(11, 12, hhmm.substr(0, 2) + ":" + hhmm.substr(2)));
        p.keys("Enter");
        ASSERT_TRUE(p.waitAt(11, 20, emptyCallField));
    }
    // The received report as typed (empty: Enter for the default) into an empty field.
    void reports(const std::string& typed, const std::string& shown, const std::string& log, size_t records) {
        ASSERT_TRUE(p.waitAt(11, 30, emptyReportField));
        if (typed.empty()) {
            p.keys("Enter");
        } else {
            p.type(typed);
        }
        ASSERT_NO_FATAL_FAILURE(finish(shown, log, records));
    }
    // The received report showing `shown` is taken, then the default sent report, and the
    // contact is saved: its contact file is one record longer.
    void finish(const std::string& shown, const std::string& log, size_t records) {
        ASSERT_TRUE(p.waitAt(11, 30, shown));
        p.keys("Enter");
        ASSERT_TRUE(p.waitAt(11, 42, "►"));
        p.keys("Enter");
        const std::string sent = log.find("PH") != std::string::npos ? "59" : "599";
        ASSERT_TRUE(p.waitAt(11, 42, sent));
        p.keys("Enter");
        ASSERT_TRUE(p.waitFor([&] { return fileSize(p.file(log + ".BND")) == records * 41; },
                              log + ".BND with " + std::to_string(records) + " records"));
    }
    void contact(const std::string& hhmm, const std::string& call, const std::string& typed, const std::string& shown,
                 const std::string& log, size_t records) {
        SCOPED_TRACE(call);
        ASSERT_NO_FATAL_FAILURE(time(hhmm));
        p.type(call);
        p.keys("Enter");
        ASSERT_NO_FATAL_FAILURE(reports(typed, shown, log, records));
    }
    void quitLogger() {
        p.keys("M-q");
        ASSERT_TRUE(p.waitShown("Quit and Exit to the shell Y/N"));
        p.keys("y");
        std::string status;
        ASSERT_TRUE(p.waitExit(status));
        EXPECT_EQ(status, "0");
        EXPECT_EQ(p.format("#{alternate_on} #{cursor_flag}"), "0 1");
        EXPECT_EQ(p.leftover(), "");
    }
    // A one-field form of tallyup: its text typed over what it offers, then Enter.
    void answer(int row, int col, const std::string& text) {
        ASSERT_TRUE(p.waitFor([&] { return p.format("#{cursor_y} #{cursor_x}") == std::to_string(row - 1) + " " + std::to_string(col - 1); },
                              "the cursor at row " + std::to_string(row) + ", column " + std::to_string(col)));
        if (!text.empty()) p.type(text);
        p.keys("Enter");
    }

    Pane p;
};

TEST_F(Contest, LoggedPreparedAndMailedIn) {
    const std::string dateBefore = today();

    // First start in an empty directory: title screen, file set, sign-in.
    p.run(KESTREL_PATH, "off", {classicFlow});
    ASSERT_TRUE(p.waitAt(12, 15, "Press SPACE BAR for latest Version update news"));
    p.keys("x");
    ASSERT_TRUE(p.waitAt(3, 34, "K E S T R E L"));
    p.keys("x");
    ASSERT_TRUE(p.waitShown("OPERATOR | "));
    ASSERT_TRUE(p.waitShown("Enter YOUR CALL for log."));
    EXPECT_TRUE(p.waitAt(12, 14, "No contacts logged for 40PH"));
    p.type("VE3KES");
    p.keys("Enter");
    ASSERT_TRUE(p.waitGone("Enter YOUR CALL"));
    ASSERT_TRUE(p.waitAt(11, 20, emptyCallField));

    // Typed times from here on; a fresh contact asks its time first.
    p.type("CLOCKON");
    p.keys("Enter");
    ASSERT_TRUE(p.waitAt(11, 20, emptyCallField));
    p.keys("M-w");
    ASSERT_TRUE(p.waitAt(10, 10, "Enter Time"));
    p.type("2360");
    ASSERT_TRUE(p.waitAt(11, 12, "23:60"));
    p.keys("Enter");  // minutes above 59: asked again
    ASSERT_TRUE(p.waitAt(11, 12, emptyTimeField));

    // 40 m phone.
    ASSERT_TRUE(p.waitAt(6, 35, " 4 0   P H O N E "));
    ASSERT_NO_FATAL_FAILURE(contact("1400", "VE3XYZ", "", "59-ONT", "40PH", 1));
    ASSERT_NO_FATAL_FAILURE(contact("1401", "VE3RAC", "", "59-ONT", "40PH", 2));
    {
        SCOPED_TRACE("DX: serial number marker, Enter refused without the number");
        ASSERT_NO_FATAL_FAILURE(time("1402"));
        p.type("W1AW");
        p.keys("Enter");
        ASSERT_TRUE(p.waitAt(8, 35, "DX contact 0001"));
        ASSERT_TRUE(p.waitAt(11, 30, emptyReportField));
        p.type("59");
        ASSERT_TRUE(p.waitAt(11, 30, "59-#"));
        ASSERT_TRUE(p.waitAt(12, 30, "Need Serial Nbr"));
        p.keys("Enter");
        p.type("12");
        ASSERT_TRUE(p.waitAt(11, 30, "59-#12"));
        p.keys("BSpace BSpace");
        ASSERT_TRUE(p.waitAt(11, 30, "59-#◄"));
        p.type("12");
        ASSERT_NO_FATAL_FAILURE(finish("59-#12", "40PH", 3));
    }
    {
        SCOPED_TRACE("VE1: the province must be typed; ON is refused, NS taken");
        ASSERT_NO_FATAL_FAILURE(time("1403"));
        p.type("VE1ABC");
        p.keys("Enter");
        ASSERT_TRUE(p.waitAt(11, 30, emptyReportField));
        p.type("59");
        ASSERT_TRUE(p.waitAt(11, 30, "59- "));
        ASSERT_TRUE(p.waitAt(10, 4, "VE1's require you to add NB, NS, PEI or NFLD"));
        p.type("ON");
        ASSERT_TRUE(p.waitAt(11, 30, "59-ON"));
        p.keys("Enter");
        ASSERT_TRUE(p.waitAt(11, 30, emptyReportField));
        p.type("59");
        ASSERT_TRUE(p.waitAt(11, 30, "59- "));
        p.type("NS");
        ASSERT_NO_FATAL_FAILURE(finish("59-NS", "40PH", 4));
    }
    {
        SCOPED_TRACE("portable: VE7ABC/VE3 counts as Ontario");
        ASSERT_NO_FATAL_FAILURE(time("1404"));
        p.type("VE7ABC/");
        ASSERT_TRUE(p.waitAt(10, 6, "What Prefix is VE7ABC portable in?? IE: VE3 etc"));
        p.type("VE3");
        p.keys("Enter");
        ASSERT_TRUE(p.waitAt(11, 20, "VE7ABC/VE3 ►"));  // the report a blank after the call
        p.keys("Enter");
        ASSERT_NO_FATAL_FAILURE(finish(" 59-ONT", "40PH", 5));
    }
    {
        SCOPED_TRACE("special prefix: CK2ABC in call area 2");
        ASSERT_NO_FATAL_FAILURE(time("1405"));
        p.type("CK2ABC");
        p.keys("Enter");
        ASSERT_TRUE(p.waitAt(10, 55, "Special Canadian Prefix"));
        EXPECT_TRUE(p.waitAt(14, 58, "for CK2ABC"));
        p.type("2");
        p.keys("Enter");
        ASSERT_NO_FATAL_FAILURE(reports("", "59-PQ", "40PH", 6));
    }
    {
        SCOPED_TRACE("a dupe is refused");
        ASSERT_NO_FATAL_FAILURE(time("1406"));
        p.type("VE3XYZ");
        p.keys("Enter");
        ASSERT_TRUE(p.waitAt(10, 41, "<<D U P E"));
        EXPECT_TRUE(p.waitAt(10, 20, "VE3XYZ"));
        p.keys("x");
        ASSERT_TRUE(p.waitAt(10, 10, "Enter Time"));
        EXPECT_EQ(fileSize(p.file("40PH.BND")), 6u * 41);
    }
    ASSERT_NO_FATAL_FAILURE(contact("1406", "VE4AAA", "", "59-MAN", "40PH", 7));
    {
        SCOPED_TRACE("Home right after a save: the call waits on CW, then the log goes back to phone");
        p.keys("Home");
        ASSERT_TRUE(p.waitAt(6, 35, "    4 0    C W   "));
        ASSERT_NO_FATAL_FAILURE(time("1407"));
        ASSERT_TRUE(p.waitAt(11, 20, "VE4AAA"));
        EXPECT_TRUE(p.waitAt(11, 33, "◄◄◄◄needed on 40CW"));
        EXPECT_TRUE(p.waitAt(12, 42, "NEW MULT!"));
        p.keys("Enter");
        ASSERT_NO_FATAL_FAILURE(reports("", "599-MAN", "40CW", 1));
        // The next contact begins on 40 m phone again: its last contacts are back.
        ASSERT_NO_FATAL_FAILURE(time("1408"));
        ASSERT_TRUE(p.waitAt(12, 20, "VE4AAA    59-MAN "));
        EXPECT_EQ(readFile(p.file("Presband.dat")).substr(0, 11), "\"40PH.BND\",");
    }
    {
        SCOPED_TRACE("band change: three logs up, to 20 m CW");
        for (const char* title : {"    4 0    C W   ", " 2 0   P H O N E ", "    2 0    C W   "}) {
            p.keys("PPage");
            ASSERT_TRUE(p.waitAt(6, 35, title));
            ASSERT_TRUE(p.waitAt(10, 10, "Enter Time"));
        }
    }
    ASSERT_NO_FATAL_FAILURE(contact("1500", "DL1ABC", "59915", "599-#15", "20CW", 1));
    ASSERT_NO_FATAL_FAILURE(contact("1501", "JA1XYZ", "599120", "599-#120", "20CW", 2));
    ASSERT_NO_FATAL_FAILURE(contact("1502", "VE3XYZ", "", "599-ONT", "20CW", 3));
    ASSERT_NO_FATAL_FAILURE(contact("1503", "VO1AA", "", "599-NFLD", "20CW", 4));
    ASSERT_TRUE(p.waitAt(10, 10, "Enter Time"));
    ASSERT_NO_FATAL_FAILURE(quitLogger());
    EXPECT_EQ(readFile(p.file("Presband.dat")).substr(0, 23), "\"20CW.BND\",\"VE3KES\",4\r\n");
    EXPECT_EQ(listing(p.work()), readFile(expected / "files-logger.txt"));

    // The restart resumes: same log, no title, no sign-in, the DX serial counting on.
    p.run(KESTREL_PATH, "off", {classicFlow});
    ASSERT_TRUE(p.waitAt(11, 20, emptyCallField));
    EXPECT_TRUE(p.waitAt(6, 35, "    2 0    C W   "));
    EXPECT_TRUE(p.waitAt(11, 5, "     5"));
    EXPECT_TRUE(p.waitAt(5, 7, "Total Contacts =       12"));
    EXPECT_TRUE(p.waitGone("Enter YOUR CALL", 200));
    p.type("CLOCKON");
    p.keys("Enter");
    ASSERT_TRUE(p.waitAt(11, 20, emptyCallField));
    p.keys("M-w");
    {
        SCOPED_TRACE("K1ABC");
        ASSERT_NO_FATAL_FAILURE(time("1510"));
        p.type("K1ABC");
        p.keys("Enter");
        ASSERT_TRUE(p.waitAt(8, 35, "DX contact 0004"));
        ASSERT_NO_FATAL_FAILURE(reports("5997", "599-#7", "20CW", 5));
    }
    ASSERT_NO_FATAL_FAILURE(contact("1511", "ve6xyz", "", "599-ALB", "20CW", 6));  // small letters are taken as capitals
    EXPECT_TRUE(p.waitAt(8, 6, " TOTAL SCORE =        944"));
    ASSERT_NO_FATAL_FAILURE(quitLogger());

    // Everything the logger leaves, compared whole.
    EXPECT_EQ(readFile(p.file("40PH.BND")), expectedRecords("40PH.BND.txt"));
    EXPECT_EQ(readFile(p.file("40CW.BND")), expectedRecords("40CW.BND.txt"));
    EXPECT_EQ(readFile(p.file("20CW.BND")), expectedRecords("20CW.BND.txt"));
    EXPECT_EQ(readFile(p.file("20PH.BND")), "");
    const std::string newPoints = expectedText("new.PNT.txt");
    for (const char* band : {"160", "80", "40", "20", "15", "10", "6", "2"}) {
        for (const char* mode : {"PH", "CW"}) {
            std::string name = std::string(band) + mode + ".PNT";
            std::string want = fs::exists(expected / (name + ".txt")) ? expectedText(name + ".txt") : newPoints;
            EXPECT_EQ(readFile(p.file(name)), want) << name;
        }
    }
    EXPECT_EQ(readFile(p.file("Presband.dat")), expectedText("Presband.dat"));
    EXPECT_EQ(readFile(p.file("BandList.dat")), expectedText("BandList.dat"));
    EXPECT_EQ(readFile(p.file("Bonus.Dat")), "");
    // Sign-in lines carry the time of day they were made.
    std::string signIns = std::regex_replace(readFile(p.file("Operator.dat")), std::regex("\"[0-2][0-9]:[0-5][0-9]:[0-5][0-9]\""), "\"HH:MM:SS\"");
    EXPECT_EQ(signIns, expectedText("Operator.dat"));

    // tallyup: the three entry screens, the score, the mail-in files.
    p.run(TALLYUP_PATH);
    ASSERT_TRUE(p.waitAt(3, 2, "[Contest Information]"));
    EXPECT_TRUE(p.waitAt(1, 1, " RAC CANADA DAY CONTEST LOG PREPARATION MODULE "));
    ASSERT_NO_FATAL_FAILURE(answer(5, 19, ""));  // the C offered: Canada Day
    ASSERT_NO_FATAL_FAILURE(answer(6, 8, "1999"));
    ASSERT_NO_FATAL_FAILURE(answer(9, 2, "Maple Leaf Radio Club VE3MLR"));
    ASSERT_NO_FATAL_FAILURE(answer(12, 13, "m"));
    ASSERT_NO_FATAL_FAILURE(answer(13, 16, "s"));
    ASSERT_NO_FATAL_FAILURE(answer(14, 13, "h"));
    ASSERT_TRUE(p.waitAt(4, 2, "[Chief Operation Information]"));
    EXPECT_TRUE(p.waitAt(2, 18, "Multi-Operator Single Transmitter High Power"));
    EXPECT_EQ(readFile(p.file("ClubName.DAT")), expectedText("ClubName.DAT"));
    ASSERT_NO_FATAL_FAILURE(answer(6, 13, "ve3abc"));
    ASSERT_NO_FATAL_FAILURE(answer(8, 13, "Alex Brown"));
    ASSERT_TRUE(p.waitAt(10, 2, "[Other Operators Call Signs]"));
    ASSERT_NO_FATAL_FAILURE(answer(12, 7, "ve3kes"));
    ASSERT_NO_FATAL_FAILURE(answer(14, 7, ""));
    ASSERT_TRUE(p.waitFor([&] { return p.format("#{cursor_y} #{cursor_x}") == "15 6"; }, "the cursor in operator #3"));
    p.type(" va3zzz");
    p.keys("NPage");  // to the last of the fifteen, where Enter ends the form
    ASSERT_NO_FATAL_FAILURE(answer(20, 54, ""));
    ASSERT_TRUE(p.waitAt(4, 2, "[Address Information]"));
    ASSERT_NO_FATAL_FAILURE(answer(6, 19, "12 Main Street"));
    ASSERT_NO_FATAL_FAILURE(answer(8, 19, "Ottawa"));
    ASSERT_NO_FATAL_FAILURE(answer(10, 19, "on"));
    ASSERT_NO_FATAL_FAILURE(answer(12, 19, "k1a 0b1"));
    ASSERT_TRUE(p.waitShown("< M E N U    I T E M S >"));
    EXPECT_TRUE(p.waitAt(22, 30, "Alex Brown - VE3ABC"));
    EXPECT_TRUE(p.waitAt(24, 30, "Ottawa, ON"));

    p.keys("3");  // no score yet: the score screen and the breakdown come first
    ASSERT_TRUE(p.waitShown(">Press any key for Score Breakdown<"));
    EXPECT_TRUE(p.waitShown("F I N A L  S C O R E :       118 X  8  =       944 TOTAL SCORED POINTS", 100));
    p.keys("x");
    ASSERT_TRUE(p.waitAt(3, 25, "S C O R E     B R E A K D O W N"));
    EXPECT_TRUE(p.waitAt(24, 1, "  TOTALS         9       1            4         14          8            118"));
    EXPECT_TRUE(p.waitAt(11, 1, "  40PH           5       1            1          7          4             72"));
    p.keys("x");
    ASSERT_TRUE(p.waitAt(25, 1, "Upload VE3ABC.log to RAC. Also written: .sum .cbr .adi. Press any Key."));
    const std::string dateAfter = today();
    p.keys("x");
    ASSERT_TRUE(p.waitShown("< M E N U    I T E M S >"));
    p.keys("5");
    std::string status;
    ASSERT_TRUE(p.waitExit(status));
    EXPECT_EQ(status, "0");
    EXPECT_EQ(p.format("#{alternate_on} #{cursor_flag}"), "0 1");
    EXPECT_EQ(p.leftover(), "");

    // The summary carries the day it was written: today's (or yesterday's, past midnight).
    std::string summary = readFile(p.file("VE3ABC.sum"));
    std::smatch printed;
    ASSERT_TRUE(std::regex_search(summary, printed, std::regex("Printed: ([0-9]{2}-[0-9]{2}-[0-9]{4})\r\n")));
    EXPECT_TRUE(printed[1] == dateBefore || printed[1] == dateAfter) << printed[1];
    summary = std::regex_replace(summary, std::regex("Printed: [0-9]{2}-[0-9]{2}-[0-9]{4}"), "Printed: MM-DD-YYYY");
    EXPECT_EQ(summary, expectedText("VE3ABC.sum"));
    EXPECT_EQ(readFile(p.file("VE3ABC.cbr")), expectedText("VE3ABC.cbr"));
    EXPECT_EQ(readFile(p.file("VE3ABC.log")), expectedText("VE3ABC.log"));
    // The ADIF header carries the moment of writing, UTC.
    const std::string adif = std::regex_replace(readFile(p.file("VE3ABC.adi")),
                                                std::regex("<CREATED_TIMESTAMP:15>[0-9]{8} [0-9]{6} "),
                                                "<CREATED_TIMESTAMP:15>YYYYMMDD HHMMSS ");
    EXPECT_EQ(adif, expectedText("VE3ABC.adi"));
    EXPECT_EQ(listing(p.work()), readFile(expected / "files-final.txt"));
    // The answers kept for the next run: all of them here, the station's own for the user.
    EXPECT_EQ(readFile(p.file("EntryInfo.dat")), readFile(expected / "EntryInfo.dat"));
    EXPECT_EQ(readFile(p.configDir() / "station.txt"), readFile(expected / "station.txt"));
}

// Back on phone after a call carried to CW, the band title must say phone: the operator
// reads the log he is typing into from it.
TEST(CrossMode, TitleFollowsTheReturnToPhone) {
    Pane p("tmux-256color");
    p.run(KESTREL_PATH, "off", {classicFlow});
    ASSERT_TRUE(p.waitShown("Press SPACE BAR"));
    ASSERT_TRUE(p.passFirstStart("VE3KES"));
    ASSERT_TRUE(p.waitAt(11, 20, emptyCallField));
    p.type("VE3XYZ");
    p.keys("Enter Enter Enter Enter Enter");
    ASSERT_TRUE(p.waitFor([&] { return fileSize(p.file("40PH.BND")) == 41; }, "the contact saved on 40PH"));
    p.keys("Home");
    ASSERT_TRUE(p.waitAt(11, 33, "◄◄◄◄needed on 40CW"));
    ASSERT_TRUE(p.waitAt(6, 35, "    4 0    C W   "));
    p.keys("Enter Enter Enter Enter Enter");
    ASSERT_TRUE(p.waitFor([&] { return fileSize(p.file("40CW.BND")) == 41; }, "the contact saved on 40CW"));
    // The return: the phone log's last contact and Presband.dat show it.
    ASSERT_TRUE(p.waitAt(12, 20, "VE3XYZ    59-ONT "));
    EXPECT_EQ(readFile(p.file("Presband.dat")).substr(0, 11), "\"40PH.BND\",");
    EXPECT_TRUE(p.waitAt(6, 35, " 4 0   P H O N E ", 1000));
    // What the operator types next goes to phone, whatever the title said.
    p.type("VE3ABC");
    p.keys("Enter Enter Enter Enter Enter");
    EXPECT_TRUE(p.waitFor([&] { return fileSize(p.file("40PH.BND")) == 82; }, "the next contact saved on 40PH"));
    EXPECT_EQ(fileSize(p.file("40CW.BND")), 41u);
}

}  // namespace
}  // namespace e2e
