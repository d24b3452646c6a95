// The log list (ALT L), the wildcard search (F8) and the edit and erase of a logged contact,
// driven through the whole program.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "logger/repair.h"
#include "logger/search.h"
#include "logger/startup.h"
#include "tests/logger/harness.h"

using namespace testing_support;
using logfiles::ContactRecord;

namespace {

// A contest directory whose current log holds the given records, with the point file and DX
// counter a run of the logger leaves beside them.
struct Contest : LoggerRig {
    std::string file;
    explicit Contest(const std::vector<ContactRecord>& records, std::string current = "40CW.BND")
        : file(std::move(current)) {
        writeFreshFileSet(dir, file);
        int n = 0;
        for (const auto& r : records) EXPECT_EQ(logfiles::writeContact(dir.path(), file, ++n, r), FileError::none);
        auto pb = logfiles::readPresentBand(dir.path()).value;
        pb.dxSerial = dxSerialOf(records);
        EXPECT_EQ(logfiles::writePresentBand(dir.path(), pb), FileError::none);
        EXPECT_EQ(logfiles::writePointTally(dir.path(), pointFile(), rules::recountTally(records, rules::pointValues(pb))),
                  FileError::none);
    }
    std::string pointFile() const { return logfiles::pointFileName(file); }
    logger::ExitStatus run() {
        io.press(kb::altQ);
        io.type("Y");
        return logger::startLogger(io);
    }
    ContactRecord rec(int n) const { return logfiles::readContact(dir.path(), file, n).value; }
    logfiles::PointTally tally() const { return logfiles::readPointTally(dir.path(), pointFile()).value; }
    double dxSerial() const { return logfiles::readPresentBand(dir.path()).value.dxSerial; }
    // The point file the records on disk give; the logger's own file must say the same.
    std::string recounted() const {
        auto pb = logfiles::readPresentBand(dir.path()).value;
        return logfiles::encodePointTally(rules::recountTally(logfiles::readAllContacts(dir.path(), file).value, rules::pointValues(pb)));
    }
    // F8 on text typed into the call field, then contact n chosen at the last prompt.
    void editContact(const std::string& text, int n) {
        io.type(text);
        io.press(kb::f8);
        io.type(std::to_string(n) + "\r");
    }
};

ContactRecord contact(const std::string& call, const std::string& report, int points) {
    return record(call, report, "599", "17:00", points);
}

std::string row(const plat::ScriptedPlatform& io, int r, int from, int to) { return screenRow(io, r, from, to); }

}  // namespace

TEST(Erase, ContactInTheMiddleMovesTheLaterOnesDown) {
    struct Case {
        int erased;
        std::string pointLine;
        double dxSerial;
    };
    const Case cases[] = {
        {3, "32,0,1,0,0,0,2,0,0,0,0,0,0,0,2,4,0,3,0,0,\"\",\"\",\"\"\r\n", 2},  // the only BC
        {4, "40,0,1,0,0,0,2,0,0,0,1,0,0,0,3,4,0,4,0,0,\"\",\"\",\"\"\r\n", 1},  // the DX contact
        {5, "32,0,0,0,0,0,2,0,0,0,1,0,0,0,2,4,0,3,0,0,\"\",\"\",\"\"\r\n", 2},  // the last one
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.erased);
        Contest s({contact("VE3AAA", "599-ONT", 10), contact("VE3BBB", "599-ONT", 10), contact("VE7DDD", "599-BC", 10),
                   contact("DL1ABC", "599-#1", 2), contact("VE1XYZ", "599-NS", 10)});
        const std::string before = s.dir.read(s.file);
        ASSERT_EQ(before.size(), 5u * 41);
        std::string expected = before;
        expected.erase((c.erased - 1) * 41, 41);
        expected += std::string(41, '\0');

        s.editContact("VE", c.erased);
        s.io.type("DELETE\r");
        s.io.check([&](plat::ScriptedPlatform&) {
            EXPECT_EQ(s.dir.read(s.file), expected);
            EXPECT_EQ(s.dir.read(s.pointFile()), c.pointLine);
            EXPECT_EQ(s.dxSerial(), c.dxSerial);
        });
        s.io.type("VE4FFF\r\r\r\r\r");  // the next contact takes record 5
        ASSERT_EQ(s.run().code, 0);
        EXPECT_EQ(s.dir.size(s.file), 5u * 41);
        EXPECT_EQ(s.rec(5).call, "VE4FFF");
        EXPECT_EQ(s.tally().contacts, 5);
        EXPECT_EQ(s.dir.read(s.pointFile()), s.recounted());
    }
}

