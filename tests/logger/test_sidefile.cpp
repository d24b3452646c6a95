// The side file kept in step with the log by every change the logger makes to a record: the
// save, the edit, the edit's erase and ALT K, each one line appended (the erase rewrites the
// file, as it rewrites the log), and a start that compacts the file keeps what is in force.
#include <gtest/gtest.h>

#include <set>

#include "common/sidefile.h"
#include "logger/startup.h"
#include "tests/logger/harness.h"

using namespace testing_support;

namespace {

const std::string log = "40CW.BND";

sidefile::SideLog linesInForce(const TempDir& dir) {
    Result<sidefile::Reading> r = sidefile::read(dir.path(), log);
    EXPECT_TRUE(r.ok()) << r.problem;
    return r.value.log;
}

int lineCount(const TempDir& dir) {
    const std::string bytes = dir.read("40CW.QSD");
    return static_cast<int>(std::count(bytes.begin(), bytes.end(), '\n')) - 1;
}

// Every record against its line: a contact has a live line of its call, an erased record none
// or one that is not live.
void expectInStep(const TempDir& dir, const sidefile::SideLog& lines) {
    auto records = logfiles::readAllContacts(dir.path(), log).value;
    for (size_t i = 0; i < records.size(); ++i) {
        const std::optional<sidefile::Entry> e = lines.at(static_cast<int>(i) + 1);
        if (!e) {
            EXPECT_TRUE(logfiles::isErased(records[i])) << "record " << i + 1 << " has no line";
            continue;
        }
        EXPECT_TRUE(sidefile::describes(*e, records[i])) << "record " << i + 1 << ": " << sidefile::encodeLine(1, *e);
    }
    EXPECT_LE(lines.end(), static_cast<int>(records.size()) + 1);
}

struct Step {
    sidefile::SideLog lines;
    int count = 0;
};

}  // namespace

TEST(SideFile, EveryChangeOfARecordKeepsItsLineInStep) {
    LoggerRig r;
    writeFreshFileSet(r.dir, log);
    r.io.setClock(2026, 7, 1, 18, 12, 0);  // clear of the half-hour reminder on row 10
    std::vector<Step> seen;
    auto look = [&] {
        r.io.check([&](plat::ScriptedPlatform&) {
            seen.push_back({linesInForce(r.dir), lineCount(r.dir)});
            expectInStep(r.dir, seen.back().lines);
        });
    };
    auto edit = [&](const std::string& text, int n, const std::string& keys) {
        r.io.type(text);
        r.io.press(kb::f8);
        r.io.type(std::to_string(n) + "\r" + keys);
    };
    for (const char* call : {"VE3AAA", "VE7BBB", "VE2CCC"}) {
        r.io.type(std::string(call) + "\r\r\r\r\r");
        r.io.advance(61);
    }
    look();                                // [0] three saves
    edit("VE7", 2, "VE7XYZ\r\r\r");
    look();                                // [1] record 2 under a new call
    edit("VE3", 1, "DELETE\r");
    look();                                // [2] record 1 erased, the others a place down
    r.io.press(kb::altK);
    r.io.type("Y");
    look();                                // [3] the last contact deleted
    r.io.type("VE4DDD\r\r\r\r\r");
    look();                                // [4] its record taken by a new contact
    r.io.press(kb::altQ);
    r.io.type("Y");
    ASSERT_EQ(logger::startLogger(r.io).code, 0);
    ASSERT_EQ(seen.size(), 5u);

    // The saves: one line each, the UTC of the save (whose minute the record's time shows), a
    // new id each.
    const sidefile::SideLog& saved = seen[0].lines;
    EXPECT_EQ(seen[0].count, 3);
    std::set<std::string> ids;
    const char* utcs[] = {"2026-07-01T18:12:00Z", "2026-07-01T18:13:01Z", "2026-07-01T18:14:02Z"};
    for (int n = 1; n <= 3; ++n) {
        ASSERT_TRUE(saved.at(n));
        EXPECT_EQ(saved.at(n)->utc, utcs[n - 1]);
        EXPECT_EQ(saved.at(n)->state, "live");
        EXPECT_EQ(saved.at(n)->repaired, "");
        EXPECT_TRUE(sidefile::validId(saved.at(n)->id));
        ids.insert(saved.at(n)->id);
        EXPECT_EQ(logfiles::readAllContacts(r.dir.path(), log).value.size(), 3u);
    }
    EXPECT_EQ(ids.size(), 3u);
    const std::string idA = saved.at(1)->id, idB = saved.at(2)->id, idC = saved.at(3)->id;

    // The edit: one more line; the contact keeps its id and the time of its save.
    const std::optional<sidefile::Entry> edited = seen[1].lines.at(2);
    EXPECT_EQ(seen[1].count, 4);
    EXPECT_EQ(edited->call, "VE7XYZ");
    EXPECT_EQ(edited->id, idB);
    EXPECT_EQ(edited->utc, utcs[1]);
    EXPECT_GT(sidefile::revisionOf(edited), sidefile::revisionOf(saved.at(2)));

    // The erase: the later contacts a place down with their ids, the erased one's line at the
    // former last place; every record number's revision grows.
    const sidefile::SideLog& erased = seen[2].lines;
    EXPECT_EQ(seen[2].count, 3) << "the erase rewrites the side file as it rewrites the log";
    EXPECT_EQ(erased.at(1)->id, idB);
    EXPECT_EQ(erased.at(1)->call, "VE7XYZ");
    EXPECT_EQ(erased.at(1)->utc, utcs[1]);
    EXPECT_EQ(erased.at(2)->id, idC);
    EXPECT_EQ(erased.at(2)->utc, utcs[2]);
    EXPECT_EQ(erased.at(3)->id, idA);
    EXPECT_EQ(erased.at(3)->state, "erased");
    for (int n = 1; n <= 3; ++n) EXPECT_GT(sidefile::revisionOf(erased.at(n)), sidefile::revisionOf(seen[1].lines.at(n)));

    // ALT K: the deleted contact's line stays at its record number, under its id.
    const std::optional<sidefile::Entry> deleted = seen[3].lines.at(2);
    EXPECT_EQ(seen[3].count, 4);
    EXPECT_EQ(deleted->state, "deleted");
    EXPECT_EQ(deleted->id, idC);
    EXPECT_GT(sidefile::revisionOf(deleted), sidefile::revisionOf(erased.at(2)));
    EXPECT_EQ(seen[3].lines.at(3)->id, idA);

    // A new contact in the deleted one's record: a new id, a higher revision.
    const std::optional<sidefile::Entry> reused = seen[4].lines.at(2);
    EXPECT_EQ(reused->call, "VE4DDD");
    EXPECT_EQ(reused->state, "live");
    EXPECT_TRUE(sidefile::validId(reused->id));
    EXPECT_EQ(ids.count(reused->id), 0u);
    EXPECT_GT(sidefile::revisionOf(reused), sidefile::revisionOf(deleted));

    // The next start compacts the file to the lines in force, one per record number.
    plat::ScriptedPlatform again(r.dir.path());
    again.press(kb::altQ);
    again.type("Y");
    ASSERT_EQ(logger::startLogger(again).code, 0);
    EXPECT_EQ(lineCount(r.dir), 3);
    EXPECT_EQ(linesInForce(r.dir), seen[4].lines);
}
