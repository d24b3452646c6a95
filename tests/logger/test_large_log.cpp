// A log at the size it may reach: 100 000 contacts, made by the test, through the whole
// program. The contact file and the side file take one record and one line per change, the
// numbers show in six places, the log refuses the contact after its last, and tallyup and the
// start-up repair go over every contact.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "common/sidefile.h"
#include "logger/startup.h"
#include "logger/tables.h"
#include "prep/exportdata.h"
#include "prep/mailin.h"
#include "prep/score.h"
#include "tests/logger/harness.h"

using namespace testing_support;

namespace {

constexpr int full = logger::maxContacts;
constexpr const char* log = "40CW.BND";
constexpr const char* side = "40CW.QSD";

// Four letters from n: contact n's call is VE3 and these, so that no text of four letters is in
// two calls.
std::string letters(int n) {
    std::string s(4, 'A');
    for (int i = 3; i >= 0; --i, n /= 26) s[static_cast<size_t>(i)] = static_cast<char>('A' + n % 26);
    return s;
}

std::string callOf(int n) { return "VE3" + letters(n); }

// A contest whose current log holds count Canadian contacts, with the point file and the side
// file (a line per contact, as the saves leave them) that agree with them.
struct LargeLog : LoggerRig {
    explicit LargeLog(int count) {
        writeFreshFileSet(dir, log);
        std::vector<logfiles::ContactRecord> records;
        std::string bytes;
        sidefile::SideLog lines;
        for (int n = 1; n <= count; ++n) {
            records.push_back(record(callOf(n), "599-ONT", "599", "17:00", 10));
            const logfiles::RecordBytes b = logfiles::encodeContact(records.back());
            bytes.append(reinterpret_cast<const char*>(b.data()), b.size());
            lines.put(n, sidefile::saved(callOf(n), "2026-07-01T17:00:00Z", false, std::nullopt, 1000 + n));
        }
        EXPECT_EQ(logfiles::replaceFile(dir.path(), log, bytes), FileError::none);
        EXPECT_EQ(sidefile::rewrite(dir.path(), log, lines), FileError::none);
        EXPECT_EQ(logfiles::writePointTally(dir.path(), "40CW.PNT", rules::recountTally(records, rules::PointValues{})),
                  FileError::none);
    }
    logger::ExitStatus run() {
        io.press(kb::altQ);
        io.type("Y");
        return logger::startLogger(io);
    }
    logfiles::ContactRecord rec(int n) const { return logfiles::readContact(dir.path(), log, n).value; }
    sidefile::SideLog lines() const { return sidefile::read(dir.path(), log).value.log; }
    double contacts() const { return logfiles::readPointTally(dir.path(), "40CW.PNT").value.contacts; }
    ino_t inode(const char* name) const {
        struct stat s {};
        return ::stat(dir.file(name).c_str(), &s) == 0 ? s.st_ino : 0;
    }
};

std::string row(const plat::ScriptedPlatform& io, int r, int from, int to) { return screenRow(io, r, from, to); }

size_t count(const std::string& text, std::string_view what) {
    size_t n = 0;
    for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + what.size())) ++n;
    return n;
}

}  // namespace

