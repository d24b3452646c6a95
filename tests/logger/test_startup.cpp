// Start-up: the file-set creation, resuming where the last run was, and fatal loading failures.
#include <gtest/gtest.h>

#include "logger/startup.h"
#include "tests/logger/harness.h"

using namespace testing_support;

namespace {

// Compared byte for byte with each new .PNT file, so the quotes and the closing CR LF count too.
const std::string newPointFile = "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,\"1\",\"2\",\"3\"\r\n";

// Only queues the keys, which startLogger reads later. Call it after everything else the test
// scripts, or the logger leaves before the rest is reached.
void quit(plat::ScriptedPlatform& io) {
    io.press(kb::altQ);
    io.type("Y");
}

}  // namespace

// The whole session is queued first, checks included, and runs inside startLogger; what is on disk
// can be compared only after that call returns.
TEST(Startup, FirstStartCreatesTheFileSetAndAsksForTheOperator) {
    LoggerRig r;
    r.io.setClock(2026, 7, 1, 18, 0, 30);  // clear of the half-hour CW reminder on phone
    // What the terminal is shown while the files are written, before any key is read.
    std::vector<std::string> shown;
    // Each frame becomes one string: row 7, row 11 without its padding, and P or - for whether
    // Presband.dat exists yet. Columns 12 to 70 are 59 places, just the length of the standby
    // sentence.
    r.io.onPresent = [&](const plat::ScriptedPlatform& io) {
        shown.push_back(io.row(7, 12, 70) + "|" + logfiles::trimRight(io.row(11, 18, 65)) + "|" +
                        (r.dir.has("Presband.dat") ? "P" : "-"));
    };
    r.io.type("NN");  // past the title screen and the title page
    r.io.check([](plat::ScriptedPlatform& io) {
        EXPECT_NE(io.row(10).find("Enter YOUR CALL for log."), std::string::npos) << io.row(10);
    });
    r.io.type("VE3ABC\r");
    quit(r.io);
    logger::ExitStatus status = logger::startLogger(r.io);
    EXPECT_EQ(status.code, 0);

    // The expected list is built in the order of standardBases, so a BandList.dat with the right
    // names in another order fails.
    std::string expectedList;
    for (std::string_view base : logfiles::standardBases) {
        EXPECT_EQ(r.dir.read(std::string(base) + ".PNT"), newPointFile) << base;
        expectedList += "\"" + std::string(base) + ".BND\"\r\n";
    }
    EXPECT_EQ(r.dir.read("BandList.dat"), expectedList);
    EXPECT_EQ(r.dir.read("Presband.dat"), "\"40PH.BND\",\"VE3ABC\",1\r\n2,10,10\r\n0,0,0,0,0\r\n\"\",\"\",\"\",\"\",\"\"\r\n");
    // Both rows carry the scripted 18:00:30, so the clock must be set before the start.
    EXPECT_EQ(r.dir.read("Operator.dat"),
              "\"18:00:30\",\"OPERATOR\",\"FIRST-OP\"\r\n\"18:00:30\",\"VE3ABC\",\"40PH.BND\"\r\n");
    EXPECT_TRUE(r.dir.has("Bonus.Dat"));
    EXPECT_EQ(r.dir.read("Bonus.Dat"), "");
    EXPECT_TRUE(r.dir.has("40PH.BND"));  // loading opened it
    EXPECT_EQ(r.dir.size("40PH.BND"), 0u);
    // Creating the set writes point files but no logs; a log file appears once it is opened, and
    // this run never went to 40CW.
    EXPECT_FALSE(r.dir.has("40CW.BND"));

    const std::string standby = "Please standby while the log and point files are created...";
    // 1 standby frame, 16 frames from 160PH to 2CW and 1 closing frame make 18. The assertion ends
    // the test before a shorter list is indexed. The frames compared all end in "-": Presband.dat
    // is not there yet while they are shown.
    ASSERT_EQ(shown.size(), 18u);
    EXPECT_EQ(shown[0], standby + "||-");
    EXPECT_EQ(shown[1], standby + "|  Now creating the 160PH log and point file.|-");
    EXPECT_EQ(shown[16], standby + "|  Now creating the 2CW log and point file.|-");
    EXPECT_EQ(shown[17], standby + "|All log files created.  Now updating the files.|-");
}

