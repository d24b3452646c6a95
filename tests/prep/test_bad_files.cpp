// The preparation program's readers against damaged files: BandList, a point file and a
// contact file each missing, empty, cut short within an item, binary, oversized, a directory
// or holding items of the wrong kind. Menu items 2 and 3 show the score, report what they
// found (a log with no data, a point file that disagrees with its records, records set aside),
// or abandon with a message and draw the menu afresh; the program never crashes, and the
// mail-in files are written only from what could be read, all four or none, with no control
// byte in them whatever the records hold. Names from BandList and the chief operator's call
// stay names in the data directory.
#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "common/rules.h"
#include "prep/tallyup.h"
#include "tests/prep/prep_support.h"
#include "tests/support/damage.h"

namespace {

using namespace prep_test;
using testing_support::Damage;
using testing_support::damage;
using testing_support::damageName;
using testing_support::TempDir;
namespace fs = std::filesystem;

// What the records of 20PH below give.
constexpr std::string_view counted20PH = "12,0,0,0,0,1,0,0,0,0,0,0,0,0,1,2,0,1,0,0";

// Two logs with contacts, as the logger leaves them.
void contestLogs(const TempDir& d) {
    d.write("BandList.Dat", bandList({"20PH.BND", "40CW.BND"}));
    d.write("20PH.PNT", pointLine(counted20PH));
    d.write("40CW.PNT", pointLine("10,0,0,0,0,0,1,0,0,0,0,0,0,0,1,1,0,1,0,0"));
    d.write("20PH.BND", record("VE2AAA", "59-PQ", "59", "14:07", 10) + record("K1ABC", "59-#12", "59", "14:10", 2));
    d.write("40CW.BND", record("VE3XYZ", "599-ONT", "599", "15:30", 10));
}

std::string wrongItemsFor(const std::string& file) {
    if (file == "BandList.Dat") return "20PH.BND\r\n40CW.BND\r\n";  // names without quotes
    if (file == "20PH.PNT") return "\"22\",\"0\",\"0\",\"0\",\"0\",\"1\",\"0\",\"0\",\"0\",\"0\",\"0\",\"0\",\"0\",\"0\",\"1\",\"2\",\"0\",\"1\",\"0\",\"0\"\r\n";
    return pointLine("22,0,0,0,0,1,0,0,0,0,0,0,0,0,1,2,0,1,0,0");  // a text file for a contact file
}

// What menu item 2 shows first.
enum class Shown { score, report, menu };

Shown shownAfterItem2(const plat::ScriptedPlatform& io) {
    if (io.row(5, 29, 52) == "< M E N U    I T E M S >") return Shown::menu;
    if (io.row(17, 18, 47) == "Current default directory is, ") return Shown::report;
    return Shown::score;
}

const char* shownName(Shown s) { return s == Shown::score ? "score" : s == Shown::report ? "report" : "menu"; }

struct BadFileCase {
    std::string file;
    Damage damage;
    Shown item2;
    bool mailInFiles;  // item 3 writes the four files
};

constexpr const char* mailInFiles[] = {"VE3ABC.sum", "VE3ABC.cbr", "VE3ABC.log", "VE3ABC.adi"};

// The first byte of text that is neither printable ASCII nor a CR LF line end (nor the
// summary's closing form feed); npos when there is none.
size_t firstControlByte(const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c <= 0x7e) continue;
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            ++i;
            continue;
        }
        if (c == '\f' && text.compare(i, 3, "\f\r\n") == 0 && i + 3 == text.size()) continue;
        return i;
    }
    return std::string::npos;
}