TEST(Edit, RacStationKeepsTwentyPoints) {
    struct Case {
        std::string keys;  // new call, then new report
        std::string call, report;
        logfiles::Province province;
    };
    const Case cases[] = {
        {"\r579\r", "VE3RAC", "579-ONT    ", logfiles::ON},  // the call stays, the report changes
        {"VE2RAC\r\r\r", "VE2RAC", "599-PQ     ", logfiles::QU},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        Contest s({contact("VE3RAC", "599-ONT", 20), contact("VE7XYZ", "599-BC", 10)});
        s.editContact("RAC", 1);
        s.io.type(c.keys);
        ASSERT_EQ(s.run().code, 0);
        ContactRecord r = s.rec(1);
        EXPECT_EQ(r.call, c.call);
        EXPECT_EQ(r.report, c.report);
        EXPECT_EQ(r.points, 20);
        EXPECT_EQ(r.time, "17:00   ");
        auto t = s.tally();
        EXPECT_EQ(t.points, 30);
        EXPECT_EQ(t.racStations, 1);
        EXPECT_EQ(t.canadianNoRac, 1);
        EXPECT_EQ(t.province[c.province], 1);
        EXPECT_EQ(t.multipliers, 2);
        EXPECT_EQ(s.dir.read(s.pointFile()), s.recounted());
    }
}

// A changed report recounts the province only where it changes what the contact counts for.
TEST(Edit, ReportOnlyEditsOfCanadianContacts) {
    struct Case {
        std::string search, keys, report;
        int ns, nb, on;
    };
    const Case cases[] = {
        {"VE3XYZ", "\r579\r", "579-ONT    ", 1, 0, 1},   // the province stays with the new signal report
        {"VE1ABC", "\r599NB\r", "599-NB     ", 0, 1, 1},  // a VE1 station moves from NS to NB
        {"VE1ABC", "\r579\r", "579-NS     ", 1, 0, 1},   // a new signal report keeps the typed province
        {"VE3XYZ", "\r599\b\b\bQU\r", "599-QU     ", 1, 0, 0},  // the province the report names now
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        Contest s({contact("VE3XYZ", "599-ONT", 10), contact("VE1ABC", "599-NS", 10)});
        s.editContact(c.search, c.search == "VE3XYZ" ? 1 : 2);
        s.io.type(c.keys);
        ASSERT_EQ(s.run().code, 0);
        EXPECT_EQ(s.rec(c.search == "VE3XYZ" ? 1 : 2).report, c.report);
        auto t = s.tally();
        EXPECT_EQ(t.province[logfiles::NS], c.ns);
        EXPECT_EQ(t.province[logfiles::NB], c.nb);
        EXPECT_EQ(t.province[logfiles::ON], c.on);
        EXPECT_EQ(t.multipliers, 2);
        EXPECT_EQ(t.points, 20);
        EXPECT_EQ(s.dir.read(s.pointFile()), s.recounted());
    }
}

TEST(Edit, Ve1ReportAsksForItsProvinceOnRowThirteen) {
    Contest s({contact("VE1ABC", "599-NS", 10)});
    s.editContact("VE1", 1);
    s.io.type("\r599");
    s.io.check([](plat::ScriptedPlatform& io) {
        EXPECT_EQ(row(io, 13, 4, 47), "VE1's require you to add NB, NS, PEI or NFLD");
        EXPECT_EQ(row(io, 10, 4, 47).find("VE1's"), std::string::npos);
    });
    s.io.type("ON\r");  // no maritime province: refused with the 300 Hz tone, asked again
    s.io.check([](plat::ScriptedPlatform& io) {
        EXPECT_NE(std::find(io.tones.begin(), io.tones.end(), plat::ToneRecord{300, 6}), io.tones.end());
    });
    s.io.type("599PEI\r");
    ASSERT_EQ(s.run().code, 0);
    EXPECT_EQ(s.rec(1).report, "599-PEI    ");
    EXPECT_EQ(s.tally().province[logfiles::PE], 1);
    EXPECT_EQ(s.tally().province[logfiles::NS], 0);
}