TEST(Startup, SecondStartAsksNothingAndResumesWhereItWas) {
    LoggerRig first;
    first.io.setClock(2026, 7, 1, 18, 0, 30);
    first.io.type("NNVE3ABC\r");
    first.io.press(kb::pgUp, 2);  // 40PH -> 40CW -> 20PH
    quit(first.io);
    logger::startLogger(first.io);

    // Only the directory passes from the first run to this one, so the band and the call must come
    // from the files.
    plat::ScriptedPlatform again(first.dir.path());
    again.setClock(2026, 7, 1, 18, 0, 30);
    // No NN is queued ahead of this check: with a file set present, the entry screen comes up
    // without a key.
    again.check([](plat::ScriptedPlatform& io) {
        EXPECT_EQ(io.row(10).find("Enter YOUR CALL"), std::string::npos);
        EXPECT_EQ(io.row(10, 12, 38), "> 20PH Contact Data Entry <");
    });
    quit(again);
    EXPECT_EQ(logger::startLogger(again).code, 0);
    EXPECT_EQ(logfiles::readPresentBand(first.dir.path()).value.currentFile, "20PH.BND");
    EXPECT_EQ(logfiles::readPresentBand(first.dir.path()).value.operatorCall, "VE3ABC");
}

// The code as it always was, then what failed in a sentence that names the file, and where.
TEST(Startup, LoadingFailuresEndWithTheErrorCode) {
    struct Case {
        const char* name;
        const char* file;
        const char* content;  // nullptr: delete the file
        const char* message;  // before the directory
    } cases[] = {
        {"missing BandList", "BandList.dat", nullptr, "Error 53: BandList.dat: not found"},
        {"missing point file", "40PH.PNT", nullptr, "Error 53: 40PH.PNT: not found"},
        {"short Presband", "Presband.dat", "\"40PH.BND\"\r\n", "Error 62: Presband.dat: cut short"},
        {"words for numbers", "Presband.dat", "\"40PH.BND\",\"\",1\r\na,b,c\r\n0,0,0,0,0\r\n\"\",\"\",\"\",\"\",\"\"\r\n",
         "Error 13: Presband.dat: unreadable"},
        {"a path in Presband", "Presband.dat", "\"../40PH.BND\",\"\",1\r\n2,10,10\r\n0,0,0,0,0\r\n\"\",\"\",\"\",\"\",\"\"\r\n",
         "Error 52: Presband.dat: ../40PH.BND: no plain file name"},
        {"a path in BandList", "BandList.dat", "\"40PH.BND\"\r\n\"/etc/passwd\"\r\n",
         "Error 52: BandList.dat: /etc/passwd: no plain file name"},
        {"empty BandList", "BandList.dat", "", "Error 62: BandList.dat: cut short"},
        {"a point value too large", "Presband.dat", "\"40PH.BND\",\"\",1\r\n2,40000,10\r\n0,0,0,0,0\r\n\"\",\"\",\"\",\"\",\"\"\r\n",
         "Error 13: Presband.dat: the points for a Canadian contact on line 2, 40000, must be a whole number from 1 "
         "to 100"},
    };
    for (const Case& c : cases) {
        LoggerRig r;
        writeFreshFileSet(r.dir);
        // The pointer decides, not the text: nullptr removes the file and gives error 53, while a
        // string of any length is written and fails in the reading, as with error 62.
        if (c.content)
            r.dir.write(c.file, c.content);
        else
            std::remove(r.dir.file(c.file).c_str());
        // No quit is scripted, as a failed load returns by itself.
        logger::ExitStatus status = logger::startLogger(r.io);
        EXPECT_NE(status.code, 0) << c.name;
        EXPECT_EQ(status.message, std::string(c.message) + " (in " + r.dir.path() + ")") << c.name;
        // Row 1 is compared over 20 columns only, enough for "Error 53: BandList.d".
        EXPECT_EQ(r.io.row(1, 1, 20), status.message.substr(0, 20)) << c.name;
    }
}

// An Operator.dat whose first line cannot be read keeps every sign-in it holds: the start says
// so on row 10 and writes no first line over them.
TEST(Startup, AnUnreadableFirstSignInKeepsTheFile) {
    LoggerRig r;
    writeFreshFileSet(r.dir);
    // The second line is a readable sign-in, the one that would be lost if the start wrote the
    // file anew.
    const std::string kept = std::string("\x1a\x01garbage,\"\r\n") + "\"17:30:00\",\"VE3OP\",\"40PH.BND\"\r\n";
    r.dir.write("Operator.dat", kept);
    r.io.check([](plat::ScriptedPlatform& io) {
        // Position 0 means the notice starts right at column 2, not just somewhere on the row.
        EXPECT_EQ(screenRow(io, 10, 2, 55).find("Operator.dat: first line unreadable; kept as it is."), 0u)
            << screenRow(io, 10);
    });
    r.io.press(kb::altQ);
    r.io.type("Y");
    ASSERT_EQ(logger::startLogger(r.io).code, 0);
    // Compared after the quit, so neither the start nor the end of the session may add a row.
    EXPECT_EQ(r.dir.read("Operator.dat"), kept);
}
