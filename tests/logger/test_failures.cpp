// What goes wrong with the files, and what the logger does about it.
//
// Writes that fail are never taken for success: the operator hears the error tone and reads on
// row 10 what was not written, the files stay as they were, and memory keeps only what is on
// disk, so the next contact goes to the right record and the score box shows the files. Two
// ways of making a write fail that work for root as well: a file-size limit (RLIMIT_FSIZE),
// under which a write past the limit fails as on a full disk (error 61) while reads go on; and
// a directory where the file should be (error 75).
//
// Damaged files at start-up give the case the logger names (a new file set, Operator.dat
// written anew, the default BonusText, a recount) or "Error" with its code and a clean end.
// Names read from the files are names in the data directory and nothing else.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

#include "logger/repair.h"
#include "logger/scoring.h"
#include "logger/startup.h"
#include "platform/format.h"
#include "tests/logger/harness.h"
#include "tests/support/damage.h"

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
// bytes, when that is named); or a directory stands in a file's place; or a symbolic link to
// the file's bytes, moved out of the way; or the file is a second name (a hard link) of them.
struct Forcing {
    rlim_t limit = 0;
    std::string directoryFor;
    std::string growing;
    std::string linkFor = {};
    bool hardLink = false;
};

class WriteBlocker {
public:
    WriteBlocker(const TempDir& dir, Forcing f) : dir_(dir), f_(std::move(f)) {}
    ~WriteBlocker() { lift(); }

