// Writes that fail are never taken for success: the operator hears the error tone and reads on
// row 10 what was not written, the files stay as they were, and memory keeps only what is on
// disk, so the next contact goes to the right record and the score box shows the files.
//
// Two ways of making a write fail that work for root as well: a file-size limit
// (RLIMIT_FSIZE), under which a write that would make a file longer fails as on a full disk
// (error 61) while reads go on; and a directory where the file should be (error 75).
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>

#include "logger/repair.h"
#include "logger/scoring.h"
#include "logger/startup.h"
#include "platform/format.h"
#include "tests/logger/harness.h"

using namespace testing_support;
using logfiles::ContactRecord;

namespace {

namespace fs = std::filesystem;

const std::string current = "40CW.BND";

ContactRecord contact(const std::string& call, const std::string& report, int points) {
    return record(call, report, "599", "17:00", points);
}

const std::vector<ContactRecord> twoContacts = {contact("VE3AAA", "599-ONT", 10), contact("DL1AA", "599-#1", 2)};
const std::vector<ContactRecord> oneContact = {contact("VE3AAA", "599-ONT", 10)};

// Writes beyond limit bytes fail while it is in force (beyond the size of growing plus a few
// bytes, when that is named); or a directory stands in a file's place.
struct Forcing {
    rlim_t limit = 0;
    std::string directoryFor;
    std::string growing;
};

class WriteBlocker {
public:
    WriteBlocker(const TempDir& dir, Forcing f) : dir_(dir), f_(std::move(f)) {}
    ~WriteBlocker() { lift(); }

