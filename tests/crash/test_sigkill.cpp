// The real logger in a private tmux server, killed with SIGKILL at random instants while a
// burst of contacts is typed (bands and modes stepped, DX and Canadian stations, RAC stations),
// during start-up and during the very first start. After every kill the next start must come up
// without "Error", and its files must hold every contact saved before, each point file must
// count its contact file and Presband's DX counter must be one more than the DX records.
//
// The oracle for "saved": before each kill the test lets the logger finish a first part of the
// burst and reads the last-contacts rows once the screen stands still; those rows are drawn
// from the contact file after the save, so each (log, number, call) shown there was on disk.
// After the kill, the next start must show the same records at the same numbers. Beyond that,
// the records that a completed start found are never lost by a later run, every record is one
// the test typed, in its log, in typing order, once, with the report, sent report and points it
// was typed with. The point files and the DX counter are checked against a count of their own
// from what the test knows of each call, not against the logger's recount. Each record of
// every log has exactly one line in its side file, which names its call, and keeps the id that
// line gave it for as long as the test runs.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <optional>
#include <random>
#include <set>

#include "common/fsio.h"
#include "common/logfiles.h"
#include "common/sidefile.h"
#include "logger/tables.h"
#include "tests/crash/tmux_session.h"
#include "tests/support/tempdir.h"

namespace {

using namespace crash_test;
using testing_support::TempDir;

constexpr int targetKills = 300;
// Each test ends at its budget, whatever it is waiting for; ctest's limit is far beyond.
constexpr auto timeBudget = std::chrono::seconds(100);
constexpr auto firstStartBudget = std::chrono::seconds(60);
using tmux_support::Budget;

enum class Kind { canadian, rac, dx };

// A contact as typed: what its record and its log's point file must say once it is saved.
struct Planned {
    long order = 0;
    std::string call;
    Kind kind = Kind::canadian;
    int province = -1;
    std::string log;  // contact file, e.g. "40CW.BND"
    std::string report;
    std::string sent;
    int points = 0;
};

struct Area {
    const char* prefix;
    logfiles::Province province;
    const char* text;
};
constexpr Area canadianAreas[] = {
    {"VE2", logfiles::QU, "PQ"},  {"VE3", logfiles::ON, "ONT"},  {"VE4", logfiles::MB, "MAN"},
    {"VE5", logfiles::SK, "SASK"}, {"VE6", logfiles::AB, "ALB"}, {"VE7", logfiles::BC, "BC"},
    {"VA3", logfiles::ON, "ONT"},
};
constexpr const char* dxPrefixes[] = {"K1", "W2", "DL1", "G4", "JA1", "OK1", "F5"};

std::vector<std::string> bandNames() {
    std::vector<std::string> v;
    for (std::string_view b : logfiles::standardBases) v.push_back(std::string(b) + ".BND");
    return v;
}

int positionOf(const std::string& log) {
    auto names = bandNames();
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == log) return static_cast<int>(i) + 1;
    return 0;
}

std::string letters(long n, int count) {
    std::string s(static_cast<size_t>(count), 'A');
    for (int i = count - 1; i >= 0; --i, n /= 26) s[static_cast<size_t>(i)] = static_cast<char>('A' + n % 26);
    return s;
}

// Generates unique calls and the tmux keys that log them, following the log each lands in.
class Typist {
public:
    explicit Typist(uint32_t seed) : rng_(seed) {}

    // Keys of one contact in log (the log current when the keys are taken).
    std::vector<std::string> contact(const std::string& log) {
        Planned p;
        p.order = ++order_;
        p.log = log;
        const bool phone = logfiles::isPhoneLog(log);
        const std::string rst = phone ? "59" : "599";
        int roll = static_cast<int>(rng_() % 100);
        std::vector<std::string> keys;
        if (roll < 35) {
            p.kind = Kind::dx;
            p.call = std::string(dxPrefixes[rng_() % std::size(dxPrefixes)]) + letters(serialCalls_++, 3);
            std::string serial = std::to_string(1 + rng_() % 999);
            p.report = rst + "-#" + serial;
            p.points = 2;
            keys = {p.call, "Enter", rst, serial, "Enter", "Enter", "Enter"};
        } else {
            const Area& a = canadianAreas[rng_() % std::size(canadianAreas)];
            if (roll < 45) {
                p.kind = Kind::rac;
                p.call = std::string(a.prefix) + letters(racCalls_++, 2) + "RAC";
                p.points = 20;
            } else {
                p.kind = Kind::canadian;
                std::string suffix = letters(canadianCalls_++, 3);
                if (suffix == "RAC") suffix = letters(canadianCalls_++, 3);
                p.call = std::string(a.prefix) + suffix;
                p.points = 10;
            }
            p.province = a.province;
            p.report = rst + "-" + a.text;
            keys = {p.call, "Enter", "Enter", "Enter", "Enter", "Enter"};
        }
        p.sent = rst;
        lastCall_ = p.call;
        planned_[p.call] = p;
        return keys;
    }