std::vector<BadFileCase> badFileCases() {
    using D = Damage;
    using S = Shown;
    return {
        // No BandList, or one that cannot be read, ends both items; an empty one lists no logs.
        {"BandList.Dat", D::missing, S::menu, false},
        {"BandList.Dat", D::empty, S::score, true},
        {"BandList.Dat", D::truncated, S::menu, false},  // "40C": no "." for a point-file name
        {"BandList.Dat", D::binary, S::menu, false},
        {"BandList.Dat", D::oversized, S::menu, false},
        {"BandList.Dat", D::directory, S::menu, false},
        {"BandList.Dat", D::wrongItems, S::score, true},
        // The score comes from the contact files: a point file that gives no numbers,
        // whatever the reason, disagrees with its log, is reported and takes the recount.
        {"20PH.PNT", D::missing, S::report, true},
        {"20PH.PNT", D::empty, S::report, true},
        {"20PH.PNT", D::truncated, S::report, true},
        {"20PH.PNT", D::binary, S::report, true},
        {"20PH.PNT", D::oversized, S::report, true},
        {"20PH.PNT", D::directory, S::report, true},
        {"20PH.PNT", D::wrongItems, S::report, true},
        // Whole records count, records no save wrote set aside; a damaged contact file
        // disagrees with its point file, and one that cannot be read is told, and no file is
        // written.
        {"20PH.BND", D::missing, S::report, true},
        {"20PH.BND", D::empty, S::report, true},
        {"20PH.BND", D::truncated, S::report, true},
        {"20PH.BND", D::binary, S::report, true},
        {"20PH.BND", D::oversized, S::report, false},
        {"20PH.BND", D::directory, S::report, false},
        {"20PH.BND", D::wrongItems, S::report, true},
    };
}

bool menuShown(const plat::ScriptedPlatform& io) { return io.row(5, 29, 52) == "< M E N U    I T E M S >"; }

size_t countOf(const std::string& text, std::string_view part) {
    size_t n = 0;
    for (size_t p = text.find(part); p != std::string::npos; p = text.find(part, p + 1)) ++n;
    return n;
}

// QSO lines of a Cabrillo file.
int qsoLines(const std::string& cabrillo) {
    int n = 0;
    for (size_t p = cabrillo.find("\r\nQSO: "); p != std::string::npos; p = cabrillo.find("\r\nQSO: ", p + 1)) ++n;
    return n;
}

}  // namespace

TEST(BadFiles, ScoreAndMailInFilesReportAbandonOrGoOn) {
    for (const BadFileCase& c : badFileCases()) {
        SCOPED_TRACE(c.file + ", " + damageName(c.damage));
        TempDir tmp;
        contestLogs(tmp);
        damage(tmp, c.file, c.damage, wrongItemsFor(c.file));
        const std::string damaged = fs::is_regular_file(tmp.file(c.file)) ? tmp.read(c.file) : "";
        plat::ScriptedPlatform io(tmp.path());
        io.setClock(2026, 7, 2, 9, 30, 0);
        typeEntry(io, Answers{});
        io.type("2");
        io.check([&](plat::ScriptedPlatform& p) { EXPECT_STREQ(shownName(shownAfterItem2(p)), shownName(c.item2)); });
        // The report, the score screen and the breakdown, or the message that ended the
        // calculation; the menu takes blanks as nothing.
        io.type("   ");
        io.check([](plat::ScriptedPlatform& p) { EXPECT_TRUE(menuShown(p)); });
        io.type("3   ");
        io.check([](plat::ScriptedPlatform& p) { EXPECT_TRUE(menuShown(p)); });
        io.type("5");
        EXPECT_EQ(prep::runTallyup(io), 0);
        EXPECT_TRUE(io.scriptDone());

        for (const char* f : mailInFiles) {
            EXPECT_EQ(tmp.has(f), c.mailInFiles) << f;
            EXPECT_EQ(firstControlByte(tmp.read(f)), std::string::npos) << f;
        }
        if (c.mailInFiles) {
            const std::string cabrillo = tmp.read("VE3ABC.cbr");
            EXPECT_EQ(cabrillo.rfind("START-OF-LOG: 2.0\r\n", 0), 0u);
            EXPECT_TRUE(cabrillo.ends_with("END-OF-LOG:\r\n"));
            // One line per whole record that is neither erased nor set aside; 40CW's one
            // contact always.
            int records = 1;
            if (c.file != "20PH.BND") records += c.file == "BandList.Dat" && c.damage == Damage::empty ? -1 : 2;
            else if (c.damage != Damage::missing) {
                for (size_t i = 0; i + 41 <= damaged.size(); i += 41) {
                    logfiles::RecordBytes b;
                    std::copy_n(reinterpret_cast<const uint8_t*>(damaged.data()) + i, 41, b.begin());
                    const logfiles::ContactRecord r = logfiles::decodeContact(b);
                    records += !logfiles::isErased(r) && rules::recordFault(r) == rules::RecordFault::none;
                }
            }
            EXPECT_EQ(qsoLines(cabrillo), records);
            EXPECT_EQ(qsoLines(tmp.read("VE3ABC.log")), records);
            EXPECT_EQ(static_cast<int>(countOf(tmp.read("VE3ABC.adi"), "<EOR>")), records);
        }
        // The preparation program writes no data file of the logger's but the point files,
        // which take the recount of their records.
        if (c.file == "20PH.PNT" && c.damage != Damage::directory) {
            EXPECT_EQ(tmp.read(c.file), pointLine(counted20PH));
        } else if (fs::is_regular_file(tmp.file(c.file)) && c.damage != Damage::missing) {
            EXPECT_EQ(tmp.read(c.file), damaged);
        }
    }
}

