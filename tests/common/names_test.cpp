// File names: derivations, letter case, and names that must not leave the data directory.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/logfiles.h"
#include "tests/support/tempdir.h"

using namespace logfiles;
using testing_support::TempDir;
using namespace std::string_literals;

TEST(Names, DerivedFromTheContactFileName) {
    struct Case {
        const char* file;
        // The base keeps its spelling while the extension is written in capitals, so "040ph.bnd"
        // gives "040ph.PNT". A name without an extension just gains one: "X" gives "X.PNT".
        const char* point;
        const char* base;
        const char* mode;
        // Value of the leading digits: "040ph.bnd" gives 40, a name without digits gives 0, and a
        // digit run too long for an int stops at 999999999 instead of overflowing.
        int band;
        // Same band in the other mode. Leading zeros go ("040ph.bnd" gives "40CW.BND"), yet
        // fourteen nines all stay, so the name cannot be built from the capped band number. A name
        // with no mode gets PH.
        const char* other;
        bool phone;
    } cases[] = {
        {"40PH.BND", "40PH.PNT", "40PH", "PH", 40, "40CW.BND", true},
        {"160CW.BND", "160CW.PNT", "160CW", "CW", 160, "160PH.BND", false},
        {"2PH.BND", "2PH.PNT", "2PH", "PH", 2, "2CW.BND", true},
        {"040ph.bnd", "040ph.PNT", "040ph", "PH", 40, "40CW.BND", true},
        {"PH.BND", "PH.PNT", "PH", "PH", 0, "0CW.BND", true},
        {"X", "X.PNT", "", "", 0, "0PH.BND", false},
        {"99999999999999PH.BND", "99999999999999PH.PNT", "99999999999999PH", "PH", 999999999,
         "99999999999999CW.BND", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pointFileName(c.file), c.point) << c.file;
        EXPECT_EQ(baseName(c.file), c.base) << c.file;
        EXPECT_EQ(modeOf(c.file), c.mode) << c.file;
        EXPECT_EQ(bandNumber(c.file), c.band) << c.file;
        EXPECT_EQ(otherModeFile(c.file), c.other) << c.file;
        EXPECT_EQ(isPhoneLog(c.file), c.phone) << c.file;
    }
}

TEST(Names, PlainNamesOnly) {
    for (std::string name : {"40PH.BND", "Presband.dat", " x ", "..a", "a..b", ".hidden"})
        EXPECT_TRUE(isPlainName(name)) << name;
    // The s suffix matters for "x\0y": as a plain C string it would end at the null and arrive as
    // the valid name "x". The last entry is one character over the 255 accepted below.
    for (std::string name : {""s, "."s, ".."s, "../x"s, "a/b"s, "/etc/passwd"s, "a\\b"s,
                             "x\0y"s, "a\nb"s, "a\x7f"s, std::string(256, 'a')})
        EXPECT_FALSE(isPlainName(name)) << name;
    EXPECT_TRUE(isPlainName(std::string(255, 'a')));
}

TEST(Names, ARefusedNameTouchesNothing) {
    TempDir root;
    std::filesystem::create_directory(root.file("data"));
    const std::string dir = root.file("data");
    // The victim sits beside the data directory, so "../victim" would reach a real file and
    // "../new" would create one if a name were joined to the path unchecked.
    root.write("victim", "keep");
    for (std::string bad : {""s, "."s, ".."s, "../victim"s, "../new"s, "/tmp/x"s, "a\\b"s,
                            "victim\0.BND"s, std::string(300, 'n')}) {
        SCOPED_TRACE(bad);
        // An empty path is the mark of a refused name; a name that is merely absent still resolves
        // to a path.
        EXPECT_EQ(resolve(dir, bad), "");
        EXPECT_FALSE(exists(dir, bad));
        EXPECT_EQ(readFile(dir, bad).error, FileError::badFileName);
        EXPECT_EQ(replaceFile(dir, bad, "x"), FileError::badFileName);
        EXPECT_EQ(appendFile(dir, bad, "x"), FileError::badFileName);
        EXPECT_EQ(removeFile(dir, bad), FileError::badFileName);
        // No result is checked here, so a wrong deletion shows up only in the directory checks
        // after the loop.
        removeByExtension(dir, bad);
        EXPECT_EQ(readContact(dir, bad, 1).error, FileError::badFileName);
        EXPECT_EQ(writeContact(dir, bad, 1, {}), FileError::badFileName);
        EXPECT_EQ(writeErased(dir, bad, 1), FileError::badFileName);
        EXPECT_EQ(loadCallList(dir, bad).error, FileError::badFileName);
        EXPECT_EQ(readAllContacts(dir, bad).error, FileError::badFileName);
        EXPECT_EQ(readPointTally(dir, bad).error, FileError::badFileName);
        EXPECT_EQ(readPointNumbers(dir, bad).error, FileError::badFileName);
        EXPECT_EQ(writePointTally(dir, bad, {}), FileError::badFileName);
    }
    // Nor is an empty directory taken to be the current one.
    EXPECT_EQ(writePresentBand("", {}), FileError::badFileName);
    EXPECT_EQ(loadCallList("", "40PH.BND").error, FileError::badFileName);
    // The bonus text has no error to report: it falls back to its default, "RAC".
    EXPECT_EQ(readBonusText(""), "RAC");
    EXPECT_EQ(root.listing(), "data\nvictim\n");
    EXPECT_EQ(root.read("victim"), "keep");
    EXPECT_TRUE(std::filesystem::is_empty(dir));
}