    void apply() {
        if (!f_.growing.empty()) f_.limit = dir_.size(f_.growing) + 5;
        if (f_.limit > 0) {
            signal(SIGXFSZ, SIG_IGN);  // the write fails with EFBIG instead of ending the test
            getrlimit(RLIMIT_FSIZE, &saved_);
            struct rlimit l = saved_;
            l.rlim_cur = f_.limit;
            setrlimit(RLIMIT_FSIZE, &l);
        } else {
            bytes_ = dir_.read(f_.directoryFor);
            fs::remove(dir_.file(f_.directoryFor));
            fs::create_directory(dir_.file(f_.directoryFor));
        }
        applied_ = true;
    }
    void lift() {
        if (!applied_) return;
        applied_ = false;
        if (f_.limit > 0) {
            setrlimit(RLIMIT_FSIZE, &saved_);
        } else {
            fs::remove_all(dir_.file(f_.directoryFor));
            dir_.write(f_.directoryFor, bytes_);
        }
    }

private:
    const TempDir& dir_;
    Forcing f_;
    struct rlimit saved_ {};
    std::string bytes_;
    bool applied_ = false;
};

// The current log 40CW holding records, with the point file and DX counter they give. A long
// Presband (its reserved strings filled) outgrows any point file, so that a limit between the
// two fails the one and not the other.
void prepare(const TempDir& dir, const std::vector<ContactRecord>& records, bool longPresband) {
    writeFreshFileSet(dir, current);
    int n = 0;
    for (const auto& r : records) ASSERT_EQ(logfiles::writeContact(dir.path(), current, ++n, r), FileError::none);
    auto pb = logfiles::readPresentBand(dir.path()).value;
    pb.dxSerial = 1 + std::count_if(records.begin(), records.end(), [](const auto& r) { return r.points == 2; });
    if (longPresband) pb.reserved4.fill(std::string(100, 'r'));
    ASSERT_EQ(logfiles::writePresentBand(dir.path(), pb), FileError::none);
    ASSERT_EQ(logfiles::writePointTally(dir.path(), "40CW.PNT", logger::recountTally(records, pb)), FileError::none);
    // Two sign-ins, so that Operator.dat is longer than Presband.dat.
    ASSERT_EQ(logfiles::appendSignIn(dir.path(), {"17:30:00", "VE3OP", current}), FileError::none);
}

// The data files as they matter: the text files byte for byte, the contact files by the
// records the loading rule counts (an erased record after them is no contact).
std::string dataState(const TempDir& dir) {
    std::string out;
    for (const auto& e : fs::directory_iterator(dir.path())) {
        std::string name = e.path().filename().string();
        if (!e.is_regular_file()) {
            out += name + ": not a file\n";
            continue;
        }
        std::string bytes = dir.read(name);
        if (name.size() > 4 && name.substr(name.size() - 4) == ".BND") {
            auto load = logfiles::loadCallList(dir.path(), name);
            bytes.resize(static_cast<size_t>(load.value.count) * logfiles::recordSize);
        }
        out += name + ": " + bytes + "\n";
    }
    std::vector<std::string> lines;
    std::string line;
    for (char c : out) {
        line += c;
        if (c == '\n') lines.push_back(std::move(line)), line.clear();
    }
    std::sort(lines.begin(), lines.end());
    std::string sorted;
    for (const auto& l : lines) sorted += l;
    return sorted;
}

double shownNumber(const plat::ScriptedPlatform& io, int row, int from, int to) {
    std::string digits;
    for (char c : io.row(row, from, to))
        if ((c >= '0' && c <= '9') || c == '-') digits.push_back(c);
    return digits.empty() ? -1 : std::stod(digits);
}

// The score box against the totals of the files, the DX count against Presband's counter.
void expectScoreBoxShowsTheFiles(const plat::ScriptedPlatform& io, const TempDir& dir) {
    auto bands = logfiles::readBandList(dir.path()).value;
    double serial = std::max(1.0, logfiles::readPresentBand(dir.path()).value.dxSerial);
    logger::LogTotals t = logger::computeLogTotals(dir.path(), bands, serial).value;
    EXPECT_EQ(shownNumber(io, 2, 23, 29), t.veContacts);
    EXPECT_EQ(shownNumber(io, 3, 23, 29), t.racStations);
    EXPECT_EQ(shownNumber(io, 4, 23, 29), t.dxContacts);
    EXPECT_EQ(shownNumber(io, 5, 23, 29), t.totalContacts);
    EXPECT_EQ(shownNumber(io, 6, 23, 29), t.totalPoints);
    EXPECT_EQ(shownNumber(io, 7, 23, 29), t.totalMultipliers);
    EXPECT_EQ(shownNumber(io, 8, 21, 29), t.claimedScore);
}

// Every point file against a recount of its records, and the DX counter against the DX records.
void expectFilesAgree(const TempDir& dir) {
    auto pb = logfiles::readPresentBand(dir.path()).value;
    int dx = 0;
    for (const std::string& name : logfiles::readBandList(dir.path()).value) {
        if (!logfiles::exists(dir.path(), name)) continue;
        auto records = logfiles::readAllContacts(dir.path(), name).value;
        auto t = logfiles::readPointTally(dir.path(), logfiles::pointFileName(name)).value;
        auto want = logger::recountTally(records, pb);
        EXPECT_EQ(t.points, want.points) << name;
        EXPECT_EQ(t.contacts, want.contacts) << name;
        EXPECT_EQ(t.racStations, want.racStations) << name;
        EXPECT_EQ(t.canadianNoRac, want.canadianNoRac) << name;
        EXPECT_EQ(t.province, want.province) << name;
        EXPECT_EQ(t.multipliers, want.multipliers) << name;
        for (const auto& r : records) dx += !logfiles::isErased(r) && r.points == 2;
    }
    EXPECT_EQ(std::max(1.0, pb.dxSerial), 1 + dx);
}

bool heardErrorTone(const plat::ScriptedPlatform& io) {
    return std::find(io.tones.begin(), io.tones.end(), plat::ToneRecord{1000, 4}) != io.tones.end();
}

// Keys of one contact in the CW log: a Canadian station, or a DX station with serial 5.
std::string canadianKeys(const std::string& call) { return call + "\r\r\r\r\r"; }
std::string dxKeys(const std::string& call) { return call + "\r5995\r\r\r"; }

struct FailureCase {
    const char* name;
    std::vector<ContactRecord> log;
    bool longPresband;
    Forcing forcing;
    std::function<void(plat::ScriptedPlatform&)> action;
    const char* message;  // row 10 from column 2
    bool dxFollowUp;      // the contact typed afterwards
};

// F8 on text in the call field, contact n chosen at the last prompt, then the edit's keys.
std::function<void(plat::ScriptedPlatform&)> edit(std::string text, int n, std::string keys) {
    return [=](plat::ScriptedPlatform& io) {
        io.type(text);
        io.press(kb::f8);
        io.type(std::to_string(n) + "\r" + keys);
    };
}

std::function<void(plat::ScriptedPlatform&)> keysOf(std::string keys) {
    return [=](plat::ScriptedPlatform& io) { io.type(keys); };
}

std::function<void(plat::ScriptedPlatform&)> hotKey(kb::Key k, std::string then = "") {
    return [=](plat::ScriptedPlatform& io) {
        io.press(k);
        io.type(then);
    };
}

const rlim_t fullAtRecordThree = 100;  // records 1 and 2 fit, a third does not
const rlim_t fullAtPointFile = 45;     // one record fits, no point file line does
const rlim_t fullAtPresband = 200;     // point files and records fit, the long Presband not

std::vector<FailureCase> failureCases() {
    return {
        {"save: the record, disk full", twoContacts, false, {fullAtRecordThree, "", ""}, keysOf(canadianKeys("VE2NEW")),
         "NOT SAVED: 40CW.BND, error 61.", false},
        {"save: the record after the DX counter, disk full", twoContacts, false, {fullAtRecordThree, "", ""},
         keysOf(dxKeys("W1NEW")), "NOT SAVED: 40CW.BND, error 61.", true},
        {"save: the point file, disk full", {}, false, {fullAtPointFile, "", ""}, keysOf(canadianKeys("VE2NEW")),
         "NOT SAVED: 40CW.PNT, error 61.", false},
        {"save: the point file, a directory in its place", twoContacts, false, {0, "40CW.PNT", ""},
         keysOf(canadianKeys("VE2NEW")), "NOT SAVED: 40CW.PNT, error 75.", false},
        {"save: the DX counter, disk full", twoContacts, true, {fullAtPresband, "", ""}, keysOf(dxKeys("W1NEW")),
         "NOT SAVED: Presband.dat, error 61.", true},
        {"save: the DX counter, a directory in its place", twoContacts, false, {0, "Presband.dat", ""},
         keysOf(dxKeys("W1NEW")), "NOT SAVED: Presband.dat, error 75.", false},
        {"sign-in: Presband, disk full", twoContacts, true, {fullAtPresband, "", ""}, hotKey(kb::altO, "VE9NEW\r"),
         "NOT SIGNED IN: Presband.dat, error 61.", true},
        {"sign-in: Presband, a directory in its place", twoContacts, false, {0, "Presband.dat", ""},
         hotKey(kb::altO, "VE9NEW\r"), "NOT SIGNED IN: Presband.dat, error 75.", false},
        {"sign-in: Operator.dat, disk full", twoContacts, false, {0, "", "Operator.dat"}, hotKey(kb::altO, "VE9NEW\r"),
         "NOT SIGNED IN: Operator.dat, error 61.", true},
        {"band step: Presband, disk full", twoContacts, true, {fullAtPresband, "", ""}, hotKey(kb::pgUp),
         "BAND NOT CHANGED: Presband.dat, error 61.", true},
        {"mode switch: Presband, disk full", twoContacts, true, {fullAtPresband, "", ""}, hotKey(kb::home),
         "MODE NOT CHANGED: Presband.dat, error 61.", true},
        {"ALT K: the point file, disk full", oneContact, false, {fullAtPointFile, "", ""}, hotKey(kb::altK, "Y"),
         "NOT DELETED: 40CW.PNT, error 61.", false},
        // The limit falls inside the second record: the erase writes its first bytes, then fails.
        {"ALT K: the record, failing part-way", twoContacts, false, {fullAtPointFile, "", ""}, hotKey(kb::altK, "Y"),
         "NOT DELETED: 40CW.BND, error 61.", false},
        {"ALT K: the DX counter, disk full", twoContacts, true, {fullAtPresband, "", ""}, hotKey(kb::altK, "Y"),
         "NOT DELETED: Presband.dat, error 61.", true},
        {"edit: the point file, disk full", twoContacts, false, {fullAtPointFile, "", ""}, edit("VE3", 1, "VE4CHG\r\r\r"),
         "NOT CHANGED: 40CW.PNT, error 61.", false},
        {"edit: the DX counter, disk full", twoContacts, true, {fullAtPresband, "", ""}, edit("DL", 2, "VE4CHG\r\r\r"),
         "NOT CHANGED: Presband.dat, error 61.", true},
        {"erase: the log, disk full", twoContacts, false, {60, "", ""}, edit("DL", 2, "DELETE\r"),
         "NOT ERASED: 40CW.BND, error 61.", false},
        {"erase: the point file, disk full", oneContact, false, {fullAtPointFile, "", ""}, edit("VE3", 1, "DELETE\r"),
         "NOT ERASED: 40CW.PNT, error 61.", false},
        {"erase: the DX counter, disk full", twoContacts, true, {fullAtPresband, "", ""}, edit("DL", 2, "DELETE\r"),
         "NOT ERASED: Presband.dat, error 61.", true},
    };
}

}  // namespace

