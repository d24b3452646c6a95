// Deleting the last contact (ALT K), erasing every data file (ERASEALL) and leaving (ALT Q).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "common/erasure.h"
#include "logger/maintenance.h"
#include "logger/repair.h"
#include "logger/startup.h"
#include "tests/logger/harness.h"

using namespace testing_support;
using logfiles::ContactRecord;

namespace {

const std::string emptyPointFile = "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,\"\",\"\",\"\"\r\n";

// The current log 40CW holding records, beside the point file and DX counter they give.
void prepare(const TempDir& dir, const std::vector<ContactRecord>& records) {
    writeFreshFileSet(dir, "40CW.BND");
    int n = 0;
    for (const auto& r : records) ASSERT_EQ(logfiles::writeContact(dir.path(), "40CW.BND", ++n, r), FileError::none);
    auto pb = logfiles::readPresentBand(dir.path()).value;
    pb.dxSerial = dxSerialOf(records);
    ASSERT_EQ(logfiles::writePresentBand(dir.path(), pb), FileError::none);
    ASSERT_EQ(logfiles::writePointTally(dir.path(), "40CW.PNT", rules::recountTally(records, rules::pointValues(pb))), FileError::none);
    writeSideFile(dir, "40CW.BND");
}

ContactRecord contact(const std::string& call, const std::string& report, int points) {
    return record(call, report, "599", "17:00", points);
}

// Every file of the directory with its content.
std::string snapshot(const TempDir& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    std::string out;
    for (const std::string& name : names) out += name + ":" + dir.read(name) + "\n";
    return out;
}

void quit(plat::ScriptedPlatform& io) {
    io.press(kb::altQ);
    io.type("Y");
}

bool asking(const plat::ScriptedPlatform& io) { return screenRow(io, 12, 40, 51) == "<<DELETE Y/N"; }

}  // namespace

TEST(DeleteLast, OneContactLogLeavesAnErasedRecordThatTheNextContactTakes) {
    LoggerRig r;
    prepare(r.dir, {contact("VE3XYZ", "599-ONT", 10)});
    r.io.press(kb::altK);
    r.io.check([](plat::ScriptedPlatform& io) {
        EXPECT_TRUE(asking(io));
        EXPECT_EQ(io.cell(12, 40).fg, 31);
    });
    r.io.type("Y");
    quit(r.io);
    ASSERT_EQ(logger::startLogger(r.io).code, 0);
    EXPECT_EQ(r.dir.read("40CW.BND"), std::string(41, '\0'));
    EXPECT_EQ(r.dir.read("40CW.PNT"), emptyPointFile);

    plat::ScriptedPlatform again(r.dir.path());  // the logger started anew
    again.type("VE3ABC\r\r\r\r\r");
    quit(again);
    ASSERT_EQ(logger::startLogger(again).code, 0);
    EXPECT_EQ(r.dir.size("40CW.BND"), 41u);
    EXPECT_EQ(logfiles::readContact(r.dir.path(), "40CW.BND", 1).value.call, "VE3ABC");
    EXPECT_EQ(logfiles::readPointTally(r.dir.path(), "40CW.PNT").value.contacts, 1);
}

TEST(DeleteLast, AfterARestartTheLogStillCountsNone) {
    LoggerRig r;
    prepare(r.dir, {contact("VE3XYZ", "599-ONT", 10)});
    r.io.press(kb::altK);
    r.io.type("Y");
    quit(r.io);
    ASSERT_EQ(logger::startLogger(r.io).code, 0);
    plat::ScriptedPlatform again(r.dir.path());
    auto st = loadState(again);
    EXPECT_EQ(st->nextContact, 1);
    EXPECT_EQ(st->tally.contacts, 0);
    EXPECT_EQ(st->tally.points, 0);
}