// The 100 000th contact is saved into its record and its line, nothing else of the files is
// written again; the dupe check finds a call half way down; the contact after the last is
// refused with the reason and leaves every file as it was.
TEST(LargeLog, TakesItsLastContactAndRefusesTheNext) {
    LargeLog s(full - 1);
    const ino_t logInode = s.inode(log), sideInode = s.inode(side);
    const size_t sideBefore = s.dir.size(side);
    s.io.check([](plat::ScriptedPlatform& io) {
        EXPECT_EQ(row(io, 11, 5, 10), "100000");           // the next contact's number
        EXPECT_EQ(row(io, 12, 2, 26), "10  99999 17:00   " + callOf(99999));  // the last one logged
    });
    s.io.type(callOf(50000) + "\r");
    s.io.check([](plat::ScriptedPlatform& io) {
        EXPECT_EQ(row(io, 10, 5, 10), " 50000");
        EXPECT_EQ(row(io, 10, 20, 26), callOf(50000));
        EXPECT_EQ(row(io, 10, 41, 50), "<<D U P E ");
    });
    s.io.type("x");
    s.io.type("VE3NEW\r\r\r\r\r");
    std::string filesWhenFull;
    s.io.check([&](plat::ScriptedPlatform& io) {
        EXPECT_EQ(row(io, 12, 2, 25), "10 100000 18:00   VE3NEW");
        filesWhenFull = s.dir.read(log) + s.dir.read(side) + s.dir.read("40CW.PNT");
    });
    s.io.type("VE3ONE\r");
    s.io.check([&](plat::ScriptedPlatform& io) {
        EXPECT_EQ(row(io, 10, 2, 51), "LOG FULL: 40CW holds 100000 contacts. Change band.");
        EXPECT_EQ(s.dir.read(log) + s.dir.read(side) + s.dir.read("40CW.PNT"), filesWhenFull);
    });
    ASSERT_EQ(s.run().code, 0);
    EXPECT_EQ(s.dir.size(log), size_t(full) * logfiles::recordSize);
    EXPECT_EQ(s.rec(full).call, "VE3NEW");
    EXPECT_EQ(s.contacts(), full);
    // The save wrote its record in place and appended its line: the files are the same files.
    EXPECT_EQ(s.inode(log), logInode);
    EXPECT_EQ(s.inode(side), sideInode);
    EXPECT_GT(s.dir.size(side), sideBefore);
    EXPECT_LT(s.dir.size(side), sideBefore + 200);
    EXPECT_EQ(s.lines().at(full)->call, "VE3NEW");
}

// The edit of contact 99 999 (chosen in the search by its six digits), the erase of contact 1
// (the later contacts and their lines a place down, both files rewritten once) and the delete of
// the last contact, in a full log.
TEST(LargeLog, EditEraseAndDeleteLastKeepRecordsAndLinesInStep) {
    LargeLog s(full);
    const sidefile::SideLog before = s.lines();
    s.io.type(letters(99999));
    s.io.press(kb::f8);
    s.io.check([](plat::ScriptedPlatform& io) {
        EXPECT_EQ(row(io, 12, 5, 11), " 99,999");
        EXPECT_EQ(row(io, 12, 35, 41), callOf(99999));
    });
    s.io.type("99999\r");
    s.io.check([](plat::ScriptedPlatform& io) { EXPECT_EQ(row(io, 14, 5, 11), " 99,999"); });
    s.io.type("VE3QQQQ\r\r\r");  // the new call, the report's two Enters
    s.io.check([&](plat::ScriptedPlatform&) {
        EXPECT_EQ(s.rec(99999).call, "VE3QQQQ");
        EXPECT_EQ(s.rec(99999).report, "599-ONT    ");
    });
    s.io.type(letters(1));
    s.io.press(kb::f8);
    s.io.type("1\rDELETE\r");
    s.io.check([&](plat::ScriptedPlatform&) { EXPECT_EQ(s.rec(99998).call, "VE3QQQQ"); });
    s.io.press(kb::altK);
    s.io.type("Y");
    ASSERT_EQ(s.run().code, 0);

    EXPECT_EQ(s.dir.size(log), size_t(full) * logfiles::recordSize);
    EXPECT_EQ(s.rec(1).call, callOf(2));
    EXPECT_EQ(s.rec(99998).call, "VE3QQQQ");
    EXPECT_TRUE(logfiles::isErased(s.rec(99999)));
    EXPECT_TRUE(logfiles::isErased(s.rec(full)));
    EXPECT_EQ(s.contacts(), full - 2);
    const sidefile::SideLog after = s.lines();
    // Each contact kept its id through the edit and the move down; the ids of the two that
    // went stay on the lines they left.
    EXPECT_EQ(after.at(1)->id, before.at(2)->id);
    EXPECT_EQ(after.at(99998)->id, before.at(99999)->id);
    EXPECT_EQ(after.at(99998)->call, "VE3QQQQ");
    EXPECT_EQ(after.at(99999)->id, before.at(full)->id);
    EXPECT_EQ(after.at(99999)->state, sidefile::deleted);
    EXPECT_EQ(after.at(full)->id, before.at(1)->id);
    EXPECT_EQ(after.at(full)->state, sidefile::erased);
}