// ---- Names --------------------------------------------------------------------------------

namespace {

// Every event in a directory, and every entry made or removed beside it (but own).
class AccessWatch {
public:
    AccessWatch(const std::string& watched, const std::string& parent, std::string own) : own_(std::move(own)) {
        fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        inotify_add_watch(fd_, watched.c_str(), IN_ALL_EVENTS);
        parentWatch_ = inotify_add_watch(fd_, parent.c_str(), IN_CREATE | IN_DELETE | IN_MOVED_TO | IN_MOVED_FROM);
    }
    ~AccessWatch() { close(fd_); }
    std::string events() {
        std::string out;
        alignas(struct inotify_event) char buf[8192];
        for (ssize_t n; (n = read(fd_, buf, sizeof buf)) > 0;) {
            for (char* p = buf; p < buf + n;) {
                auto* e = reinterpret_cast<struct inotify_event*>(p);
                std::string name = e->len ? e->name : "";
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

// The names in a directory, sorted, one per line.
std::string listing(const std::string& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
    std::string out;
    for (const auto& n : names) out += n + "\n";
    return out;
}

}  // namespace

// BandList entries that are paths, a backslash, ".." or a NUL, and a chief operator's call that
// looks like a path: such a BandList is refused, as the logger refuses it, and nothing is read or
// made outside the directory's own files.
TEST(BadFiles, PathsInBandListAndTheCallStayInTheDirectory) {
    TempDir root;
    const std::string contest = root.file("contest"), sibling = root.file("sibling");
    fs::create_directory(contest);
    fs::create_directory(sibling);
    fs::create_directory(contest + "/sub");
    TempDir files;
    contestLogs(files);
    for (const auto& e : fs::directory_iterator(files.path())) {
        fs::copy_file(e.path(), contest + "/" + e.path().filename().string());
        fs::copy_file(e.path(), sibling + "/" + e.path().filename().string());
    }
    fs::copy_file(contest + "/20PH.PNT", contest + "/sub/20PH.PNT");
    const std::vector<std::string> entries = {"../sibling/20PH.BND", "..\\sibling\\40CW.BND", "sub/20PH.BND",
                                              sibling + "/40CW.BND", std::string("40CW\0.BND", 9),
                                              std::string("40CW.BND\0/../sibling/x", 22), "../..", ".."};
    AccessWatch watch(sibling, root.path(), "contest");
    std::ifstream(sibling + "/20PH.PNT").get();
    ASSERT_NE(watch.events(), "") << "the watch must see a read";

    for (const std::string& entry : entries) {
        SCOPED_TRACE(::testing::PrintToString(entry));
        std::ofstream(contest + "/BandList.Dat", std::ios::binary | std::ios::trunc) << "\"40CW.BND\"\r\n\"" + entry + "\"\r\n";
        const std::string before = listing(contest);
        plat::ScriptedPlatform io(contest);
        io.setClock(2026, 7, 2, 9, 30, 0);
        Answers a;
        a.call = "../SIBLING/VE3";  // letters and digits only are kept for the file names
        typeEntry(io, a);
        io.type("2");
        io.check([](plat::ScriptedPlatform& p) { EXPECT_TRUE(menuShown(p)) << "the calculation was not abandoned"; });
        io.type("  3   5");
        EXPECT_EQ(prep::runTallyup(io), 0);
        EXPECT_EQ(watch.events(), "");
        // tallyup's own files are the only ones it may make.
        fs::remove(contest + "/ClubName.DAT");
        fs::remove(contest + "/EntryInfo.dat");
        EXPECT_EQ(listing(contest), before) << "a file made or removed";
    }
}

// Records hold whatever bytes reached the disk: a call that would end a line, a report that
// would set a terminal's title, and every sequence of the logger's hostile-bytes test in each
// field. No save writes such a record: each is set aside, named on the report screen, and
// reaches none of the four files, which keep one line per contact and stay readable.
TEST(BadFiles, ControlBytesInRecordsNeverReachTheMailInFiles) {
    TempDir tmp;
    tmp.write("BandList.Dat", bandList({"20PH.BND"}));
    tmp.write("20PH.PNT", pointLine("10,0,0,0,0,0,1,0,0,0,0,0,0,0,1,1,0,1,0,0"));
    std::string records = record("VE3XYZ", "59-ONT", "59", "14:05", 10) + record("VE3\r\nX", "59-ONT", "59", "14:07", 10) +
                          record("VE2AAA", "5\x1b]0;T\x07", "5\t9", "14:\x08\x7f", 10);
    for (const std::string& h : testing_support::terminalSequences)
        records += record(h, "59-" + h, h, h, 10).replace(31, 8, (h + "        ").substr(0, 8));
    tmp.write("20PH.BND", records);
    const int contacts = 1;
    plat::ScriptedPlatform io(tmp.path());
    io.setClock(2026, 7, 2, 9, 30, 0);
    typeEntry(io, Answers{});
    io.type("3");
    io.check([](plat::ScriptedPlatform& p) {
        EXPECT_EQ(logfiles::trimRight(p.row(6)), "  20PH.BND record 2: no call sign; set aside, not counted.");
        EXPECT_EQ(logfiles::trimRight(p.row(7)), "  20PH.BND record 3: bytes no save writes; set aside, not counted.");
    });
    io.type("     5");
    EXPECT_EQ(prep::runTallyup(io), 0);
    for (const char* f : mailInFiles) {
        const std::string text = tmp.read(f);
        ASSERT_FALSE(text.empty()) << f;
        EXPECT_EQ(firstControlByte(text), std::string::npos) << f;
    }
    EXPECT_EQ(qsoLines(tmp.read("VE3ABC.cbr")), contacts);
    EXPECT_EQ(qsoLines(tmp.read("VE3ABC.log")), contacts);
    EXPECT_EQ(static_cast<int>(countOf(tmp.read("VE3ABC.adi"), "<EOR>")), contacts);
    EXPECT_NE(tmp.read("VE3ABC.log").find(" VE3XYZ        59  ON\r\n"), std::string::npos);
    EXPECT_EQ(tmp.read("VE3ABC.adi").find("VE3??X"), std::string::npos);
    EXPECT_EQ(tmp.read("VE3ABC.adi").find("]0;T"), std::string::npos);
}