    void apply() {
        if (!f_.growing.empty()) f_.limit = dir_.size(f_.growing) + 5;
        if (!f_.linkFor.empty() && f_.hardLink) {
            bytes_ = dir_.read(f_.linkFor);
            fs::create_directory(dir_.file("elsewhere"));
            dir_.write("elsewhere/" + f_.linkFor, bytes_);
            fs::remove(dir_.file(f_.linkFor));
            fs::create_hard_link(dir_.file("elsewhere/" + f_.linkFor), dir_.file(f_.linkFor));
        } else if (!f_.linkFor.empty()) {
            bytes_ = dir_.read(f_.linkFor);
            damage(dir_, f_.linkFor, Damage::symlink, "");
        } else if (f_.limit > 0) {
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
    // The file a link in force points to holds what the file held before.
    bool linkTargetKept() const { return f_.linkFor.empty() || dir_.read("elsewhere/" + f_.linkFor) == bytes_; }
    void lift() {
        if (!applied_) return;
        applied_ = false;
        if (!f_.linkFor.empty()) {
            fs::remove(dir_.file(f_.linkFor));
            fs::remove(dir_.file("elsewhere/" + f_.linkFor));
            fs::remove(dir_.file("elsewhere"));
            dir_.write(f_.linkFor, bytes_);
        } else if (f_.limit > 0) {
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
    pb.dxSerial = dxSerialOf(records);
    if (longPresband) pb.reserved4.fill(std::string(100, 'r'));
    ASSERT_EQ(logfiles::writePresentBand(dir.path(), pb), FileError::none);
    ASSERT_EQ(logfiles::writePointTally(dir.path(), "40CW.PNT", rules::recountTally(records, rules::pointValues(pb))), FileError::none);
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
        // Byte for byte, a contact file's length too: a failed save leaves no record behind.
        out += name + ": " + dir.read(name) + "\n";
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
    EXPECT_EQ(shownNumber(io, 2, 23, 31), t.veContacts);
    EXPECT_EQ(shownNumber(io, 3, 23, 31), t.racStations);
    EXPECT_EQ(shownNumber(io, 4, 23, 31), t.dxContacts);
    EXPECT_EQ(shownNumber(io, 5, 23, 31), t.totalContacts);
    EXPECT_EQ(shownNumber(io, 6, 23, 31), t.totalPoints);
    EXPECT_EQ(shownNumber(io, 7, 23, 31), t.totalMultipliers);
    EXPECT_EQ(shownNumber(io, 8, 20, 30), t.claimedScore);
}

// Every point file against a recount of its records, and the DX counter against the DX records.
void expectFilesAgree(const TempDir& dir) {
    auto pb = logfiles::readPresentBand(dir.path()).value;
    double dx = 0;
    for (const std::string& name : logfiles::readBandList(dir.path()).value) {
        if (!logfiles::exists(dir.path(), name)) continue;
        auto records = logfiles::readAllContacts(dir.path(), name).value;
        auto t = logfiles::readPointTally(dir.path(), logfiles::pointFileName(name)).value;
        auto want = rules::recountTally(records, rules::pointValues(pb), logfiles::readBonusText(dir.path()));
        EXPECT_EQ(t.points, want.points) << name;
        EXPECT_EQ(t.contacts, want.contacts) << name;
        EXPECT_EQ(t.racStations, want.racStations) << name;
        EXPECT_EQ(t.canadianNoRac, want.canadianNoRac) << name;
        EXPECT_EQ(t.province, want.province) << name;
        EXPECT_EQ(t.multipliers, want.multipliers) << name;
        dx += dxSerialOf(records) - 1;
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

// The call of a contact whose save failed: it stays on the entry line, and Enter saves it again.
std::string keptCall(const FailureCase& c) {
    const std::string name = c.name;
    if (!name.starts_with("save:")) return {};
    return name.find("DX counter") != std::string::npos || name.find("after the DX") != std::string::npos ? "W1NEW"
                                                                                                            : "VE2NEW";
}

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
const rlim_t fullAtSideFile = 45;      // one record fits, no side line (nor point file line) does
const rlim_t fullAtPresband = 400;     // point files, records and side files fit, the long Presband not

std::vector<FailureCase> failureCases() {
    return {
        {"save: the record, disk full", twoContacts, false, {fullAtRecordThree, "", ""}, keysOf(canadianKeys("VE2NEW")),
         "NOT SAVED: 40CW.BND, disk full (error 61).", false},
        {"save: the record after the DX counter, disk full", twoContacts, false, {fullAtRecordThree, "", ""},
         keysOf(dxKeys("W1NEW")), "NOT SAVED: 40CW.BND, disk full (error 61).", true},
        {"save: the first side line, disk full", {}, false, {fullAtSideFile, "", ""}, keysOf(canadianKeys("VE2NEW")),
         "NOT SAVED: 40CW.QSD, disk full (error 61).", false},
        {"save: the side line, disk full", twoContacts, false, {0, "", "40CW.QSD"}, keysOf(canadianKeys("VE2NEW")),
         "NOT SAVED: 40CW.QSD, disk full (error 61).", false},
        {"save: the side file, a symbolic link in its place", twoContacts, false, {0, "", "", "40CW.QSD"},
         keysOf(canadianKeys("VE2NEW")), "NOT SAVED: 40CW.QSD, a symbolic link (error 75).", false},
        {"save: the point file, a directory in its place", twoContacts, false, {0, "40CW.PNT", ""},
         keysOf(canadianKeys("VE2NEW")), "NOT SAVED: 40CW.PNT, not a plain file (error 75).", false},
        {"save: the record, a symbolic link in its place", twoContacts, false, {0, "", "", "40CW.BND"},
         keysOf(canadianKeys("VE2NEW")), "NOT SAVED: 40CW.BND, a symbolic link (error 75).", false},
        {"save: the record, a hard link in its place", twoContacts, false, {0, "", "", "40CW.BND", true},
         keysOf(canadianKeys("VE2NEW")), "NOT SAVED: 40CW.BND, a hard link (error 75).", false},
        {"save: the point file, a symbolic link in its place", twoContacts, false, {0, "", "", "40CW.PNT"},
         keysOf(canadianKeys("VE2NEW")), "NOT SAVED: 40CW.PNT, a symbolic link (error 75).", false},
        {"save: the DX counter, a symbolic link in its place", twoContacts, false, {0, "", "", "Presband.dat"},
         keysOf(dxKeys("W1NEW")), "NOT SAVED: Presband.dat, a symbolic link (75).", false},
        {"sign-in: Operator.dat, a symbolic link in its place", twoContacts, false, {0, "", "", "Operator.dat"},
         hotKey(kb::altO, "VE9NEW\r"), "NOT SIGNED IN: Operator.dat, a symbolic link (75).", false},
        {"save: the DX counter, disk full", twoContacts, true, {fullAtPresband, "", ""}, keysOf(dxKeys("W1NEW")),
         "NOT SAVED: Presband.dat, disk full (error 61).", true},
        {"save: the DX counter, a directory in its place", twoContacts, false, {0, "Presband.dat", ""},
         keysOf(dxKeys("W1NEW")), "NOT SAVED: Presband.dat, not a plain file (75).", false},
        {"sign-in: Presband, disk full", twoContacts, true, {fullAtPresband, "", ""}, hotKey(kb::altO, "VE9NEW\r"),
         "NOT SIGNED IN: Presband.dat, disk full (error 61).", true},
        {"sign-in: Presband, a directory in its place", twoContacts, false, {0, "Presband.dat", ""},
         hotKey(kb::altO, "VE9NEW\r"), "NOT SIGNED IN: Presband.dat, not a plain file (75).", false},
        {"sign-in: Operator.dat, disk full", twoContacts, false, {0, "", "Operator.dat"}, hotKey(kb::altO, "VE9NEW\r"),
         "NOT SIGNED IN: Operator.dat, disk full (error 61).", true},
        {"band step: Presband, disk full", twoContacts, true, {fullAtPresband, "", ""}, hotKey(kb::pgUp),
         "BAND NOT CHANGED: Presband.dat, disk full (61).", true},
        {"mode switch: Presband, disk full", twoContacts, true, {fullAtPresband, "", ""}, hotKey(kb::home),
         "MODE NOT CHANGED: Presband.dat, disk full (61).", true},
        {"ALT K: the side line, disk full", oneContact, false, {fullAtSideFile, "", ""}, hotKey(kb::altK, "Y"),
         "NOT DELETED: 40CW.QSD, disk full (error 61).", false},
        {"ALT K: the point file, a directory in its place", oneContact, false, {0, "40CW.PNT", ""}, hotKey(kb::altK, "Y"),
         "NOT DELETED: 40CW.PNT, not a plain file (error 75).", false},
        // The limit falls inside the second record: the erase writes its first bytes, then fails.
        {"ALT K: the record, failing part-way", twoContacts, false, {fullAtSideFile, "", ""}, hotKey(kb::altK, "Y"),
         "NOT DELETED: 40CW.BND, disk full (error 61).", false},
        {"ALT K: the DX counter, disk full", twoContacts, true, {fullAtPresband, "", ""}, hotKey(kb::altK, "Y"),
         "NOT DELETED: Presband.dat, disk full (error 61).", true},
        {"edit: the side line, disk full", twoContacts, false, {fullAtSideFile, "", ""}, edit("VE3", 1, "VE4CHG\r\r\r"),
         "NOT CHANGED: 40CW.QSD, disk full (error 61).", false},
        {"edit: the point file, a directory in its place", twoContacts, false, {0, "40CW.PNT", ""},
         edit("VE3", 1, "VE4CHG\r\r\r"), "NOT CHANGED: 40CW.PNT, not a plain file (error 75).", false},
        {"edit: the DX counter, disk full", twoContacts, true, {fullAtPresband, "", ""}, edit("DL", 2, "VE4CHG\r\r\r"),
         "NOT CHANGED: Presband.dat, disk full (error 61).", true},
        {"erase: the log, disk full", twoContacts, false, {60, "", ""}, edit("DL", 2, "DELETE\r"),
         "NOT ERASED: 40CW.BND, disk full (error 61).", false},
        {"erase: the side file, disk full", oneContact, false, {fullAtSideFile, "", ""}, edit("VE3", 1, "DELETE\r"),
         "NOT ERASED: 40CW.QSD, disk full (error 61).", false},
        {"erase: the point file, a directory in its place", twoContacts, false, {0, "40CW.PNT", ""},
         edit("VE3", 1, "DELETE\r"), "NOT ERASED: 40CW.PNT, not a plain file (error 75).", false},
        {"erase: the DX counter, disk full", twoContacts, true, {fullAtPresband, "", ""}, edit("DL", 2, "DELETE\r"),
         "NOT ERASED: Presband.dat, disk full (error 61).", true},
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
        r.io.press(kb::altP);  // the printer on: a contact saved on a second try is printed once
        r.io.check([&](plat::ScriptedPlatform& io) {
            before = dataState(r.dir);
            io.tones.clear();
            blocker.apply();
        });
        c.action(r.io);
        const std::string kept = keptCall(c);
        r.io.check([&](plat::ScriptedPlatform& io) {
            EXPECT_TRUE(blocker.linkTargetKept());
            blocker.lift();
            EXPECT_TRUE(heardErrorTone(io));
            // The whole row is the notice: nothing of the banner or the saving text beside it.
            EXPECT_EQ(screenRow(io, 10, 2, 52), std::string(c.message) + std::string(51 - std::string(c.message).size(), ' '));
            EXPECT_EQ(dataState(r.dir), before);
            EXPECT_EQ(screenRow(io, 11, 5, 10), numtext::masked("######", next)) << "the next contact number";
            if (!kept.empty()) {
                EXPECT_EQ(screenRow(io, 11, 20, 19 + static_cast<int>(kept.size())), kept) << "the contact stays";
                EXPECT_EQ(screenRow(io, 11, 42, 44), "599");
            }
        });
        // The cause gone, Enter saves the contact that stayed; the next contact takes the record after it.
        if (!kept.empty()) r.io.type("\r");
        r.io.type(c.dxFollowUp ? dxKeys("OK1FOL") : canadianKeys("VE7FOL"));
        r.io.check([&](plat::ScriptedPlatform& io) { expectScoreBoxShowsTheFiles(io, r.dir); });
        r.io.press(kb::altQ);
        r.io.type("Y");
        ASSERT_EQ(logger::startLogger(r.io).code, 0);

        const int followUp = kept.empty() ? next : next + 1;
        auto load = logfiles::loadCallList(r.dir.path(), current);
        EXPECT_EQ(load.value.count, followUp);
        if (!kept.empty()) {
            EXPECT_EQ(logfiles::readContact(r.dir.path(), current, next).value.call, kept);
            const auto lines = r.io.printedLines();
            EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(kept) != std::string::npos; }), 1);
        }
        EXPECT_EQ(logfiles::readContact(r.dir.path(), current, followUp).value.call, c.dxFollowUp ? "OK1FOL" : "VE7FOL");
        for (int n = 1; n < next; ++n)
            EXPECT_EQ(logfiles::readContact(r.dir.path(), current, n).value.call, c.log[static_cast<size_t>(n - 1)].call);
        EXPECT_EQ(logfiles::readPresentBand(r.dir.path()).value.currentFile, current);
        EXPECT_EQ(logfiles::readPresentBand(r.dir.path()).value.operatorCall, operatorCall) << "an operator not signed in";
        expectFilesAgree(r.dir);
    }
}

// ---- Bad files at start-up ----------------------------------------------------------------

namespace {

// What each file holds when its items have the wrong kind: strings for numbers and the other
// way round; a contact file gets a text file.
std::string wrongItemsFor(const std::string& file) {
    if (file == "Presband.dat") return "40CW.BND,VE3OP,\"2\"\r\n\"2\",\"10\",\"10\"\r\n0,0,0,0,0\r\n1,2,3,4,5\r\n";
    if (file == "BandList.dat") {
        std::string out;
        for (std::string_view b : logfiles::standardBases) out += std::string(b) + ".BND\r\n";
        return out;
    }
    if (file == "Operator.dat") return "1,2,3\r\n4,5,6\r\n";
    if (file == "Bonus.Dat") return "12,34\r\n";
    if (file.ends_with(".PNT")) return "\"10\",\"0\",\"0\",\"0\",\"0\",\"0\",\"1\",\"0\",\"0\",\"0\",\"0\",\"0\",\"0\",\"0\",\"1\",\"1\",\"0\",\"1\",\"0\",\"0\",1,2,3\r\n";
    return "\"160PH.BND\"\r\n\"160CW.BND\"\r\n\"80PH.BND\"\r\n\"80CW.BND\"\r\n";
}

// The contacts the loading rule counts in the bytes of a contact file.
int countedRecords(const std::string& bytes) {
    int n = static_cast<int>(bytes.size() / logfiles::recordSize);
    while (n > 0 && bytes.compare(static_cast<size_t>(n - 1) * logfiles::recordSize, 9, std::string(9, '\0')) == 0) --n;
    return n;
}

// A contest under way: 40CW current with three contacts, 20PH with two, Bonus "RAC".
void prepareContest(const TempDir& dir) {
    prepare(dir, {contact("VE3AAA", "599-ONT", 10), contact("DL1AA", "599-#1", 2), contact("VE7BBB", "599-BC", 10)},
            false);
    std::vector<ContactRecord> phone = {record("VE2CCC", "59-PQ", "59", "17:05", 10), record("W1AW", "59-#2", "59", "17:06", 2)};
    writeLog(dir, "20PH.BND", phone);
    auto pb = logfiles::readPresentBand(dir.path()).value;
    pb.dxSerial = 3;
    ASSERT_EQ(logfiles::writePresentBand(dir.path(), pb), FileError::none);
    dir.write("Bonus.Dat", "RAC\r\n");
}

struct BadFileCase {
    std::string file;
    Damage damage;
    int error;  // the "Error" code start-up ends with; 0 when the logger runs
    std::string items = {};  // for wrongItems: what the file holds, when not wrongItemsFor's
};

// Presband.dat with line 2 (the point values) as given.
std::string presbandWithPoints(const std::string& line2) {
    return "\"40CW.BND\",\"VE3OP\",3\r\n" + line2 + "\r\n0,0,0,0,0\r\n\"\",\"\",\"\",\"\",\"\"\r\n";
}

// Every reader of start-up against every kind of damage. Where the logger runs, a RAC station
// is logged and the files are checked; where it cannot, it ends with "Error" and its code.
std::vector<BadFileCase> badFileCases() {
    using D = Damage;
    std::vector<BadFileCase> v;
    auto add = [&](std::string file, std::initializer_list<std::pair<Damage, int>> outcomes) {
        for (auto [d, e] : outcomes) v.push_back({file, d, e});
    };
    add("Presband.dat", {{D::missing, 0}, {D::empty, 62}, {D::truncated, 62}, {D::binary, 62}, {D::oversized, 6},
                         {D::directory, 75}, {D::wrongItems, 13}, {D::symlink, 75}});
    add("BandList.dat", {{D::missing, 53}, {D::empty, 62}, {D::truncated, 52}, {D::binary, 52}, {D::oversized, 6},
                         {D::directory, 75}, {D::wrongItems, 0}, {D::symlink, 75}});
    // A point file that holds no readable figures is counted again from its log.
    for (const char* point : {"40CW.PNT", "20PH.PNT"})
        add(point, {{D::missing, 53}, {D::empty, 0}, {D::truncated, 0}, {D::binary, 0}, {D::oversized, 0},
                    {D::directory, 75}, {D::wrongItems, 0}, {D::symlink, 75}});
    add("Operator.dat", {{D::missing, 0}, {D::empty, 0}, {D::truncated, 0}, {D::binary, 0}, {D::oversized, 0},
                         {D::directory, 0}, {D::wrongItems, 0}, {D::symlink, 0}});
    add("Bonus.Dat", {{D::missing, 0}, {D::empty, 0}, {D::truncated, 0}, {D::binary, 0}, {D::oversized, 0},
                      {D::directory, 0}, {D::wrongItems, 0}, {D::symlink, 0}});
    add("40CW.BND", {{D::missing, 0}, {D::empty, 0}, {D::truncated, 0}, {D::binary, 0}, {D::oversized, 6},
                     {D::directory, 75}, {D::wrongItems, 0}, {D::symlink, 75}});
    add("20PH.BND", {{D::missing, 0}, {D::empty, 0}, {D::truncated, 0}, {D::binary, 0}, {D::oversized, 0},
                     {D::directory, 0}, {D::wrongItems, 0}, {D::symlink, 0}});
    // Point values that are no contact's points (1 to 100, a RAC bonus from 0).
    for (const char* line2 : {"2,40000,10", "2,2147483647,10", "2147483647,2147483647,2147483647", "2,30000,10000",
                              "2.5,10,10", "0,10,10", "2,10,-1", "2,95,10"})
        v.push_back({"Presband.dat", D::wrongItems, 13, presbandWithPoints(line2)});
    v.push_back({"Presband.dat", D::wrongItems, 0, presbandWithPoints("1,90,10")});
    return v;
}

}  // namespace

TEST(BadFiles, StartUpNamesItsCaseOrEndsWithTheErrorCode) {
    for (const BadFileCase& c : badFileCases()) {
        SCOPED_TRACE(c.file + ", " + damageName(c.damage) + " " + c.items);
        LoggerRig r;
        r.io.setClock(2026, 7, 1, 18, 12, 0);
        prepareContest(r.dir);
        damage(r.dir, c.file, c.damage, c.items.empty() ? wrongItemsFor(c.file) : c.items);
        const std::string damaged = fs::is_regular_file(r.dir.file(c.file)) ? r.dir.read(c.file) : "";
        const bool link = c.damage == Damage::symlink;
        const bool newFileSet = c.file == "Presband.dat" && c.damage == Damage::missing;
        const int next = c.file == "40CW.BND" ? countedRecords(damaged) + 1 : 4;

        if (newFileSet) r.io.type("NN");  // the title screen and its page
        const bool recounted = c.file.ends_with(".PNT") && c.error == 0;
        r.io.check([&](plat::ScriptedPlatform& io) {
            const std::string told = c.file + " was unreadable: recounted from its log.";
            EXPECT_EQ(screenRow(io, 10, 2, 1 + static_cast<int>(told.size())) == told, recounted) << screenRow(io, 10);
        });
        r.io.type(canadianKeys("VE4RAC"));
        r.io.press(kb::altQ);
        r.io.type("Y");
        logger::ExitStatus status = logger::startLogger(r.io);

        // The file a link points to stays as it was, whatever the logger did.
        if (link) {
            EXPECT_EQ(r.dir.read("elsewhere/" + c.file), damaged);
        }
        if (c.error != 0) {
            EXPECT_EQ(status.code, 1);
            // The code, then a sentence that names the damaged file and the directory.
            EXPECT_EQ(status.message.rfind("Error " + std::to_string(c.error) + ": " + c.file, 0), 0u) << status.message;
            EXPECT_TRUE(status.message.ends_with(" (in " + r.dir.path() + ")")) << status.message;
            const std::string shown = status.message.substr(0, 80);
            EXPECT_EQ(screenRow(r.io, 1, 1, static_cast<int>(shown.size())), shown);
            EXPECT_EQ(r.dir.read("Operator.dat").find("VE4RAC"), std::string::npos);
            if (!c.items.empty()) {
                EXPECT_EQ(r.dir.read(c.file), damaged) << "a refused Presband.dat was rewritten";
            }
            continue;
        }
        ASSERT_EQ(status.code, 0) << status.message;
        auto pb = logfiles::readPresentBand(r.dir.path()).value;
        const std::string log = newFileSet ? "40PH.BND" : current;
        const int at = newFileSet ? 1 : next;
        ContactRecord saved = logfiles::readContact(r.dir.path(), log, at).value;
        EXPECT_EQ(saved.call, "VE4RAC");
        EXPECT_EQ(logfiles::loadCallList(r.dir.path(), log).value.count, at);
        // The RAC bonus needs the call to contain BonusText, the first item of Bonus.Dat or "RAC".
        const bool oddBonus = c.file == "Bonus.Dat" && (c.damage == Damage::binary || c.damage == Damage::wrongItems);
        EXPECT_EQ(saved.points, pb.canadianPoints + (oddBonus ? 0 : pb.racBonus));
        if (c.file == "Operator.dat") {
            // A file without a first line gets one; any other is kept with its sign-ins, its
            // first line unreadable (binary bytes, far too large) or not.
            const bool writtenAnew = c.damage == Damage::missing || c.damage == Damage::empty;
            if (link) {
                EXPECT_TRUE(fs::is_symlink(r.dir.file(c.file))) << "a link is not written anew";
            } else if (writtenAnew) {
                EXPECT_EQ(r.dir.read(c.file), "\"18:12:00\",\"OPERATOR\",\"FIRST-OP\"\r\n") << "written anew";
            } else if (c.damage != Damage::directory) {
                EXPECT_EQ(r.dir.read(c.file), damaged) << "the file is kept";
            }
        }
        if (c.file == "Bonus.Dat" && c.damage != Damage::directory) {
            EXPECT_EQ(r.dir.read(c.file), c.damage == Damage::missing ? "" : damaged) << "never written but when missing";
        }
        // The logs still agree with their records, the damaged one recounted at start-up.
        const bool unreadableLog =
            c.file == "20PH.BND" && (c.damage == Damage::oversized || c.damage == Damage::directory || link);
        if (!unreadableLog) expectFilesAgree(r.dir);
        EXPECT_EQ(pb.operatorCall, newFileSet ? "" : "VE3OP");
    }
}

// Records of garbage (NULs, control and high bytes, huge and negative points) load, count and
// show on the last-contacts rows and in the log list inside their frames.
TEST(BadFiles, AContactFileOfGarbageLoadsAndDisplays) {
    LoggerRig r;
    r.io.setClock(2026, 7, 1, 18, 12, 0);
    prepareContest(r.dir);
    r.dir.write(current, binaryBytes().substr(0, 10 * logfiles::recordSize));
    const int next = countedRecords(r.dir.read(current)) + 1;
    ASSERT_GT(next, 3);
    auto framed = [](const plat::ScriptedPlatform& io, int top, int bottom, std::initializer_list<int> columns) {
        for (int row = top; row <= bottom; ++row)
            for (int col : columns) EXPECT_EQ(io.cell(row, col).ch, 179) << "row " << row << ", column " << col;
    };
    r.io.check([&](plat::ScriptedPlatform& io) {
        framed(io, 10, 14, {1, 53});
        EXPECT_EQ(screenRow(io, 11, 5, 10), numtext::masked("######", next));
        EXPECT_NE(screenRow(io, 10, 2, 52).find("Repaired after an interrupted run"), std::string::npos);
    });
    r.io.press(kb::altL);  // the log list, newest first, ten to a page
    r.io.check([&](plat::ScriptedPlatform& io) { framed(io, 10, 23, {1}); });
    r.io.press(kb::esc);
    r.io.type(canadianKeys("VE4RAC"));
    r.io.press(kb::altQ);
    r.io.type("Y");
    ASSERT_EQ(logger::startLogger(r.io).code, 0);
    EXPECT_EQ(logfiles::readContact(r.dir.path(), current, next).value.call, "VE4RAC");
    expectFilesAgree(r.dir);
}

// ---- Names from the files are names in the directory ----------------------------------------

namespace {

// Reports every access to the files of a directory (open, read, write, create, delete, move)
// and every entry created beside it.
class AccessWatch {
public:
    AccessWatch(const std::string& watched, const std::string& parent, std::string ownEntry)
        : own_(std::move(ownEntry)) {
        fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        inotify_add_watch(fd_, watched.c_str(), IN_ALL_EVENTS);
        parentWatch_ = inotify_add_watch(fd_, parent.c_str(), IN_CREATE | IN_DELETE | IN_MOVED_TO | IN_MOVED_FROM);
    }
    ~AccessWatch() {
        if (fd_ >= 0) close(fd_);
    }
    // The events since the last call, one line each; empty when nothing happened.
    std::string events() {
        std::string out;
        alignas(struct inotify_event) char buf[8192];
        for (ssize_t n; (n = read(fd_, buf, sizeof buf)) > 0;) {
            for (char* p = buf; p < buf + n;) {
                auto* e = reinterpret_cast<struct inotify_event*>(p);
                std::string name = e->len ? e->name : "";
                // The data directory itself comes and goes beside the watched one.
                if (!(e->wd == parentWatch_ && name == own_))
                    out += (e->wd == parentWatch_ ? "beside: " : "in: ") + name + " mask " + std::to_string(e->mask) + "\n";
                p += sizeof(struct inotify_event) + e->len;
            }
        }
        return out;
    }

private:
    int fd_ = -1;
    int parentWatch_ = -1;
    std::string own_;
};

void writeFile(const std::string& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A contest directory and, beside it, a sibling holding files of the same names.
struct Neighbours {
    TempDir root;
    std::string contest = root.file("contest");
    std::string sibling = root.file("sibling");
    Neighbours() {
        fs::create_directory(contest);
        fs::create_directory(sibling);
        fs::create_directory(contest + "/sub");
        for (const char* name : {"40PH.BND", "40PH.PNT", "Presband.dat", "BandList.dat", "Operator.dat", "x.BND"})
            writeFile(sibling + "/" + name, std::string("sibling's ") + name);
    }
};

}  // namespace

TEST(FileNames, APathInPresbandOrBandListIsRefusedAndNothingBesideIsTouched) {
    const std::vector<std::string> badNames = {
        "../sibling/40PH.BND", "..\\sibling\\40PH.BND", "sub/40PH.BND", "..", "../sibling/x.BND",
        std::string("40PH.BND\0/../../sibling/x.BND", 30), std::string("40\0PH.BND", 9), "",
    };
    {
        Neighbours n;
        AccessWatch watch(n.sibling, n.root.path(), "contest");
        std::ifstream(n.sibling + "/40PH.BND").get();
        EXPECT_NE(watch.events(), "") << "the watch must see a read";
    }
    for (bool inPresband : {true, false}) {
        for (const std::string& bad : badNames) {
            SCOPED_TRACE(std::string(inPresband ? "Presband.dat: " : "BandList.dat: ") + ::testing::PrintToString(bad));
            Neighbours n;
            plat::ScriptedPlatform io(n.contest);
            // A working file set with the bad name put in.
            std::string band;
            for (std::string_view b : logfiles::standardBases) band += "\"" + std::string(b) + ".BND\"\r\n";
            std::string presband = "\"40PH.BND\",\"VE3OP\",1\r\n2,10,10\r\n0,0,0,0,0\r\n\"\",\"\",\"\",\"\",\"\"\r\n";
            if (inPresband) presband.replace(1, 8, bad);
            else band.insert(0, "\"" + bad + "\"\r\n");
            writeFile(n.contest + "/Presband.dat", presband);
            writeFile(n.contest + "/BandList.dat", band);
            for (std::string_view b : logfiles::standardBases)
                writeFile(n.contest + "/" + std::string(b) + ".PNT", "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,\"\",\"\",\"\"\r\n");
            AccessWatch watch(n.sibling, n.root.path(), "contest");
            io.press(kb::altQ);
            io.type("Y");
            logger::ExitStatus status = logger::startLogger(io);
            // An empty current file name has no log to open; an empty BandList entry is no log.
            // The message names the file that named it.
            const std::string holder = inPresband ? "Presband.dat" : "BandList.dat";
            EXPECT_EQ(status.message.rfind("Error 52: " + holder + ": ", 0), 0u) << status.message;
            EXPECT_EQ(watch.events(), "");
            EXPECT_FALSE(fs::exists(n.contest + "/sub/40PH.BND"));
        }
    }
}

// ERASEALL deletes by name ending in the directory: a link to a file beside it goes, the file
// it points to stays, and a directory with a data file's ending is not emptied.
TEST(FileNames, EraseAllDeletesNothingOutsideTheDirectory) {
    Neighbours n;
    TempDir contestFiles;
    writeFreshFileSet(contestFiles);
    for (const auto& e : fs::directory_iterator(contestFiles.path()))
        fs::copy_file(e.path(), n.contest + "/" + e.path().filename().string());
    fs::create_symlink("../sibling/40PH.BND", n.contest + "/LINK.BND");
    fs::create_symlink("../sibling", n.contest + "/DIR.PNT");
    fs::create_directory(n.contest + "/sub.BND");
    writeFile(n.contest + "/sub.BND/40PH.BND", "inside");
    plat::ScriptedPlatform io(n.contest);
    AccessWatch watch(n.sibling, n.root.path(), "contest");
    io.type("ERASEALL\rY");
    io.press(kb::esc);  // past the list of files that could not be deleted, should it come
    ASSERT_EQ(logger::startLogger(io).code, 0);
    EXPECT_EQ(watch.events(), "");
    EXPECT_FALSE(fs::exists(fs::symlink_status(n.contest + "/LINK.BND")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(n.contest + "/DIR.PNT")));
    EXPECT_FALSE(fs::exists(n.contest + "/Presband.dat"));
    EXPECT_EQ(readFile(n.contest + "/sub.BND/40PH.BND"), "inside");
    for (const char* name : {"40PH.BND", "40PH.PNT", "Presband.dat", "BandList.dat", "Operator.dat", "x.BND"})
        EXPECT_TRUE(fs::exists(n.sibling + "/" + name)) << name;
}

// ---- Changes cut short ------------------------------------------------------------------------

// Every change writes its contact file first and the point file after it (Presband last).
// Killed in between, the contact file holds the change and the point file does not: the next
// start counts the log again. An edit keeps the number of contacts, so that count alone
// cannot tell.
TEST(CutShort, AChangeBetweenItsContactFileAndItsPointFileIsRecountedAtTheNextStart) {
    const std::vector<ContactRecord> log = {contact("VE3AAA", "599-ONT", 10), contact("DL1AA", "599-#1", 2),
                                            contact("VE7BBB", "599-BC", 10)};
    const ContactRecord erased{std::string(9, '\0'), std::string(11, '\0'), std::string(3, '\0'),
                               std::string(8, '\0'), std::string(8, '\0'), 0};
    struct Case {
        const char* name;
        std::vector<ContactRecord> after;  // the contact file as the change left it
        bool counts;                       // the change alters what the point file counts
    } cases[] = {
        {"save", {log[0], log[1], log[2], contact("VE2NEW", "599-PQ", 10)}, true},
        {"ALT K", {log[0], log[1], erased}, true},
        {"erase of the DX contact", {log[0], log[2], erased}, true},
        {"edit, DX to Canadian", {log[0], contact("VE4NEW", "599-MAN", 10), log[2]}, true},
        {"edit, Canadian to RAC", {log[0], log[1], contact("VE7RAC", "599-BC", 20)}, true},
        {"edit, to another province", {log[0], log[1], contact("VE6NEW", "599-ALB", 10)}, true},
        {"edit, a DX call for a DX call", {log[0], contact("OK1NEW", "599-#1", 2), log[2]}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoggerRig r;
        r.io.setClock(2026, 7, 1, 18, 12, 0);
        prepare(r.dir, log, false);
        int n = 0;
        for (const auto& rec : c.after) ASSERT_EQ(logfiles::writeContact(r.dir.path(), current, ++n, rec), FileError::none);
        const std::string stale = r.dir.read("40CW.PNT");
        r.io.check([&](plat::ScriptedPlatform& io) {
            EXPECT_EQ(screenRow(io, 10, 2, 52).find("Repaired after an interrupted run") == 0, c.counts) << screenRow(io, 10);
        });
        r.io.press(kb::altQ);
        r.io.type("Y");
        ASSERT_EQ(logger::startLogger(r.io).code, 0);
        EXPECT_EQ(r.dir.read("40CW.PNT") != stale, c.counts);
        expectFilesAgree(r.dir);
    }
}

// The sign-in shows the last line of Operator.dat on row 10, whatever that line holds.
TEST(BadFiles, ALongSignInLineStaysOnItsRow) {
    LoggerRig r;
    r.io.setClock(2026, 7, 1, 18, 12, 0);
    writeFreshFileSet(r.dir, current);
    r.dir.write("Operator.dat", "\"17:00:00\",\"OPERATOR\",\"FIRST-OP\"\r\n\"17:30:00" + std::string(100, '9') + "\",\"" +
                                    std::string(300, 'Q') + "\",\"40CW.BND\"\r\n");
    r.io.press(kb::altO);
    r.io.check([](plat::ScriptedPlatform& io) {
        EXPECT_EQ(screenRow(io, 10, 2, 48), "QQQQQQQQQ | 17:30:00   Enter YOUR CALL for log.");
        for (int row = 10; row <= 14; ++row) {
            EXPECT_EQ(io.cell(row, 1).ch, 179) << row;
            EXPECT_EQ(io.cell(row, 53).ch, 179) << row;
        }
        EXPECT_EQ(screenRow(io, 12, 14, 36), "No contacts logged for ");
    });
    r.io.type("\r");
    r.io.press(kb::altQ);
    r.io.type("Y");
    ASSERT_EQ(logger::startLogger(r.io).code, 0);
}

// The first start's news file: shown when it can be read (of a long one its first 64 KiB),
// else "No READ.ME file available."; the file set is created either way.
TEST(BadFiles, TheNewsFileOfTheFirstStart) {
    for (Damage d : {Damage::missing, Damage::empty, Damage::binary, Damage::oversized, Damage::directory}) {
        SCOPED_TRACE(damageName(d));
        LoggerRig r;
        r.io.setClock(2026, 7, 1, 18, 12, 0);
        r.dir.write("read.me", "Line one of the news\r\nLine two\r\n");
        damage(r.dir, "read.me", d, wrongItemsFor("read.me"));
        if (d == Damage::oversized) r.dir.write("read.me", r.dir.read("read.me") + "BEYOND\r\n");
        const bool readable = d == Damage::empty || d == Damage::binary || d == Damage::oversized;
        r.io.type(" ");
        r.io.check([&](plat::ScriptedPlatform& io) {
            EXPECT_EQ(screenRow(io, 24, 25, 53), "< Press any key to continue >");
            EXPECT_EQ(screenRow(io, 14, 25, 50) == "No READ.ME file available.", !readable);
            if (d == Damage::oversized) {  // the first 64 KiB end on a line of the news, far from the end
                EXPECT_EQ(screenRow(io, 23, 1, 8), "Line two");
                for (int row = 1; row <= 23; ++row) EXPECT_EQ(screenRow(io, row).find("BEYOND"), std::string::npos) << row;
            }
        });
        r.io.type("xN");
        r.io.type("VE3OP\r");
        r.io.press(kb::altQ);
        r.io.type("Y");
        ASSERT_EQ(logger::startLogger(r.io).code, 0);
        EXPECT_EQ(logfiles::readPresentBand(r.dir.path()).value.operatorCall, "VE3OP");
        EXPECT_EQ(logfiles::readBandList(r.dir.path()).value.size(), 16u);
    }
}