    // A burst of contacts with band steps among them; log follows the steps.
    std::vector<std::string> burst(std::string& log, int contacts, std::vector<std::string>* calls = nullptr) {
        std::vector<std::string> keys;
        for (int i = 0; i < contacts; ++i) {
            if (i > 0 && rng_() % 5 == 0) {
                bool up = rng_() % 2 == 0;
                keys.push_back(up ? "PPage" : "NPage");
                log = stepped(log, up ? +1 : -1);
            }
            auto k = contact(log);
            keys.insert(keys.end(), k.begin(), k.end());
            if (calls) calls->push_back(lastCall_);
        }
        return keys;
    }

    const Planned* find(const std::string& call) const {
        auto it = planned_.find(call);
        return it == planned_.end() ? nullptr : &it->second;
    }
    std::mt19937& rng() { return rng_; }

private:
    static std::string stepped(const std::string& log, int d) {
        auto names = bandNames();
        int i = positionOf(log), n = static_cast<int>(names.size());
        int next = (i == 1 && d == -1) ? n : i + d;
        if (next < 1 || next > n) next = 1;
        return names[static_cast<size_t>(next - 1)];
    }

    std::mt19937 rng_;
    long order_ = 0, serialCalls_ = 0, racCalls_ = 0, canadianCalls_ = 0;
    std::string lastCall_;
    std::map<std::string, Planned> planned_;
};

uintmax_t fileSize(const std::string& dir, const std::string& name) {
    std::error_code ec;
    uintmax_t size = std::filesystem::file_size(std::filesystem::path(dir) / name, ec);
    return ec ? 0 : size;
}

int leftoverTemporaries(const std::string& dir) {
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        n += e.path().filename().string().rfind(std::string(fsio::tempPrefix), 0) == 0;
    return n;
}

using Snapshot = std::map<std::string, std::vector<logfiles::ContactRecord>>;
// The side-file id of each record, by log.
using Ids = std::map<std::string, std::vector<std::string>>;

struct Shown {
    std::string log;
    int number;
    std::string call;
};

// The side file of log after a start: compacted to one line per record, each naming its
// record's call, and the ids of the records found before kept.
void checkSideFile(const std::string& dir, const std::string& log, const std::vector<logfiles::ContactRecord>& records,
                   Ids& ids) {
    Result<sidefile::Reading> side = sidefile::read(dir, log);
    EXPECT_TRUE(side.ok()) << log << ": " << side.problem;
    EXPECT_TRUE(side.value.compact) << logfiles::sideFileName(log) << " holds lines no longer in force after a start";
    EXPECT_LE(side.value.log.end(), static_cast<int>(records.size()) + 1) << log << ": side lines beyond the log";
    std::vector<std::string>& known = ids[log];
    for (size_t i = 0; i < records.size(); ++i) {
        const std::optional<sidefile::Entry> e = side.value.log.at(static_cast<int>(i) + 1);
        if (!e || !sidefile::describes(*e, records[i])) {
            ADD_FAILURE() << log << " record " << i + 1 << " (" << records[i].call << ") has no side line of its call";
            continue;
        }
        EXPECT_TRUE(sidefile::validId(e->id)) << log << " record " << i + 1;
        if (i < known.size()) {
            EXPECT_EQ(e->id, known[i]) << log << " record " << i + 1 << " changed its id";
        } else {
            known.push_back(e->id);
        }
    }
}