// A logged call that stays keeps its class and call area, whatever its call looks like.
TEST(Edit, KeptCallsKeepTheirClassAndCallArea) {
    struct Case {
        ContactRecord logged;
        std::string keys, report;
        int points;
    };
    const Case cases[] = {
        {contact("W1AW", "599-ONT/VE3", 10), "\r579\r", "579-ONT/VE3", 10},  // portable in Ontario
        {contact("VE3XYZ", "599-#12/W4", 2), "\r57915\r", "579-#15/W4 ", 2},  // portable outside Canada
        {contact("CK2ABC", "599-PQ", 10), "\r579\r", "579-PQ     ", 10},     // a special prefix
        {contact("VE0XYZ/MM", "599-#3", 10), "\r5994\r", "599-#4     ", 10},  // maritime mobile
        {contact("VE1ABC", "599-ONT/VE3", 10), "\r579\r", "579-ONT/VE3", 10},  // VE1 portable: no typed province
        {contact("VE1QQ", "599-SK/VE5", 10), "\r579\r", "579-SK/VE5 ", 10},   // the prefix stays in the record
        {contact("CK2ABC", "599", 10), "\r579\r", "579        ", 10},          // a special prefix without its text
        {contact("VE3ZZ", "599-QC", 10), "\r579\r", "579-QC     ", 10},        // a province typed over
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logged.call);
        Contest s({contact("VE3AAA", "599-ONT", 10), c.logged});
        const std::string before = s.dir.read(s.pointFile());
        const double serial = s.dxSerial();
        s.editContact(c.logged.call.substr(0, 3), 2);
        s.io.type(c.keys);
        ASSERT_EQ(s.run().code, 0);
        ContactRecord r = s.rec(2);
        EXPECT_EQ(r.call, c.logged.call);
        EXPECT_EQ(r.report, c.report);
        EXPECT_EQ(r.points, c.points);
        EXPECT_EQ(s.dir.read(s.pointFile()), before);  // nothing the contact counts for changed
        EXPECT_EQ(s.dxSerial(), serial);
    }
}

TEST(Edit, NewCallIsCheckedForDupesUnlessItIsPartOfTheOldOne) {
    Contest s({contact("VE3ABCD", "599-ONT", 10), contact("VE3XYZ", "599-ONT", 10), contact("DL1AA", "599-#1", 2)});
    s.editContact("ABCD", 1);
    s.io.type("VE3XYZ\r");
    s.io.check([](plat::ScriptedPlatform& io) { EXPECT_EQ(row(io, 17, 35, 50), "VE3XYZ is a dupe"); });
    s.io.type(" ");     // the any-key prompt; the edit starts again
    s.io.type("VE3ABC\r\r\r");
    s.editContact("DL1", 3);  // a DX contact turned Canadian gives its serial number back
    s.io.type("VE4QQ\r\r\r");
    ASSERT_EQ(s.run().code, 0);
    EXPECT_EQ(s.rec(1).call, "VE3ABC");
    EXPECT_EQ(s.rec(2).call, "VE3XYZ");
    EXPECT_EQ(s.rec(3).call, "VE4QQ");
    EXPECT_EQ(s.rec(3).report, "599-MAN    ");
    EXPECT_EQ(s.rec(3).points, 10);
    EXPECT_EQ(s.dxSerial(), 1);
    EXPECT_EQ(s.dir.read(s.pointFile()), s.recounted());
}

TEST(Search, PagesOfTenThenNine) {
    std::vector<ContactRecord> log = {contact("DL1AA", "599-#1", 2), contact("DL1AB", "599-#2", 2)};
    for (int i = 1; i <= 25; ++i) log.push_back(contact("VE3A" + std::string(1, static_cast<char>('A' + i)), "599-ONT", 10));
    Contest s(log);
    const std::string before = s.dir.read(s.file);
    s.io.type("VE3");
    s.io.press(kb::f8);
    s.io.check([](plat::ScriptedPlatform& io) {
        EXPECT_EQ(row(io, 10, 6, 11), "Cont.#");
        EXPECT_EQ(row(io, 12, 5, 11), "      3");
        EXPECT_EQ(row(io, 12, 35, 41), "VE3AB  ");
        EXPECT_EQ(row(io, 12, 50, 53), " 10 ");
        EXPECT_EQ(row(io, 21, 5, 11), "     12");
        EXPECT_EQ(row(io, 23, 8, 62), "<Enter> for more <VE3's>.   Or, enter contact for edit.");
        EXPECT_EQ(io.cell(23, 26).fg, 30);  // the search text blinks
    });
    s.io.type("\r");
    s.io.check([](plat::ScriptedPlatform& io) {
        EXPECT_EQ(row(io, 12, 2, 78), std::string(77, ' '));
        EXPECT_EQ(row(io, 13, 5, 11), "     13");
        EXPECT_EQ(row(io, 21, 5, 11), "     21");
        EXPECT_EQ(row(io, 23, 8, 25), "<Enter> for more <");
    });
    s.io.type("0\r");  // a 0 is Enter too
    s.io.check([](plat::ScriptedPlatform& io) {
        EXPECT_EQ(row(io, 13, 5, 11), "     22");
        EXPECT_EQ(row(io, 18, 5, 11), "     27");
        EXPECT_EQ(row(io, 19, 5, 11), "       ");
        EXPECT_EQ(row(io, 24, 8, 66), " No more <VE3's> found. <ENTER> Or, enter contact for edit.");
    });
    s.io.type("\r");
    s.io.check([](plat::ScriptedPlatform& io) {
        EXPECT_EQ(io.screen.windowTop, 1);
        EXPECT_EQ(io.screen.windowBottom, 25);
    });
    s.io.type("VE3");
    s.io.press(kb::f8);
    s.io.type("99\r");  // no such contact: the search ends, nothing changes
    ASSERT_EQ(s.run().code, 0);
    EXPECT_EQ(s.dir.read(s.file), before);
}