TEST(Names, LetterCaseDoesNotMatter) {
    for (const char* spelling : {"PresBand.DAT", "Presband.dat", "PRESBAND.DAT"}) {
        SCOPED_TRACE(spelling);
        TempDir d;
        PresentBandState s;
        s.currentFile = "20CW.BND";
        d.write(spelling, encodePresentBand(s));
        EXPECT_EQ(resolve(d.path(), presentBandFile), d.file(spelling));
        // This lower-case spelling matches none of the three on disk, so only a comparison that
        // ignores case finds the file.
        EXPECT_TRUE(exists(d.path(), "presband.dat"));
        ASSERT_EQ(readPresentBand(d.path()).value.currentFile, "20CW.BND");

        // A different value from the first one, so that reading it back proves the write took
        // effect.
        s.currentFile = "15PH.BND";
        ASSERT_EQ(writePresentBand(d.path(), s), FileError::none);
        EXPECT_EQ(d.listing(), std::string(spelling) + "\n");  // the existing spelling is kept
        EXPECT_EQ(readPresentBand(d.path()).value.currentFile, "15PH.BND");

        ASSERT_EQ(removeFile(d.path(), presentBandFile), FileError::none);
        EXPECT_EQ(d.listing(), "");
        // Not found also shows that no second file in another spelling was left behind.
        EXPECT_EQ(removeFile(d.path(), presentBandFile), FileError::notFound);
    }
    TempDir d;
    EXPECT_EQ(resolve(d.path(), presentBandFile), d.file("Presband.dat"));
    ASSERT_EQ(writePresentBand(d.path(), {}), FileError::none);
    EXPECT_EQ(d.listing(), "Presband.dat\n");  // a new file gets its own spelling
}

TEST(Names, AnOtherCaseContactFileIsTheOneWritten) {
    TempDir d;
    // The existing file is empty, so the count of 1 below can come only from the record written
    // under the upper-case name.
    d.write("40ph.bnd", "");
    ASSERT_EQ(writeContact(d.path(), "40PH.BND", 1, {"K1A", "", "", "", "", 2}), FileError::none);
    ASSERT_EQ(appendFile(d.path(), "read.ME", "news"), FileError::none);
    EXPECT_EQ(d.listing(), "40ph.bnd\nread.ME\n");
    EXPECT_EQ(loadCallList(d.path(), "40PH.BND").value.count, 1);
    EXPECT_EQ(readFile(d.path(), "READ.me").value, "news");
}

TEST(Names, TheExactSpellingWinsOverOthers) {
    TempDir d;
    // Three names differing only in case need a file system that tells case apart.
    d.write("BANDLIST.DAT", "\"a\"");
    d.write("BandList.dat", "\"b\"");
    d.write("bandlist.dat", "\"c\"");
    EXPECT_EQ(readBandList(d.path()).value, std::vector<std::string>{"b"});
    ASSERT_TRUE(std::filesystem::remove(d.file("BandList.dat")));
    // Without the exact spelling, the alphabetically first of the others, for reads and writes.
    EXPECT_EQ(readBandList(d.path()).value, std::vector<std::string>{"a"});
    // Capitals sort before small letters, so "BANDLIST.DAT" is the one replaced and "bandlist.dat"
    // keeps its "c".
    ASSERT_EQ(writeBandList(d.path(), {"z"}), FileError::none);
    EXPECT_EQ(d.read("BANDLIST.DAT"), "\"z\"\r\n");
    EXPECT_EQ(d.read("bandlist.dat"), "\"c\"");
}

TEST(Names, RemoveByExtensionDeletesOnlyMatchingFiles) {
    TempDir d;
    for (const char* n : {"40PH.BND", "40cw.bnd", "40PH.PNT", "Presband.dat", ".BND", "BND"})
        d.write(n, "x");
    // A directory whose name matches must survive, since only files are to be removed.
    std::filesystem::create_directory(d.file("dir.BND"));
    removeByExtension(d.path(), ".BND");
    // Both contact files went, whatever their case. ".BND" stays because nothing precedes the
    // extension, and "BND" because it has no dot.
    EXPECT_EQ(d.listing(), ".BND\n40PH.PNT\nBND\nPresband.dat\ndir.BND\n");
    removeByExtension(d.path(), ".");  // not a name ending: nothing goes
    EXPECT_EQ(d.listing(), ".BND\n40PH.PNT\nBND\nPresband.dat\ndir.BND\n");
}
