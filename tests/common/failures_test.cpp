// Failing writes are reported, and bad files give defined results.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <random>
#include <string>

#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>

#include "common/logfiles.h"
#include "common/textfile.h"
#include "tests/support/tempdir.h"

using namespace logfiles;
using testing_support::TempDir;
using namespace std::string_literals;

namespace fs = std::filesystem;

namespace {

// Permissions do not stop root, so a directory in the file's place makes the writes fail.
void blockWithDirectories(const TempDir& d) {
    // The names that the writers in EveryWriterReportsAFailedWrite aim at; a writer added there
    // with another file needs its name here.
    for (const char* n : {"40PH.PNT", "Presband.dat", "BandList.dat", "40PH.BND", "Operator.dat",
                          "Bonus.Dat", "read.me"})
        fs::create_directory(d.file(n));
}

bool isFailure(FileError e) { return e != FileError::none; }

// What fn returns when it runs in a child process of its own, which may give up root or enter
// namespaces without touching the test's process.
std::string inChild(const std::function<std::string()>& fn) {
    // The child sends its answer back through this pipe, because nothing it changes in its own
    // memory is seen by the test.
    int p[2];
    if (pipe(p) != 0) return "no pipe";
    pid_t pid = fork();
    if (pid == 0) {
        close(p[0]);
        const std::string out = fn();
        // _exit() ends the child without the exit handlers and without flushing output buffers
        // copied from the test's process, which would otherwise print their contents twice.
        if (write(p[1], out.data(), out.size()) < 0) _exit(1);
        _exit(0);
    }
    // The parent's own copy of the writing end has to go first: while it is open, read() never
    // sees the end and the loop below would wait for ever.
    close(p[1]);
    std::string out;
    char buf[256];
    for (ssize_t n; (n = read(p[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<size_t>(n));
    close(p[0]);
    // Collects the ended child. Its status is not looked at: a child that died early leaves an
    // empty or cut text, which matches none of the words a test expects.
    waitpid(pid, nullptr, 0);
    return out;
}

// An ordinary user's rights: the owner bits of files that are not ours count from here on.
bool becomeUnprivileged() {
    if (geteuid() != 0) return true;
    // The user goes last, since after setuid() the process no longer has the right to change its
    // groups. Any step that fails makes the whole function false.
    return setgroups(0, nullptr) == 0 && setgid(65534) == 0 && setuid(65534) == 0;
}

bool writeText(const std::string& path, const std::string& text) {
    std::ofstream f(path);
    return static_cast<bool>(f << text);
}

// dir mounted read-only where only this process sees it: a mount namespace of its own (inside
// a user namespace where root alone may not make one).
bool mountReadOnly(const std::string& dir) {
    // Root gets its mount namespace directly; for others this fails and the way through a user
    // namespace follows.
    if (unshare(CLONE_NEWNS) != 0) {
        // Read before the second unshare(): in a new user namespace the ids have no mapping yet,
        // and these calls would no longer give the outer ones.
        const uid_t uid = geteuid();
        const gid_t gid = getegid();
        if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
        // Maps root inside to the user outside, one id long: for user 1000 the line is "0 1000 1".
        // The kernel lets an ordinary user write gid_map only after setgroups has been denied, so
        // that line has to come before it.
        if (!writeText("/proc/self/setgroups", "deny") || !writeText("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
            !writeText("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
            return false;
    }
    // First all mounts are made private, so that nothing done here spreads to other namespaces.
    // Then dir is bound onto itself to become a mount of its own, and only that mount is turned
    // read-only; the file system beneath it stays writable for everyone else.
    return mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           mount(dir.c_str(), dir.c_str(), nullptr, MS_BIND, nullptr) == 0 &&
           mount(nullptr, dir.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
}

}  // namespace

// A write that fails says why in the words both programs show: the failure's code, and for a
// denied access what stands in the way.
TEST(Failures, AFailedWriteSaysWhyInPlainWords) {
    const ContactRecord rec{"VE3ABC", "599-ONT", "599", "12:00", "", 10};
    struct Case {
        const char* name;
        std::function<std::string(const TempDir&)> fail;  // the words of the failure it forces
        const char* words;
    };
    // Turns a write's result into the words to compare. A write that wrongly succeeds gives
    // "written", which no case expects. The cases with a child call this inside it, so
    // failureWords() looks at the file with the same rights and mounts as the write that failed.
    auto wordsOf = [](const TempDir& d, const char* file, FileError e) {
        return e == FileError::none ? std::string("written") : failureWords(d.path(), file, e);
    };
    const Case cases[] = {
        {"a file-size limit, as a full disk", [&](const TempDir& d) {
             // In a child, so that the limit and the ignored signal end with it and the later
             // cases can write.
             return inChild([&] {
                 // By default this signal ends the process. Ignored, it lets the write itself fail
                 // and return an error.
                 signal(SIGXFSZ, SIG_IGN);
                 // 10 bytes are less than one record of 41, so the first write cannot be
                 // completed. The limit holds for files and not for the pipe that carries the
                 // answer.
                 struct rlimit l{10, RLIM_INFINITY};
                 setrlimit(RLIMIT_FSIZE, &l);
                 return wordsOf(d, "40PH.BND", writeContact(d.path(), "40PH.BND", 1, rec));
             });
         }, "disk full"},
        {"a directory in the file's place", [&](const TempDir& d) {
             fs::create_directory(d.file("40PH.PNT"));
             return wordsOf(d, "40PH.PNT", writePointTally(d.path(), "40PH.PNT", newPointTally()));
         }, "not a plain file"},
        {"a symbolic link in the file's place", [&](const TempDir& d) {
             // The link's target does not exist. The words must name the link all the same, and
             // not a missing file.
             fs::create_symlink(d.file("elsewhere"), d.file("Presband.dat"));
             return wordsOf(d, "Presband.dat", writePresentBand(d.path(), {}));
         }, "a symbolic link"},
        {"a file its user may not write", [&](const TempDir& d) {
             d.write("40PH.BND", "");
             // Read permission for owner, group and others alike, so the result is the same
             // whether the test's user owns the file or root has stepped down to another user. The
             // directory stays open to all, which leaves the file's own bits as the only obstacle.
             fs::permissions(d.file("40PH.BND"), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
             return inChild([&] {
                 // Returned in place of the failure's words, so that the comparison fails and
                 // shows the reason.
                 if (!becomeUnprivileged()) return std::string("cannot give up root");
                 return wordsOf(d, "40PH.BND", writeContact(d.path(), "40PH.BND", 1, rec));
             });
         }, "read-only"},
        {"a directory its user may not write in", [&](const TempDir& d) {
             fs::permissions(d.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                           fs::perms::others_read | fs::perms::others_exec);
             return inChild([&] {
                 if (!becomeUnprivileged()) return std::string("cannot give up root");
                 return wordsOf(d, "40PH.PNT", writePointTally(d.path(), "40PH.PNT", newPointTally()));
             });
         }, "permission denied"},
        {"a read-only file system", [&](const TempDir& d) {
             return inChild([&] {
                 // The loop below looks for exactly this text to skip the case, so the two must
                 // stay the same.
                 if (!mountReadOnly(d.path())) return std::string("no mount namespace here");
                 return wordsOf(d, "40PH.PNT", writePointTally(d.path(), "40PH.PNT", newPointTally()));
             });
         }, "read-only"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir d;
        // This has to come before the case runs, since a case may narrow the permissions again.
        fs::permissions(d.path(), fs::perms::all);  // the unprivileged user may look into it
        const std::string words = c.fail(d);
        // Some systems and containers allow no new namespaces. That says nothing about the
        // writers, so the case is passed over with a note and not counted as a failure.
        if (words == "no mount namespace here") {
            std::printf("%s: skipped, %s\n", c.name, words.c_str());
            continue;
        }
        EXPECT_EQ(words, c.words);
    }
    // The directory does not exist, so nothing on disk can add to the words: they follow from the
    // error code alone.
    EXPECT_EQ(describe("/nowhere", "20CW.BND", FileError::diskFull), "20CW.BND: disk full (error 61)");
    // The name holds an escape byte, which must come out as "?" so that a message cannot send
    // control sequences to the terminal.
    EXPECT_EQ(describe("/nowhere", "20CW\x1b[2J", FileError::notFound), "20CW?[2J: not found (error 53)");
}

// Each writer in turn meets a directory where its file should be. The test asks only for a failure
// from most of them; the exact code is checked once below.
TEST(Failures, EveryWriterReportsAFailedWrite) {
    TempDir d;
    blockWithDirectories(d);
    // Kept from before the first write, to be compared after the last one.
    const std::string listing = d.listing();
    const std::string& dir = d.path();
    EXPECT_TRUE(isFailure(writePointTally(dir, "40PH.PNT", newPointTally())));
    EXPECT_TRUE(isFailure(writePresentBand(dir, {})));
    EXPECT_TRUE(isFailure(writeBandList(dir, {"40PH.BND"})));
    EXPECT_TRUE(isFailure(writeContact(dir, "40PH.BND", 1, {"K1A", "", "", "", "", 2})));
    EXPECT_TRUE(isFailure(writeErased(dir, "40PH.BND", 1)));
    EXPECT_TRUE(isFailure(appendSignIn(dir, {"12:00:00", "K1A", "40PH.BND"})));
    EXPECT_TRUE(isFailure(writeFirstSignIn(dir, "12:00:00")));
    EXPECT_TRUE(isFailure(ensureBonusFile(dir)));
    EXPECT_TRUE(isFailure(replaceFile(dir, "read.me", "x")));
    // The name differs in letter case from the directory read.me and must still meet it, not
    // create a second entry beside it. The point file below does the same.
    EXPECT_TRUE(isFailure(appendFile(dir, "READ.ME", "x")));
    EXPECT_EQ(writePointTally(dir, "40ph.pnt", {}), FileError::accessDenied);
    EXPECT_EQ(listing, d.listing());  // no temporary file left behind

    // The readers report the same files as unreadable, and the loading rule too.
    EXPECT_EQ(readPointTally(dir, "40PH.PNT").error, FileError::accessDenied);
    EXPECT_EQ(readPresentBand(dir).error, FileError::accessDenied);
    EXPECT_EQ(loadCallList(dir, "40PH.BND").error, FileError::accessDenied);
    EXPECT_EQ(readContact(dir, "40PH.BND", 1).error, FileError::accessDenied);
    // This reader has no error to return: what it cannot read gives the text "RAC".
    EXPECT_EQ(readBonusText(dir), "RAC");
}

TEST(Failures, AMissingDataDirectoryIsNotCreatedOrGuessed) {
    TempDir root;
    root.write("file", "x");
    // One path leads to nothing, the other to a plain file where a directory is needed. Both count
    // as not found, for readers and writers alike.
    for (std::string dir : {root.file("gone"), root.file("file")}) {
        SCOPED_TRACE(dir);
        EXPECT_EQ(writePointTally(dir, "40PH.PNT", {}), FileError::notFound);
        EXPECT_EQ(writeContact(dir, "40PH.BND", 1, {}), FileError::notFound);
        EXPECT_EQ(appendSignIn(dir, {}), FileError::notFound);
        EXPECT_EQ(loadCallList(dir, "40PH.BND").error, FileError::notFound);
        EXPECT_EQ(readBandList(dir).error, FileError::notFound);
    }
    // No call has made the missing directory or put anything else beside the plain file.
    EXPECT_EQ(root.listing(), "file\n");
}

// Opening a FIFO in the ordinary way waits until another process opens its other end, and here
// none ever does. A reader or writer that opened it so would stop the whole test run.
TEST(Failures, AFifoInPlaceOfAFileDoesNotHang) {
    TempDir d;
    ASSERT_EQ(mkfifo(d.file("40PH.PNT").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo(d.file("40PH.BND").c_str(), 0600), 0);
    EXPECT_EQ(readPointTally(d.path(), "40PH.PNT").error, FileError::accessDenied);
    EXPECT_EQ(readFile(d.path(), "40PH.PNT").error, FileError::accessDenied);
    EXPECT_TRUE(isFailure(writeContact(d.path(), "40PH.BND", 1, {})));
    EXPECT_TRUE(isFailure(loadCallList(d.path(), "40PH.BND").error));
    // A whole-file rewrite puts a data file in its place.
    ASSERT_EQ(writePointTally(d.path(), "40PH.PNT", {}), FileError::none);
    EXPECT_TRUE(readPointTally(d.path(), "40PH.PNT").ok());
}

// The limit is included: 100 bytes pass with a limit of 100 and overflow with 99. A limit of 0
// means no bytes at all, not no limit.
TEST(Failures, ReadFileStopsAtItsLimit) {
    TempDir d;
    d.write("read.me", std::string(100, 'x'));
    EXPECT_EQ(readFile(d.path(), "read.me", 100).value.size(), 100u);
    EXPECT_EQ(readFile(d.path(), "read.me", 99).error, FileError::overflow);
    EXPECT_EQ(readFile(d.path(), "read.me", 0).error, FileError::overflow);
    EXPECT_EQ(readFile(d.path(), "missing").error, FileError::notFound);
    // Where a text is shown as far as it goes, its start is read instead.
    EXPECT_EQ(readFileStart(d.path(), "read.me", 99).value, std::string(99, 'x'));
    EXPECT_EQ(readFileStart(d.path(), "read.me", 1000).value, std::string(100, 'x'));
    EXPECT_EQ(readFileStart(d.path(), "missing", 10).error, FileError::notFound);
    // Unlike loadCallList(), these two do not create a file they fail to find.
    EXPECT_FALSE(d.has("missing"));
}

// Truncated, binary and random contents: every reader gives a result or a file error.
TEST(Failures, GarbageNeverCrashesAReader) {
    std::vector<std::string> inputs = {
        "", "\0\0\0\0"s, "\"", ",,,,,,,,,,,,,,,,,,,,,,,,,,,,", "\r", "\xff\xfe\x80\x81",
        "\"\"\"\"\"\"", "1,2,3,", std::string(5000, '9'), "-,+,.,e,E5,1e+,\x1a",
        "\"40PH.BND\",\"VE3XYZ\",5\r\n2,10,10\r\n0,0,0,0", "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0",
    };
    // A fixed seed, so each run tries the same inputs and a failure can be repeated. The numbers
    // are taken with % and not through the library's distributions, whose results may differ
    // between implementations.
    std::mt19937 random(20260701);
    for (int i = 0; i < 200; ++i) {
        // Lengths from 0 to 299, so that at most 7 whole contact records come out of a random
        // input.
        std::string s(random() % 300, '\0');
        // Three characters in four come from the 19 that numbers, quotes and line ends are made
        // of, so that many inputs get some way into the parsers before they go wrong. The rest may
        // be any byte.
        for (char& c : s) c = static_cast<char>(random() % 4 ? "0123456789,\"\r\n -.eE"[random() % 19]
                                                             : random() % 256);
        inputs.push_back(s);
    }
    // What bad contents may lead to. Another code, such as a denied access, would blame the disk
    // for what is wrong in the text.
    const FileError readErrors[] = {FileError::none, FileError::badData, FileError::endedEarly};
    auto expected = [&](FileError e) {
        return std::find(std::begin(readErrors), std::end(readErrors), e) != std::end(readErrors);
    };
    for (const std::string& data : inputs) {
        // Printed with escapes, so that the input behind a failure can be read even when it holds
        // control bytes.
        SCOPED_TRACE(::testing::PrintToString(data));
        TempDir d;
        for (const char* n : {"1.PNT", "Presband.dat", "BandList.dat", "Operator.dat", "Bonus.Dat",
                              "1.BND"})
            d.write(n, data);
        EXPECT_TRUE(expected(readPointTally(d.path(), "1.PNT").error));
        EXPECT_TRUE(expected(readPointNumbers(d.path(), "1.PNT").error));
        EXPECT_TRUE(expected(readPresentBand(d.path()).error));
        EXPECT_TRUE(expected(readBandList(d.path()).error));
        EXPECT_TRUE(expected(readFirstSignIn(d.path()).error));
        // The sign-in reader has to accept any contents, and the bonus text must not be empty even
        // when its file is.
        EXPECT_TRUE(readSignIns(d.path()).ok());
        EXPECT_FALSE(readBonusText(d.path()).empty());

        Result<CallListLoad> load = loadCallList(d.path(), "1.BND");
        ASSERT_TRUE(load.ok());
        // Only whole records can count: the 5000 digits are 121 records of 41 bytes with 39 left
        // over.
        EXPECT_LE(load.value.count, static_cast<int>(data.size() / recordSize));
        // One entry more than the count, since entry 0 is unused. Code that goes through the list
        // by record number relies on this.
        EXPECT_EQ(load.value.calls.size(), static_cast<size_t>(load.value.count) + 1);
        EXPECT_EQ(readAllContacts(d.path(), "1.BND").value.size(), data.size() / recordSize);
    }
}

// A symbolic link in a data file's place, to a file outside the directory or to nowhere: every
// reader and writer refuses it and names the file, and the file it points to stays as it was.
TEST(Failures, ASymbolicLinkInAFilesPlaceIsNeverFollowed) {
    // Two directories, so that a write through the link would land outside the data directory,
    // where it can be told from one inside.
    TempDir outside, d;
    const std::string target = outside.file("elsewhere");
    // Well-formed contents for the present-band file: a reader that followed the link would
    // succeed with them, and could not pass this test by failing on bad data.
    const std::string original = "\"40PH.BND\",\"VE3OP\",1\r\n2,10,10\r\n0,0,0,0,0\r\n\"\",\"\",\"\",\"\",\"\"\r\n";
    outside.write("elsewhere", original);
    const std::string& dir = d.path();
    struct Case {
        const char* link;  // the name of the link in the directory
        // Every case is brought down to its error code, so that readers and writers can go through
        // the same checks.
        std::function<FileError()> access;
    };
    const Case cases[] = {
        {"Presband.dat", [&] { return readPresentBand(dir).error; }},
        {"PRESBAND.DAT", [&] { return readPresentBand(dir).error; }},  // found in another letter case
        {"Presband.dat", [&] { return writePresentBand(dir, {}); }},
        {"20CW.BND", [&] { return loadCallList(dir, "20CW.BND").error; }},
        {"20CW.BND", [&] { return readContact(dir, "20CW.BND", 1).error; }},
        {"20CW.BND", [&] { return readAllContacts(dir, "20CW.BND").error; }},
        {"20CW.BND", [&] { return writeContact(dir, "20CW.BND", 1, {"VE3ABC", "599-ONT", "599", "12:00", "", 10}); }},
        {"20CW.BND", [&] { return writeErased(dir, "20CW.BND", 1); }},
        {"20CW.PNT", [&] { return readPointTally(dir, "20CW.PNT").error; }},
        {"20CW.PNT", [&] { return writePointTally(dir, "20CW.PNT", newPointTally()); }},
        {"Operator.dat", [&] { return readFirstSignIn(dir).error; }},
        {"Operator.dat", [&] { return appendSignIn(dir, {"12:00:00", "VE3OP", "20CW.BND"}); }},
        {"Operator.dat", [&] { return writeFirstSignIn(dir, "12:00:00"); }},
        {"BandList.dat", [&] { return readBandList(dir).error; }},
        {"BandList.dat", [&] { return writeBandList(dir, {"20CW.BND"}); }},
        {"Bonus.Dat", [&] { return ensureBonusFile(dir); }},
        {"VE3ABC.cbr", [&] { return replaceFile(dir, "VE3ABC.cbr", "START-OF-LOG: 3.0\r\n"); }},
        {"read.me", [&] { return readFile(dir, "read.me").error; }},
    };
    for (const Case& c : cases) {
        // Once to a file that exists and once to nothing: opening for writing could change the
        // first or create the second.
        for (const std::string& to : {target, outside.file("nothing-here")}) {
            SCOPED_TRACE(std::string(c.link) + " -> " + to);
            fs::create_symlink(to, d.file(c.link));
            EXPECT_EQ(c.access(), FileError::accessDenied);
            // A whole-file rewrite takes the place of a FIFO, but it must leave a link standing.
            EXPECT_TRUE(fs::is_symlink(d.file(c.link))) << "the link itself is kept";
            EXPECT_EQ(outside.read("elsewhere"), original);
            EXPECT_FALSE(fs::exists(outside.file("nothing-here"))) << "a dangling link created its target";
            // The link is the only entry, so a writer that prepares a temporary file has to remove
            // it again, or refuse before making it.
            EXPECT_EQ(d.listing(), std::string(c.link) + "\n") << "a temporary file left behind";
            EXPECT_EQ(describe(dir, c.link, FileError::accessDenied),
                      std::string(c.link) + ": a symbolic link (error 75)");
            // The next round makes its link in the same directory under the same name, which would
            // fail if this one were still there.
            fs::remove(d.file(c.link));
        }
    }
    // The readers put the same words in their results.
    fs::create_symlink(target, d.file("Presband.dat"));
    EXPECT_EQ(readPresentBand(dir).problem, "Presband.dat: a symbolic link (error 75)");
}

// A hard link in a data file's place (a second name of a file elsewhere): the writes in place
// (a record, an appended sign-in, the undo of a save) refuse it in words as plain as a symbolic
// link's, and the file elsewhere stays as it was. A whole-file rewrite replaces the name alone.
TEST(Failures, AHardLinkIsNeverWrittenThrough) {
    TempDir outside, d;
    const std::string original = "my notes\n";
    const std::string& dir = d.path();
    struct Case {
        const char* link;
        std::function<FileError()> write;
        FileError expected;
    };
    const Case cases[] = {
        {"20CW.BND", [&] { return writeContact(dir, "20CW.BND", 1, {"VE3ABC", "599-ONT", "599", "12:00", "", 10}); },
         FileError::accessDenied},
        {"20CW.BND", [&] { return writeErased(dir, "20CW.BND", 1); }, FileError::accessDenied},
        {"20CW.BND", [&] { return unwriteContact(dir, "20CW.BND", 1, 0); }, FileError::accessDenied},
        {"Operator.dat", [&] { return appendSignIn(dir, {"12:00:00", "VE3OP", "20CW.BND"}); }, FileError::accessDenied},
        {"Bonus.Dat", [&] { return ensureBonusFile(dir); }, FileError::accessDenied},
        {"20CW.PNT", [&] { return writePointTally(dir, "20CW.PNT", newPointTally()); }, FileError::none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        outside.write("notes.txt", original);
        ASSERT_EQ(::link(outside.file("notes.txt").c_str(), d.file(c.link).c_str()), 0);
        EXPECT_EQ(c.write(), c.expected);
        EXPECT_EQ(outside.read("notes.txt"), original);
        if (c.expected != FileError::none) {
            EXPECT_EQ(describe(dir, c.link, c.expected), std::string(c.link) + ": a hard link (error 75)");
        }
        fs::remove(d.file(c.link));
    }
}

// The point values of Presband.dat's line 2 are what one contact scores, 1 to 100 points for
// each class (a RAC bonus from 0): values outside are refused when the file is read, saying
// which, and never written, so that a record holding other points is no save's.
TEST(Failures, PresbandPointValuesMustBeContactPoints) {
    struct Case {
        const char* line2;
        const char* refused;  // what the problem names; null when the file is read
        int least = 1;        // the lowest value the problem names
    };
    const Case cases[] = {
        {"2,10,10", nullptr},
        {"1,1,0", nullptr},
        {"100,90,10", nullptr},
        {"10,10,10", nullptr},
        {"0,10,10", "the points for a DX contact on line 2, 0,"},
        {"2,101,0", "the points for a Canadian contact on line 2, 101,"},
        {"2,40000,10", "the points for a Canadian contact on line 2, 40000,"},
        {"2,2147483647,10", "the points for a Canadian contact on line 2, 2147483647,"},
        {"2147483647,2147483647,2147483647", "the points for a DX contact on line 2, 2147483647,"},
        {"-32769,10,10", "the points for a DX contact on line 2, -32769,"},
        {"2.5,10,10", "the points for a DX contact on line 2, 2.5,"},
        {"2,10,-1", "the RAC bonus on line 2, -1,", 0},
        {"2,10,1e9", "the RAC bonus on line 2, 1000000000,", 0},
        {"2,91,10", "a RAC station's points on line 2, 91 + 10,"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line2);
        TempDir d;
        const std::string bytes = "\"40PH.BND\",\"VE3OP\",1\r\n" + std::string(c.line2) + "\r\n0,0,0,0,0\r\n\"\",\"\",\"\",\"\",\"\"\r\n";
        d.write("Presband.dat", bytes);
        Result<PresentBandState> r = readPresentBand(d.path());
        if (!c.refused) {
            ASSERT_TRUE(r.ok()) << r.problem;
            EXPECT_EQ(r.problem, "");
            EXPECT_EQ(writePresentBand(d.path(), r.value), FileError::none);
            EXPECT_EQ(d.read("Presband.dat"), bytes);
            continue;
        }
        EXPECT_EQ(r.error, FileError::badData);
        EXPECT_EQ(r.problem.rfind("Presband.dat: " + std::string(c.refused), 0), 0u) << r.problem;
        EXPECT_TRUE(r.problem.ends_with("must be a whole number from " + std::to_string(c.least) + " to 100 (error 13)"))
            << r.problem;
        // The same values in memory are not written either.
        PresentBandState s;
        s.currentFile = "40PH.BND";
        textfile::ItemReader in(c.line2);
        for (double* v : {&s.dxPoints, &s.canadianPoints, &s.racBonus}) ASSERT_EQ(in.nextNumber(*v), FileError::none);
        EXPECT_EQ(writePresentBand(d.path(), s), FileError::badData);
        EXPECT_EQ(d.read("Presband.dat"), bytes);
    }
}

// A point file holds no number that its readers would refuse: such a tally is not written.
TEST(Failures, APointTallyBeyondWhatTheReadersTakeIsNotWritten) {
    TempDir d;
    PointTally t = newPointTally();
    // The largest number allowed, which must still be written and read back without an error.
    t.points = maxFileNumber;
    ASSERT_EQ(writePointTally(d.path(), "40PH.PNT", t), FileError::none);
    const std::string written = d.read("40PH.PNT");
    EXPECT_TRUE(readPointTally(d.path(), "40PH.PNT").ok());
    // Each function returns a reference into the tally it is given, so the loop can spoil one
    // field at a time while the others stay as newPointTally() made them. The fields are picked
    // from different places, the reserved one included.
    const std::function<double&(PointTally&)> fields[] = {
        [](PointTally& p) -> double& { return p.points; },
        [](PointTally& p) -> double& { return p.province[NU]; },
        [](PointTally& p) -> double& { return p.contacts; },
        [](PointTally& p) -> double& { return p.reserved20; },
    };
    for (const auto& field : fields) {
        // One beyond the limit on either side, so a check that forgot negative numbers would fail
        // here.
        for (double v : {maxFileNumber + 1, -maxFileNumber - 1}) {
            PointTally bad = newPointTally();
            field(bad) = v;
            EXPECT_EQ(writePointTally(d.path(), "40PH.PNT", bad), FileError::badData);
        }
        // The good tally written at the start must outlast every refused write: the numbers are
        // checked before the old file is replaced.
        EXPECT_EQ(d.read("40PH.PNT"), written);
    }
}