TEST(DeleteLast, QuestionStandsUntilYOrN) {
    struct Case {
        std::string keys;
        bool deleted;
    };
    const Case cases[] = {{"N", false}, {"n", false}, {"X7 Y", true}, {"q\ry", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        LoggerRig r;
        prepare(r.dir, {contact("VE3AAA", "599-ONT", 10), contact("DL1AB", "599-#1", 2)});
        const std::string before = snapshot(r.dir);
        r.io.press(kb::altK);
        r.io.idle(3);  // no key: still asking
        for (char k : c.keys) {
            r.io.check([](plat::ScriptedPlatform& io) { EXPECT_TRUE(asking(io)); });
            r.io.type(std::string(1, k));
        }
        r.io.check([](plat::ScriptedPlatform& io) { EXPECT_FALSE(asking(io)); });
        quit(r.io);
        ASSERT_EQ(logger::startLogger(r.io).code, 0);
        if (!c.deleted) {
            EXPECT_EQ(snapshot(r.dir), before);
            continue;
        }
        EXPECT_EQ(r.dir.read("40CW.BND").substr(41), std::string(41, '\0'));
        EXPECT_EQ(logfiles::readPresentBand(r.dir.path()).value.dxSerial, 1);  // the DX contact's serial back
        auto t = logfiles::readPointTally(r.dir.path(), "40CW.PNT").value;
        EXPECT_EQ(t.contacts, 1);
        EXPECT_EQ(t.points, 10);
    }
}

TEST(DeleteLast, EmptyLogAsksNothing) {
    LoggerRig r;
    prepare(r.dir, {});
    std::string before;
    r.io.check([&](plat::ScriptedPlatform&) { before = snapshot(r.dir); });  // loading made 40CW.BND
    r.io.press(kb::altK);
    r.io.check([](plat::ScriptedPlatform& io) { EXPECT_FALSE(asking(io)); });
    r.io.type("Y");  // typed into the call field, not an answer
    r.io.press(kb::altW);
    quit(r.io);
    ASSERT_EQ(logger::startLogger(r.io).code, 0);
    EXPECT_EQ(snapshot(r.dir), before);
}

// The point file after the delete is the one the remaining records give: the province comes
// back from where the contact was counted, and a DX contact gives back its serial, not a province.
TEST(DeleteLast, TakesBackWhatTheContactCountedFor) {
    const ContactRecord cases[] = {
        contact("VE3BBB", "599-ONT", 10),      // one of two ON: the multiplier stays
        contact("VE3RAC", "599-ONT", 20),      // a RAC station
        contact("W1AW", "599-ONT/VE3", 10),    // portable in Ontario
        contact("VE3XYZ", "599-#12/W4", 2),    // portable outside Canada: DX, no province
        contact("CK2ABC", "599-PQ", 10),       // a special prefix, counted for QU
        contact("VE1ABC", "599-NB", 10),
    };
    for (const ContactRecord& last : cases) {
        SCOPED_TRACE(last.call);
        LoggerRig r;
        prepare(r.dir, {contact("VE3AAA", "599-ONT", 10), contact("DL1AA", "599-#1", 2)});
        const std::string expected = r.dir.read("40CW.PNT");
        const double serial = logfiles::readPresentBand(r.dir.path()).value.dxSerial;
        prepare(r.dir, {contact("VE3AAA", "599-ONT", 10), contact("DL1AA", "599-#1", 2), last});
        r.io.press(kb::altK);
        r.io.type("Y");
        quit(r.io);
        ASSERT_EQ(logger::startLogger(r.io).code, 0);
        EXPECT_EQ(r.dir.read("40CW.PNT"), expected);
        EXPECT_EQ(logfiles::readPresentBand(r.dir.path()).value.dxSerial, serial);
    }
}

TEST(EraseAll, DeletesTheDataFilesAndEndsTheLogger) {
    struct Case {
        std::string clubFile;  // empty: none
        std::string answer;
        bool erased;
    };
    const Case cases[] = {
        {"", "y", true},
        {"CLUBNAME.DAT", "Y", true},
        {"ClubName.DAT", "n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        LoggerRig r;
        prepare(r.dir, {contact("VE3AAA", "599-ONT", 10)});
        r.dir.write("Bonus.Dat", "RAC\r\n");
        r.dir.write("read.me", "news\r\n");
        r.dir.write("VE3ABC.sum", "summary");
        r.dir.write("VE3ABC.cbr", "START-OF-LOG: 2.0");
        r.dir.write("Old.bnd", std::string(41, 'x'));  // any letter case
        r.dir.write("EntryInfo.dat", "call=VE3ABC\n");  // tallyup's answers for this contest
        if (!c.clubFile.empty()) r.dir.write(c.clubFile, "\"Club\"\r\n");
        const std::string before = snapshot(r.dir);
        // The closing message reaches the terminal before the files go.
        std::vector<std::string> shown;
        r.io.onPresent = [&](const plat::ScriptedPlatform& io) {
            shown.push_back(screenRow(io, 12, 24, 55) + (r.dir.has("Presband.dat") ? "|P" : "|-"));
        };
        r.io.type("ERASEALL\r");
        r.io.check([](plat::ScriptedPlatform& io) {
            EXPECT_EQ(screenRow(io, 12, 28, 52), "A R E   Y O U   S U R E ?");
            EXPECT_EQ(io.cell(12, 28).fg, 31);
            EXPECT_EQ(screenRow(io, 14, 38, 40), "Y/n");
            EXPECT_EQ(screenRow(io, 24, 25, 53), "< Press any key to continue >");
        });
        r.io.type(c.answer);
        if (c.erased) r.io.type("VE3ZZZ\r\r\r\r\r");  // never reached: the logger has ended
        else quit(r.io);
        ASSERT_EQ(logger::startLogger(r.io).code, 0);
        if (c.erased) {
            EXPECT_EQ(r.dir.listing(), "Bonus.Dat\nVE3ABC.cbr\nVE3ABC.sum\nread.me\n");
            EXPECT_EQ(screenRow(r.io, 12, 24, 55), "All DATA files have been deleted");
            EXPECT_EQ(shown, std::vector<std::string>{"All DATA files have been deleted|P"});
            EXPECT_FALSE(r.io.scriptDone());
        } else {
            EXPECT_EQ(snapshot(r.dir), before);
        }
    }
}

TEST(Quit, OnlyYEndsTheLogger) {
    LoggerRig r;
    prepare(r.dir, {contact("VE3AAA", "599-ONT", 10)});
    std::string before;
    r.io.check([&](plat::ScriptedPlatform&) { before = snapshot(r.dir); });
    r.io.press(kb::altQ);
    r.io.idle(5);  // no key: the question stands
    r.io.check([](plat::ScriptedPlatform& io) {
        EXPECT_EQ(io.cell(9, 20).ch, 218);
        EXPECT_EQ(io.cell(12, 61).ch, 217);
        EXPECT_EQ(screenRow(io, 10, 21, 60), "All data has already been saved to disk.");
        EXPECT_EQ(screenRow(io, 11, 25, 57), "   Quit and Exit to the shell Y/N");
        EXPECT_EQ(io.cell(11, 28).fg, 31);
    });
    r.io.type("N");
    r.io.check([](plat::ScriptedPlatform& io) {
        EXPECT_EQ(screenRow(io, 10, 21, 60).find("All data"), std::string::npos);
    });
    r.io.press(kb::altQ);
    r.io.press(kb::f1);  // any other key as well
    r.io.check([](plat::ScriptedPlatform& io) {
        EXPECT_EQ(screenRow(io, 11, 25, 51).find("Quit and Exit"), std::string::npos);
    });
    r.io.press(kb::altQ);
    r.io.type("y");
    r.io.type("VE3ZZZ\r\r\r\r\r");  // never reached
    ASSERT_EQ(logger::startLogger(r.io).code, 0);
    EXPECT_FALSE(r.io.scriptDone());
    EXPECT_EQ(snapshot(r.dir), before);
}

// A point file that cannot be rewritten (a directory stands in its way) undoes the erased
// record: the files stay as they were, memory too, and row 10 will say why.
TEST(DeleteLast, FailedPointFileWriteUndoesTheRecord) {
    LoggerRig r;
    prepare(r.dir, {contact("VE3AAA", "599-ONT", 10), contact("DL1AA", "599-#1", 2)});
    auto st = loadState(r.io);
    const std::string records = r.dir.read("40CW.BND");
    const std::string presband = r.dir.read("Presband.dat");
    const std::string side = r.dir.read("40CW.QSD");
    std::filesystem::remove(r.dir.file("40CW.PNT"));
    std::filesystem::create_directory(r.dir.file("40CW.PNT"));
    r.io.type("Y");
    EXPECT_EQ(logger::deleteLastContact(*st), logger::Flow::done);
    EXPECT_EQ(r.dir.read("40CW.BND"), records);
    EXPECT_EQ(r.dir.read("Presband.dat"), presband);
    EXPECT_EQ(r.dir.read("40CW.QSD"), side) << "the deleted contact's side line is taken back";
    EXPECT_EQ(st->nextContact, 3);
    EXPECT_EQ(st->tally.contacts, 2);
    EXPECT_EQ(st->presband.dxSerial, 2);
    EXPECT_EQ(st->notice.text, "NOT DELETED: 40CW.PNT, not a plain file (error 75).");
    // Memory agrees with the files: no reload, which the point file in the way would make fatal.
    EXPECT_EQ(st->fatal, FileError::none);
}

// A data file that cannot be deleted would bring the old contest back; the operator is told
// which before the logger ends.
TEST(EraseAll, NamesTheFilesItCouldNotDelete) {
    LoggerRig r;
    prepare(r.dir, {contact("VE3AAA", "599-ONT", 10)});
    std::filesystem::create_directory(r.dir.file("ClubName.Dat"));
    std::filesystem::create_directory(r.dir.file("ClubName.Dat/x"));  // no plain delete removes it
    r.io.type("ERASEALL\rY");
    r.io.check([](plat::ScriptedPlatform& io) {
        EXPECT_EQ(screenRow(io, 12, 22, 58), "Some DATA files could NOT be deleted:");
        EXPECT_EQ(screenRow(io, 14, 6, 17), "ClubName.Dat");
        EXPECT_EQ(screenRow(io, 24, 25, 53), "< Press any key to continue >");
    });
    r.io.type(" ");
    r.io.type("VE3ZZZ\r\r\r\r\r");  // never reached
    ASSERT_EQ(logger::startLogger(r.io).code, 0);
    EXPECT_FALSE(r.io.scriptDone());
    EXPECT_EQ(r.dir.listing(), "Bonus.Dat\nClubName.Dat\n");
}

// A question whose answer destroys data is answered only by a key typed after it was shown:
// keys typed ahead of it are thrown away, and pasted text answers nothing. The question stands
// until N, which keeps everything.
TEST(Questions, NeitherTypeAheadNorAPasteAnswersThem) {
    struct Case {
        const char* name;
        std::function<void(plat::ScriptedPlatform&)> ask;
        std::string early;  // what comes before the question is answered
        std::string shown;  // the question, from its first column
        int row, col;
    };
    auto hotKey = [](kb::Key k) { return [k](plat::ScriptedPlatform& io) { io.press(k); }; };
    auto typed = [](std::string keys) { return [keys](plat::ScriptedPlatform& io) { io.type(keys); }; };
    auto edit = [](plat::ScriptedPlatform& io) {
        io.type("VE3");
        io.press(kb::f8);
        io.type("1\r");
    };
    const Case cases[] = {
        {"ALT K", hotKey(kb::altK), "Y", "<<DELETE Y/N", 12, 40},
        {"ERASEALL", typed("ERASEALL\r"), "Y", "A R E   Y O U   S U R E ?", 12, 28},
        {"ALT Q", hotKey(kb::altQ), "Y", "Quit and Exit to the shell Y/N", 11, 28},
        {"DELETE in the edit", edit, "DELETE\r", "New Data>>", 16, 24},
    };
    for (const Case& c : cases) {
        for (bool pasted : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (pasted ? ", pasted" : ", typed ahead"));
            LoggerRig r;
            prepare(r.dir, {contact("VE3AAA", "599-ONT", 10), contact("DL1AB", "599-#1", 2)});
            const std::string before = snapshot(r.dir);
            c.ask(r.io);
            if (pasted)
                r.io.paste(c.early);
            else
                r.io.typeAhead(c.early);
            r.io.check([&](plat::ScriptedPlatform& io) {
                EXPECT_EQ(screenRow(io, c.row, c.col, c.col + static_cast<int>(c.shown.size()) - 1), c.shown);
                if (!pasted) {
                    EXPECT_EQ(io.discardedKeys, c.early);
                }
            });
            if (c.shown == "New Data>>")
                r.io.press(kb::altW);  // the edit left as it is
            else
                r.io.type("N");
            quit(r.io);
            ASSERT_EQ(logger::startLogger(r.io).code, 0);
            EXPECT_EQ(snapshot(r.dir), before);
        }
    }
}

// An ERASEALL cut short by a kill, at any step, is finished by the next start: none of the old
// contest comes back, and the start says so on row 10 of the new contest.
TEST(EraseAll, AnEraseCutShortIsFinishedByTheNextStart) {
    for (int stopAt : {1, 3, 9, 20}) {
        SCOPED_TRACE(stopAt);
        LoggerRig r;
        prepare(r.dir, {contact("VE3AAA", "599-ONT", 10)});
        r.dir.write("Bonus.Dat", "RAC\r\n");
        int step = 0;
        erasure::eraseAll(r.dir.path(), [&] { return ++step < stopAt; });
        ASSERT_TRUE(erasure::interrupted(r.dir.path()));
        r.io.type("NNVE3ABC\r");  // the title screen of a new file set, and the sign-in
        r.io.check([](plat::ScriptedPlatform& io) {
            EXPECT_EQ(screenRow(io, 10, 2, 52).find("An ERASEALL cut short was finished: no old data."), 0u)
                << screenRow(io, 10);
        });
        quit(r.io);
        ASSERT_EQ(logger::startLogger(r.io).code, 0);
        EXPECT_FALSE(erasure::interrupted(r.dir.path()));
        EXPECT_EQ(logfiles::loadCallList(r.dir.path(), "40CW.BND").value.count, 0) << "the old contact came back";
        EXPECT_EQ(r.dir.read("Bonus.Dat"), "RAC\r\n");
    }
}