TEST(Search, TextLongerThanSixIsRefused) {
    Contest s({contact("VE3ABCDEF", "599-ONT", 10)});
    s.io.press(kb::altS);
    s.io.type("VE3ABCD");
    s.io.press(kb::f8);
    s.io.check([](plat::ScriptedPlatform& io) {
        EXPECT_NE(std::find(io.tones.begin(), io.tones.end(), plat::ToneRecord{1000, 4}), io.tones.end());
        EXPECT_NE(row(io, 10, 6, 11), "Cont.#");  // no list window
    });
    ASSERT_EQ(s.run().code, 0);
}

TEST(LogList, NewestFirstTenToAPage) {
    std::vector<ContactRecord> log;
    for (int i = 1; i <= 25; ++i) log.push_back(contact("VE3A" + std::string(1, static_cast<char>('A' + i)), "599-ONT", 10));
    log[4] = contact("W1AW", "599-ONT/VE3", 10);
    log[5] = contact("DL1AA", "599-#1", 2);
    Contest s(log);
    s.io.press(kb::altL);
    s.io.check([](plat::ScriptedPlatform& io) {
        EXPECT_EQ(row(io, 10, 5, 10), "Cont.#");
        EXPECT_EQ(row(io, 12, 5, 16), "    25 17:00");  // the number stays clear of the time
        EXPECT_EQ(row(io, 12, 21, 27), "VE3AZ  ");
        EXPECT_EQ(row(io, 12, 35, 36), "10");
        EXPECT_EQ(io.cell(12, 21).fg, 10);  // a Canadian contact in light green
        EXPECT_EQ(row(io, 21, 5, 10), "    16");
        EXPECT_EQ(row(io, 24, 21, 60), "Press any key to continue, <ESC> to quit");
        EXPECT_EQ(row(io, 23, 15, 69), "NOTE: For a Search Filter use F8 and enter search field");
    });
    s.io.type(" ");
    s.io.check([](plat::ScriptedPlatform& io) {
        EXPECT_EQ(row(io, 12, 5, 10), "    15");
        EXPECT_EQ(row(io, 21, 5, 10), "     6");
        EXPECT_EQ(row(io, 21, 49, 54), "599-#1");
        EXPECT_EQ(io.cell(21, 21).fg, 12);  // DX in light red
    });
    s.io.type(" ");
    s.io.check([](plat::ScriptedPlatform& io) {
        EXPECT_EQ(row(io, 12, 5, 10), "     5");
        EXPECT_EQ(row(io, 12, 21, 28), "W1AW/VE3");  // a portable call as the paper log has it
        EXPECT_EQ(row(io, 12, 49, 56), "599-ONT ");
        EXPECT_EQ(row(io, 16, 5, 10), "     1");
        EXPECT_EQ(row(io, 17, 2, 78), std::string(77, ' '));
        EXPECT_EQ(row(io, 24, 25, 53), "< Press any key to continue >");
    });
    s.io.type(" ");
    s.io.press(kb::altL);
    s.io.press(kb::esc);  // leaves at once
    s.io.check([](plat::ScriptedPlatform& io) {
        EXPECT_EQ(io.screen.windowTop, 1);
        EXPECT_EQ(row(io, 24, 21, 60).find("Press any key"), std::string::npos);
    });
    ASSERT_EQ(s.run().code, 0);
}