// The log list starts at the newest contact, six places wide; PRINTLOG prints every contact,
// fifty to a page, the numbers grouped.
TEST(LargeLog, ListAndPrintoutShowSixDigits) {
    LargeLog s(full);
    s.io.press(kb::altL);
    s.io.check([](plat::ScriptedPlatform& io) {
        EXPECT_EQ(row(io, 12, 5, 19), "100000 17:00   ");
        EXPECT_EQ(row(io, 12, 21, 27), callOf(full));
        EXPECT_EQ(row(io, 21, 5, 10), " 99991");
    });
    s.io.press(kb::esc);
    s.io.type("PRINTLOG\r");
    ASSERT_EQ(s.run().code, 0);
    const std::vector<std::string> lines = s.io.printedLines();
    size_t contactLines = 0, pages = 0;
    for (const std::string& l : lines) {
        contactLines += l.size() > 12 && l.substr(9, 3) == "VE3";
        pages += l.find("Canada Day Log listing") != std::string::npos;
    }
    EXPECT_EQ(contactLines, size_t(full));
    EXPECT_EQ(pages, size_t(full / 50 + 1));
    // The last page: its contacts, then the end line.
    auto last = std::find_if(lines.rbegin(), lines.rend(), [](const std::string& l) { return l.find("VE3") == 9; });
    ASSERT_NE(last, lines.rend());
    EXPECT_EQ(last->substr(0, 16), " 100,000 " + callOf(full));
    EXPECT_EQ((last + 1)->substr(0, 16), "  99,999 " + callOf(99999));
}

// tallyup reads every contact once and writes each into the three logs, the summary counting
// them in its columns.
TEST(LargeLog, TallyupExportsEveryContact) {
    LargeLog s(full);
    prep::ContactListReading list = prep::readLoggedContacts(s.dir.path());
    ASSERT_EQ(list.error, FileError::none);
    ASSERT_EQ(list.contacts.size(), size_t(full));
    auto score = prep::readScoreFigures(s.dir.path());
    ASSERT_TRUE(score.ok());
    prep::EntryInfo e;
    e.chiefCall = "VE3OP";
    e.province = "ON";
    e.contestDate = "2026-07-01";
    const prep::MailIn m{e, score.value.figures, list.contacts, "07-02-2026", "20260702 093000"};
    ASSERT_EQ(prep::writeMailInFiles(s.dir.path(), "VE3OP", m).error, FileError::none);
    EXPECT_EQ(count(s.dir.read("VE3OP.log"), "\r\nQSO: "), size_t(full));
    EXPECT_EQ(count(s.dir.read("VE3OP.cbr"), "\r\nQSO: "), size_t(full));
    EXPECT_EQ(count(s.dir.read("VE3OP.adi"), "<EOR>"), size_t(full));
    const std::string summary = s.dir.read("VE3OP.sum");
    EXPECT_NE(summary.find("Total of ALL QSO's   :   100,000 QSO's = 1,000,000 points"), std::string::npos) << summary;
    // The province counts keep their four places: six digits in thousands.
    EXPECT_NE(summary.find("  40CW    0    0    0    0    0 100k    0    0"), std::string::npos) << summary;
}

// After a crash: the point file cut short and the side file without its last 500 lines. The
// start recounts the log and gives the 500 contacts lines marked repaired; the lines before them
// stay byte for byte, and the next start writes nothing.
TEST(LargeLog, StartUpRepairsWhatACrashLeft) {
    LargeLog s(full);
    const std::string sideBytes = s.dir.read(side);
    size_t cut = sideBytes.size();
    for (int k = 0; k < 500; ++k) cut = sideBytes.rfind('\n', cut - 2) + 1;
    s.dir.write(side, sideBytes.substr(0, cut));
    s.dir.write("40CW.PNT", "10,0,0");
    ASSERT_EQ(s.run().code, 0);
    EXPECT_EQ(s.contacts(), full);
    const std::string repaired = s.dir.read(side);
    EXPECT_EQ(repaired.substr(0, cut), sideBytes.substr(0, cut));
    const sidefile::SideLog lines = s.lines();
    EXPECT_EQ(lines.end(), full + 1);
    EXPECT_EQ(lines.at(full - 500)->repaired, "");
    EXPECT_EQ(lines.at(full - 499)->repaired, "1");
    EXPECT_EQ(lines.at(full)->call, callOf(full));

    plat::ScriptedPlatform again(s.dir.path());
    again.press(kb::altQ);
    again.type("Y");
    ASSERT_EQ(logger::startLogger(again).code, 0);
    EXPECT_EQ(s.dir.read(side), repaired);
}