TEST(FailedWrites, AreReportedAndChangeNeitherTheFilesNorMemory) {
    for (const FailureCase& c : failureCases()) {
        SCOPED_TRACE(c.name);
        LoggerRig r;
        r.io.setClock(2026, 7, 1, 18, 12, 0);  // clear of the half-hour reminder on row 10
        prepare(r.dir, c.log, c.longPresband);
        const int next = static_cast<int>(c.log.size()) + 1;
        const std::string operatorCall = logfiles::readPresentBand(r.dir.path()).value.operatorCall;
        WriteBlocker blocker(r.dir, c.forcing);
        std::string before;

        r.io.press(kb::altS);  // sound on, so that the error tone is heard
        r.io.check([&](plat::ScriptedPlatform& io) {
            before = dataState(r.dir);
            io.tones.clear();
            blocker.apply();
        });
        c.action(r.io);
        r.io.check([&](plat::ScriptedPlatform& io) {
            blocker.lift();
            EXPECT_TRUE(heardErrorTone(io));
            EXPECT_EQ(screenRow(io, 10, 2, 1 + static_cast<int>(std::string(c.message).size())), c.message);
            EXPECT_EQ(dataState(r.dir), before);
            EXPECT_EQ(screenRow(io, 11, 6, 9), fmt::masked("####", next)) << "the next contact number";
        });
        // The next contact takes the record the failed change left free, in the same log.
        r.io.type(c.dxFollowUp ? dxKeys("OK1FOL") : canadianKeys("VE7FOL"));
        r.io.check([&](plat::ScriptedPlatform& io) { expectScoreBoxShowsTheFiles(io, r.dir); });
        r.io.press(kb::altQ);
        r.io.type("Y");
        ASSERT_EQ(logger::startLogger(r.io).code, 0);

        auto load = logfiles::loadCallList(r.dir.path(), current);
        EXPECT_EQ(load.value.count, next);
        EXPECT_EQ(logfiles::readContact(r.dir.path(), current, next).value.call, c.dxFollowUp ? "OK1FOL" : "VE7FOL");
        for (int n = 1; n < next; ++n)
            EXPECT_EQ(logfiles::readContact(r.dir.path(), current, n).value.call, c.log[static_cast<size_t>(n - 1)].call);
        EXPECT_EQ(logfiles::readPresentBand(r.dir.path()).value.currentFile, current);
        EXPECT_EQ(logfiles::readPresentBand(r.dir.path()).value.operatorCall, operatorCall) << "an operator not signed in";
        expectFilesAgree(r.dir);
    }
}