// Every check on the files a completed start left; returns the records for the next round.
Snapshot checkFiles(const std::string& dir, const Typist& typist, const Snapshot& before,
                    const std::vector<Shown>& shown, const std::string& when, Ids& ids) {
    SCOPED_TRACE(when);
    Snapshot now;
    auto list = logfiles::readBandList(dir);
    EXPECT_TRUE(list.ok());
    EXPECT_EQ(list.value, bandNames());
    auto pb = logfiles::readPresentBand(dir);
    EXPECT_TRUE(pb.ok());
    EXPECT_GT(positionOf(pb.value.currentFile), 0) << pb.value.currentFile;
    int dxRecords = 0;
    std::set<std::string> seen;
    for (const std::string& log : bandNames()) {
        auto records = logfiles::readAllContacts(dir, log);
        EXPECT_TRUE(records.ok()) << log;
        EXPECT_EQ(fileSize(dir, log) % logfiles::recordSize, 0u) << log << " holds a part-record";
        logfiles::PointTally want;
        long lastOrder = 0;
        for (const auto& r : records.value) {
            EXPECT_FALSE(logfiles::isErased(r)) << log << ": an erased record, though nothing was deleted";
            const Planned* p = typist.find(r.call);
            if (!p) {
                ADD_FAILURE() << log << ": a record the test never typed: " << ::testing::PrintToString(r.call);
                continue;
            }
            EXPECT_TRUE(seen.insert(r.call).second) << r.call << " saved twice";
            EXPECT_EQ(p->log, log) << r.call;
            EXPECT_GT(p->order, lastOrder) << log << ": " << r.call << " out of typing order";
            lastOrder = p->order;
            EXPECT_EQ(logfiles::trimRight(r.report), p->report) << r.call;
            EXPECT_EQ(logfiles::trimRight(r.sent), p->sent) << r.call;
            EXPECT_EQ(r.points, p->points) << r.call;
            EXPECT_EQ(r.time.size(), 8u);
            want.points += p->points;
            want.contacts += 1;
            if (p->kind == Kind::rac) want.racStations += 1;
            if (p->kind == Kind::canadian) want.canadianNoRac += 1;
            if (p->kind == Kind::dx) ++dxRecords;
            if (p->province >= 0) want.province[static_cast<size_t>(p->province)] += 1;
        }
        for (double v : want.province) want.multipliers += v > 0;
        checkSideFile(dir, log, records.value, ids);

        auto tally = logfiles::readPointTally(dir, logfiles::pointFileName(log));
        EXPECT_TRUE(tally.ok()) << log;
        const logfiles::PointTally& t = tally.value;
        EXPECT_EQ(t.points, want.points) << log;
        EXPECT_EQ(t.contacts, want.contacts) << log;
        EXPECT_EQ(t.racStations, want.racStations) << log;
        EXPECT_EQ(t.canadianNoRac, want.canadianNoRac) << log;
        EXPECT_EQ(t.province, want.province) << log;
        EXPECT_EQ(t.multipliers, want.multipliers) << log;

        // Nothing a completed start had found is lost later.
        auto was = before.find(log);
        if (was != before.end()) {
            EXPECT_GE(records.value.size(), was->second.size()) << log << " lost records";
            for (size_t i = 0; i < std::min(records.value.size(), was->second.size()); ++i)
                EXPECT_EQ(records.value[i].call, was->second[i].call) << log << " record " << i + 1 << " changed";
        }
        now[log] = records.value;
    }
    // A new file set stores 0, which reads as 1.
    EXPECT_EQ(std::max(1.0, pb.value.dxSerial), 1 + dxRecords);
    for (const Shown& s : shown) {
        const auto& recs = now[s.log];
        if (static_cast<int>(recs.size()) < s.number) {
            ADD_FAILURE() << s.log << " lost " << s.call << ", shown as saved at number " << s.number;
            continue;
        }
        EXPECT_EQ(recs[static_cast<size_t>(s.number - 1)].call, s.call) << s.log << " record " << s.number;
    }
    EXPECT_EQ(leftoverTemporaries(dir), 0) << "temporary files of cut-short rewrites left behind";
    return now;
}

// The main screen with an empty call-sign field and the band title, which the field's first
// pass draws.
bool entryReady(const Pane& p) {
    return p.row(8).find("TOTAL SCORE") != std::string::npos && p.cells(11, 20, 2) == "►." &&
           p.cells(6, 35, 17).find_first_not_of(' ') != std::string::npos &&
           p.row(10).find("Enter YOUR CALL") == std::string::npos;
}