// An erase moves several records; when the point file cannot follow, every moved record is put
// back and nothing in memory changes.
TEST(Erase, FailedPointFileWriteMovesTheRecordsBack) {
    Contest s({contact("VE3AAA", "599-ONT", 10), contact("VE3BBB", "599-ONT", 10), contact("VE7DDD", "599-BC", 10),
               contact("DL1ABC", "599-#1", 2)});
    auto st = loadState(s.io);
    const std::string records = s.dir.read(s.file);
    std::filesystem::remove(s.dir.file(s.pointFile()));
    std::filesystem::create_directory(s.dir.file(s.pointFile()));
    s.io.type("2\rDELETE\r");                        // contact 2 at the last prompt, then erased
    EXPECT_EQ(logger::searchAndEdit(*st, "VE"), logger::Flow::restart);
    EXPECT_EQ(s.dir.read(s.file), records);
    EXPECT_EQ(st->nextContact, 5);
    EXPECT_EQ(st->calls.at(2), "VE3BBB");
    EXPECT_EQ(st->tally.contacts, 4);
    EXPECT_EQ(st->notice.text, "NOT ERASED: 40CW.PNT, not a plain file (error 75).");
}

// The edit screen shows one contact of the current log, and its keys act on nothing else: the
// entry line's commands for logs, bands and modes are keys without meaning there.
TEST(Edit, EntryLineCommandsChangeNothingFromTheEditScreen) {
    struct Case {
        const char* what;
        std::string before;  // typed in the edit first: "\r" keeps the call and opens the report
        kb::Key key;
        std::string after;   // typed once the key has come (the Y that would confirm a delete)
    };
    const Case cases[] = {
        {"ALT K in the new call", "", kb::altK, "Y"}, {"PgUp in the new call", "", kb::pgUp, ""},
        {"ALT K in the new report", "\r", kb::altK, ""}, {"HOME in the new report", "\r", kb::home, ""},
        {"PgDn in the new report", "\r", kb::pgDn, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Contest s({contact("VE3AAA", "599-ONT", 10), contact("VE3BBB", "599-ONT", 10)});
        const std::string records = s.dir.read(s.file), points = s.dir.read(s.pointFile());
        const std::string presband = s.dir.read("Presband.dat");
        s.editContact("VE3", 1);
        s.io.type(c.before);
        s.io.press(c.key);
        s.io.type(c.after);
        s.io.check([](plat::ScriptedPlatform& io) {
            EXPECT_EQ(row(io, 16, 24, 33), "New Data>>");  // still the edit of contact 1
            EXPECT_EQ(row(io, 14, 36, 41), "VE3AAA");
        });
        s.io.press(kb::altW);  // leaves the edit unchanged
        ASSERT_EQ(s.run().code, 0);
        EXPECT_EQ(s.dir.read(s.file), records);
        EXPECT_EQ(s.dir.read(s.pointFile()), points);
        EXPECT_EQ(s.dir.read("Presband.dat"), presband);
    }
}

// With DX points equal to Canadian ones, DELETE takes back what each contact counted: the DX
// counter by the call, the province by the report, never by the points.
TEST(Erase, TakesBackByCallAndReportWhateverThePointValues) {
    Contest s({contact("W1AW", "599-#1", 10), contact("VE3ABC", "599-ONT", 10), contact("VE7ABC", "599-BC", 10)});
    auto pb = logfiles::readPresentBand(s.dir.path()).value;
    pb.dxPoints = pb.canadianPoints = pb.racBonus = 10;
    ASSERT_EQ(logfiles::writePresentBand(s.dir.path(), pb), FileError::none);
    ASSERT_EQ(s.dxSerial(), 2);
    s.editContact("VE3", 2);
    s.io.type("DELETE\r");
    s.io.check([&](plat::ScriptedPlatform&) {
        EXPECT_EQ(s.tally().province[logfiles::ON], 0);
        EXPECT_EQ(s.tally().province[logfiles::BC], 1);
        EXPECT_EQ(s.dxSerial(), 2) << "W1AW is still DX contact 0001";
    });
    s.editContact("W1", 1);
    s.io.type("DELETE\r");
    s.io.check([&](plat::ScriptedPlatform&) {
        EXPECT_EQ(s.tally().province[logfiles::BC], 1);
        EXPECT_EQ(s.tally().contacts, 1);
        EXPECT_EQ(s.dxSerial(), 1);
    });
    ASSERT_EQ(s.run().code, 0);
    EXPECT_EQ(s.dir.read(s.pointFile()), s.recounted());
}