// Brings a start to the entry line: the title screens and the sign-in are answered as they
// come. False (with a failure) when it ends or shows anything else; false without one when the
// budget ran out first.
bool driveToEntry(TmuxLogger& t, const std::string& when, Pane& pane, const Budget& budget, int ms = 8000) {
    auto end = Clock::now() + std::chrono::milliseconds(budget.clamp(ms));
    while (Clock::now() < end) {
        pane = t.capture();
        if (t.dead()) {
            ADD_FAILURE() << when << ": the logger ended (status " << t.deadStatus() << ")\n" << pane.dump();
            return false;
        }
        if (pane.contains("Error")) {
            ADD_FAILURE() << when << ": an error on the screen\n" << pane.dump();
            return false;
        }
        // One answer per screen: the next is sent only once the screen has moved on, so a
        // busy machine never types an answer into the screen after.
        auto answer = [&](const char* keys, auto stillAsked) {
            t.keys(keys);
            auto moved = Clock::now() + std::chrono::milliseconds(budget.clamp(3000));
            while (Clock::now() < moved && !t.dead() && stillAsked(t.capture()))
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        };
        if (pane.row(12).find("Press SPACE BAR") != std::string::npos) {
            answer("N", [](const Pane& p) { return p.row(12).find("Press SPACE BAR") != std::string::npos; });
            continue;
        }
        if (pane.contains("Press M for MONO")) {
            answer("N", [](const Pane& p) { return p.contains("Press M for MONO"); });
            continue;
        }
        if (pane.row(10).find("Enter YOUR CALL") != std::string::npos && pane.cells(11, 23, 1) == "►") {
            answer("VE3OP Enter", [](const Pane& p) { return p.row(10).find("Enter YOUR CALL") != std::string::npos; });
            continue;
        }
        if (entryReady(pane)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    if (!budget.over()) ADD_FAILURE() << when << ": no entry line in time\n" << pane.dump();
    return false;
}

// The screen once it stands still with call on the top last-contacts row.
std::optional<Pane> settledWith(TmuxLogger& t, const std::string& call, const Budget& budget, int ms = 5000) {
    auto end = Clock::now() + std::chrono::milliseconds(budget.clamp(ms));
    Pane last;
    while (Clock::now() < end) {
        Pane p = t.capture();
        bool there = logfiles::trimRight(p.cells(12, 20, 9)) == call && p.cells(11, 20, 2) == "►.";
        if (there && p.rows == last.rows) return p;
        last = there ? p : Pane{};
        std::this_thread::sleep_for(std::chrono::milliseconds(there ? 15 : 3));
    }
    return std::nullopt;
}

// The contacts on the last-contacts rows, in the log whose title the screen shows.
std::vector<Shown> shownContacts(const Pane& p, const std::string& log) {
    std::vector<Shown> out;
    for (int row = 12; row <= 14; ++row) {
        std::string number = p.cells(row, 5, 6), call = logfiles::trimRight(p.cells(row, 20, 9));
        if (number.find_first_of("0123456789") == std::string::npos || call.empty()) continue;
        out.push_back({log, std::atoi(number.c_str()), call});
    }
    return out;
}

std::string keyArgs(const std::vector<std::string>& keys) {
    std::string out;
    for (const std::string& k : keys) out += " " + quote(k);
    return out;
}

struct Tally {
    int kills = 0, startupKills = 0, burstKills = 0, repairsSeen = 0, rounds = 0;
};

std::string environmentFor(const TempDir& scratch) {
    return "KESTREL_SOUND=off KESTREL_PRINTER=" + quote(scratch.file("printer.txt"));
}

class CrashKill : public ::testing::Test {
protected:
    void SetUp() override {
        if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
    }
};

}  // namespace

TEST_F(CrashKill, EveryStartAfterAKillFindsTheSavedContactsAndAgreeingCounts) {
    TempDir dir, scratch;
    TmuxLogger t(KESTREL_PATH, environmentFor(scratch));
    Typist typist(20260701);
    std::mt19937& rng = typist.rng();
    Tally n;
    Snapshot records;
    Ids ids;
    std::vector<Shown> shown;
    const auto begin = Clock::now();
    const Budget budget(timeBudget);

    Pane pane;
    t.start(dir.path());
    ASSERT_TRUE(driveToEntry(t, "first start", pane, budget));
    records = checkFiles(dir.path(), typist, {}, {}, "first start", ids);

    while (n.kills < targetKills && !budget.over() && !HasFailure()) {
        const std::string when = "round " + std::to_string(++n.rounds);
        auto pb = logfiles::readPresentBand(dir.path());
        ASSERT_TRUE(pb.ok()) << when;
        std::string log = pb.value.currentFile;
        ASSERT_EQ(logger::BandTitles[static_cast<size_t>(positionOf(log))], pane.cells(6, 35, 17)) << when;

        // A first part of the burst, logged to the end: what the screen then shows is saved.
        std::vector<std::string> calls;
        std::vector<std::string> first = typist.burst(log, 1 + static_cast<int>(rng() % 3), &calls);
        t.keys(keyArgs(first));
        std::optional<Pane> settled = settledWith(t, calls.back(), budget);
        if (!settled && budget.over()) break;
        ASSERT_TRUE(settled) << when << ": the first part was not logged\n" << t.capture().dump();
        ASSERT_EQ(logger::BandTitles[static_cast<size_t>(positionOf(log))], settled->cells(6, 35, 17)) << when;
        shown = shownContacts(*settled, log);
        ASSERT_FALSE(shown.empty()) << when;

        // The rest of the burst, killed at a random instant while it is typed and saved.
        std::vector<std::string> rest = typist.burst(log, 4 + static_cast<int>(rng() % 10));
        t.keys(keyArgs(rest));
        std::this_thread::sleep_for(std::chrono::microseconds(rng() % 90000));
        ASSERT_TRUE(t.killAndWait(SIGKILL)) << when;
        ++n.kills;
        ++n.burstKills;

        // Now and then the next start is killed as well, while it loads and repairs.
        while (rng() % 4 == 0 && n.kills < targetKills) {
            t.start(dir.path());
            std::this_thread::sleep_for(std::chrono::microseconds(rng() % 40000));
            ASSERT_TRUE(t.killAndWait(SIGKILL)) << when;
            ++n.kills;
            ++n.startupKills;
        }

        t.start(dir.path());
        const bool ready = driveToEntry(t, when, pane, budget);
        if (!ready && budget.over()) break;  // the budget, not the logger, ended the wait
        ASSERT_TRUE(ready);
        if (pane.row(10).find("Repaired after an interrupted run") != std::string::npos) ++n.repairsSeen;
        records = checkFiles(dir.path(), typist, records, shown, when, ids);
    }
    t.killAndWait(SIGTERM);

    int saved = 0;
    for (const auto& [log, recs] : records) saved += static_cast<int>(recs.size());
    double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
    std::printf("%d kills (%d in bursts, %d during start-up) in %.1f s; %d starts repaired; %d contacts "
                "in %zu logs; %d temporary files left\n",
                n.kills, n.burstKills, n.startupKills, seconds, n.repairsSeen, saved, records.size(),
                leftoverTemporaries(dir.path()));
    RecordProperty("kills", n.kills);
    RecordProperty("repairs", n.repairsSeen);
    EXPECT_GE(n.kills, 100) << "too few kills in the time allowed";
    EXPECT_GT(n.repairsSeen, 0) << "no kill ever fell between a record and its point file";
    EXPECT_EQ(leftoverTemporaries(dir.path()), 0);
}

// Kills while the very first start creates the file set, signs in and logs its first contact:
// the next start creates or finds a complete set, never an error.
TEST_F(CrashKill, KillsDuringTheFirstStartLeaveAWorkingFileSet) {
    TempDir scratch;
    TmuxLogger t(KESTREL_PATH, environmentFor(scratch));
    Typist typist(19990701);
    std::mt19937& rng = typist.rng();
    const Budget budget(firstStartBudget);
    int rounds = 0;
    for (int round = 1; round <= 25 && !HasFailure() && !budget.over(); ++round) {
        const std::string when = "first start " + std::to_string(round);
        TempDir dir;
        std::string log = "40PH.BND";
        std::vector<std::string> keys = {"N", "N", "VE3OP", "Enter"};
        auto contact = typist.contact(log);
        keys.insert(keys.end(), contact.begin(), contact.end());
        t.start(dir.path());
        t.keys(keyArgs(keys));
        std::this_thread::sleep_for(std::chrono::microseconds(rng() % 150000));
        ASSERT_TRUE(t.killAndWait(SIGKILL)) << when;

        Pane pane;
        t.start(dir.path());
        const bool ready = driveToEntry(t, when, pane, budget);
        if (!ready && budget.over()) break;
        ASSERT_TRUE(ready);
        Ids none;
        checkFiles(dir.path(), typist, {}, {}, when, none);
        ASSERT_TRUE(t.killAndWait(SIGKILL)) << when;
        ++rounds;
    }
    std::printf("%d first starts killed and started again\n", rounds);
    EXPECT_GE(rounds, 5) << "too few rounds in the time allowed";
}
