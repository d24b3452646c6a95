// The call-sign help: what it finds for a typed text (tables over the made-up database and
// history of fixtures/), the rate, the box on the entry screen as the logger keeps it up to
// date, the quick flow's keys per contact and the keyer's messages at each Enter.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/callfiles.h"
#include "logger/callhelp.h"
#include "logger/startup.h"
#include "tests/logger/harness.h"

using namespace testing_support;

namespace {

const std::string fixtures = std::string(KESTREL_SOURCE_DIR) + "/tests/logger/fixtures/";

std::string fixture(const std::string& name) {
    TempDir none;
    callfiles::FileRead r = callfiles::readFile(fixtures, name);
    EXPECT_EQ(r.status, callfiles::FileRead::Status::read) << name;
    return r.text;
}

// A list as text: "+" after a call of the logs, "*" after a dupe, the marked character in [].
std::string listed(const std::vector<logger::ListedCall>& calls) {
    std::string out;
    for (const logger::ListedCall& c : calls) {
        std::string call = c.call;
        if (c.mark >= 0) call = c.call.substr(0, c.mark) + "[" + (c.mark < static_cast<int>(c.call.size()) ? c.call.substr(c.mark, 1) : "") + "]" +
                                (c.mark + 1 < static_cast<int>(c.call.size()) ? c.call.substr(c.mark + 1) : "");
        out += (out.empty() ? "" : " ") + call + (c.dupe ? "*" : "") + (c.logged ? "+" : "");
    }
    return out;
}

// The fixtures' database and history, and two logs: 20CW (position 0) and 40CW (1, current).
struct Help {
    callsearch::CallSet database;
    callfiles::History history = callfiles::parseHistory(fixture("history.csv"));
    logger::WorkedCalls worked;
    logfiles::PointTally tally;
    Help() {
        for (const std::string& c : callfiles::parseDatabase(fixture("MASTER.SCP")).calls) database.add(c);
        worked.add("VE3ABC", 0, logfiles::ON);
        worked.add("VE3ABC", 1, logfiles::ON);
        worked.add("VE3ABF", 0, logfiles::ON);
        worked.add("VE1AAA", 0, logfiles::NS);  // the contact said NS
        tally.province[logfiles::ON] = 1;
    }
    logger::CallFacts look(std::string_view typed) const {
        return logger::lookUp({&database, &history, &worked, 1, &tally}, typed, 24);
    }
};

}  // namespace

TEST(CallHelp, PartialCheckOneAwayDupesWorkedBeforeAndNeeded) {
    const Help h;
    struct Case {
        const char* typed;
        const char* partial;
        const char* oneAway;
        uint32_t workedIn;
        int province;  // -1: none
        bool needed;
        const char* name;  // from the history; empty: none
    } cases[] = {
        // The logs' calls first (the dupe on 40CW marked), then those only in the database.
        {"3AB", "VE3ABC*+ VE3ABF+ VE3ABD VE3ABE", "", 0, -1, false, ""},
        {"VE3ABC", "VE3ABC*+", "", 0b11, logfiles::ON, false, ""},
        // In neither: the calls one character away, the difference marked.
        {"VE3ABX", "", "VE3AB[C]*+ VE3AB[F]+ VE3AB[D] VE3AB[E]", 0, logfiles::ON, false, ""},
        {"VE3XYZA", "", "VE3XY[A] VE3XYZ[]", 0, logfiles::ON, false, ""},  // Z dropped; A dropped at the end
        {"VE3XYZZ", "", "VE3XY[Z]", 0, logfiles::ON, false, ""},  // a doubled one: marked where it began
        {"VE3AXYZ", "", "VE3[X]YZ", 0, logfiles::ON, false, ""},  // one added: XYZ stands after it
        {"V?3KES", "VA3KES", "", 0, -1, false, ""},                // "?" any one character
        {"?E3AB?", "VE3ABC*+ VE3ABF+ VE3ABD VE3ABE", "", 0, -1, false, ""},
        // The province the log remembers (VE1 covers three), still needed here.
        {"VE1AAA", "VE1AAA+", "", 0b01, logfiles::NS, true, "Anne"},
        {"VE1BBB", "VE1BBB", "", 0, logfiles::PE, true, "Bob"},  // the history's
        {"CG3KES", "CG3KES", "", 0, logfiles::ON, false, "Kim"},  // a special prefix's, from the history
        {"VE9QRS", "VE9QRS", "", 0, logfiles::NB, true, ""},      // the call area's
        {"W1XYZ", "W1XYZ", "", 0, -1, false, "Walt"},              // no province outside Canada
        {"VE1ZZZ", "", "", 0, -1, false, ""},                      // VE1 unknown: typed, not guessed
        {"VE", "", "", 0, -1, false, ""},                          // fewer than three characters
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        logger::CallFacts f = h.look(c.typed);
        EXPECT_EQ(f.typed, std::string_view(c.typed).size() >= 3);
        EXPECT_EQ(listed(f.partial), c.partial);
        EXPECT_EQ(listed(f.oneAway), c.oneAway);
        EXPECT_EQ(f.workedIn, c.workedIn);
        EXPECT_EQ(f.province, c.province);
        EXPECT_EQ(f.needed, c.needed);
        EXPECT_EQ(f.history ? f.history->name : "", c.name);
    }
}

TEST(CallHelp, RateOfTheLastHourAndOfTheLastTen) {
    struct Case {
        std::vector<int> minutes;
        int now;
        int hour, ten;
    } cases[] = {
        {{}, 600, 0, 0},
        {{600}, 600, 1, 0},                // one contact gives no rate
        {{590, 600}, 600, 2, 12},          // two over ten minutes
        {{600, 600}, 600, 2, 120},         // the same minute counts as one
        {{1430, 1435, 5}, 10, 3, 9},       // over midnight: 20, 15 and 5 minutes ago
        {{100}, 1000, 0, 0},
        {{500, 505, 510, 515, 520, 525, 530, 535, 540, 545, 550, 555}, 560, 11, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.now);
        logger::ContactTimes t;
        for (int m : c.minutes) t.add(m);
        EXPECT_EQ(t.lastHour(c.now), c.hour);
        EXPECT_EQ(t.lastTenPerHour(c.now), c.ten);
    }
    logger::ContactTimes t;
    t.add(600);
    t.add(601);
    t.remove(600);
    EXPECT_EQ(t.count(), 1);
    EXPECT_EQ(logger::minuteOf("18:05"), 18 * 60 + 5);
    for (const char* bad : {"24:00", "18:60", "1805", "", "ab:cd"}) EXPECT_EQ(logger::minuteOf(bad), -1) << bad;
}

namespace {

// The logger over a contest directory holding the fixtures' MASTER.SCP and history.csv, in the
// quick flow (the settings' default).
struct Station : LoggerRig {
    TempDir home;
    std::string file;
    explicit Station(std::string current = "40CW.BND") : file(std::move(current)) {
        writeFreshFileSet(dir, file);
        dir.write("MASTER.SCP", fixture("MASTER.SCP"));
        dir.write("history.csv", fixture("history.csv"));
        io.settings.set("entry.flow", "quick");
        io.configDir = home.path() + "/config";
        io.stateDir = home.path() + "/state";
        io.dataHome = home.path() + "/share";
    }
    logger::ExitStatus run() {
        io.press(kb::altQ);
        io.type("Y");
        return logger::startLogger(io);
    }
    std::vector<logfiles::ContactRecord> records() { return logfiles::readAllContacts(dir.path(), file).value; }
    static std::string box(const plat::ScriptedPlatform& p, int row) { return screenRow(p, row, 55, 78); }
};

}  // namespace

TEST(CallHelpBox, FollowsTheTypingAndTheLog) {
    Station s;
    writeLog(s.dir, "20CW.BND", {record("VE3ABF", "599-ONT", "599", "17:40", 10)});
    s.io.idle(1);
    s.io.check([](plat::ScriptedPlatform& p) {
        EXPECT_EQ(p.asideRuns, 1);  // the files were read off the key loop
        EXPECT_EQ(Station::box(p, 17), "MASTER.SCP 14 calls     ");
        EXPECT_EQ(Station::box(p, 18), "history.csv 5 calls     ");
        EXPECT_EQ(Station::box(p, 19), "Logs 1 call             ");
        EXPECT_EQ(screenRow(p, 10, 2, 33), "MASTER.SCP: 2 bad lines skipped ");
    });
    s.io.advance(4);  // the next notice waits until the first has been read
    s.io.check([](plat::ScriptedPlatform& p) { EXPECT_EQ(screenRow(p, 10, 2, 33), "history.csv: 2 bad lines skipped"); });
    s.io.type("VE");
    s.io.check([](plat::ScriptedPlatform& p) { EXPECT_EQ(Station::box(p, 17), "MASTER.SCP 14 calls     "); });
    // The lists from the top, what is known of the call at the foot.
    s.io.type("3AB");
    s.io.check([](plat::ScriptedPlatform& p) {
        EXPECT_EQ(Station::box(p, 16), "VE3ABF VE3ABC VE3ABD    ");
        EXPECT_EQ(Station::box(p, 17), "VE3ABE                  ");
        EXPECT_EQ(Station::box(p, 18), std::string(24, ' '));
        EXPECT_EQ(Station::box(p, 21), "ON new multiplier       ");
        EXPECT_EQ(p.cell(16, 55).fg, 15);  // of the logs
        EXPECT_EQ(p.cell(16, 62).fg, 3);   // only in the database
    });
    s.io.type("X");
    s.io.check([](plat::ScriptedPlatform& p) {
        EXPECT_EQ(Station::box(p, 16), "no match                ");
        EXPECT_EQ(Station::box(p, 17), "VE3ABF VE3ABC VE3ABD    ");
        EXPECT_EQ(Station::box(p, 18), "VE3ABE                  ");
        EXPECT_EQ(p.cell(17, 60).bg, 15);  // the differing character, in reverse
        EXPECT_EQ(p.cell(17, 59).bg, 1);
        EXPECT_EQ(p.cell(17, 61).bg, 1);   // and nothing after it
    });
    // Saved here, the call is a dupe of this log; ALT K takes it back out.
    s.io.type("\b\bBD\r\r");
    s.io.type("VE3ABD");
    s.io.check([](plat::ScriptedPlatform& p) {
        EXPECT_EQ(Station::box(p, 16), "VE3ABD*                 ");
        EXPECT_EQ(p.cell(16, 55).fg, 12);
        EXPECT_EQ(Station::box(p, 20), "Wkd 40CW                ");
        EXPECT_EQ(Station::box(p, 21), "ON worked on 40CW       ");
        // 17:40 and 18:00: two in the hour, and two over twenty minutes.
        EXPECT_EQ(screenRow(p, 24, 55, 78), "Rate   2/h 10:   6/h S&P");
    });
    s.io.type("\bX");  // one away from the dupe: it keeps its mark beside the differing character
    s.io.check([](plat::ScriptedPlatform& p) {
        EXPECT_NE((Station::box(p, 17) + Station::box(p, 18)).find("VE3ABD*"), std::string::npos);
    });
    s.io.press(kb::altW);
    s.io.press(kb::altK);
    s.io.type("Y");
    s.io.type("VE3ABD");
    s.io.check([](plat::ScriptedPlatform& p) {
        EXPECT_EQ(Station::box(p, 16), "VE3ABD                  ");
        EXPECT_EQ(p.cell(16, 55).fg, 3);  // only in the database again
        EXPECT_EQ(Station::box(p, 20), std::string(24, ' '));
        EXPECT_EQ(Station::box(p, 21), "ON new multiplier       ");
        EXPECT_EQ(screenRow(p, 24, 55, 78), "Rate   1/h 10:   0/h S&P");
    });
    s.io.press(kb::altW);
    s.io.check([](plat::ScriptedPlatform& p) { EXPECT_EQ(Station::box(p, 19), "Logs 1 call             "); });
    s.run();
}

// The logs are indexed aside; a contact saved before the index comes back is in it all the same.
TEST(CallHelpBox, AContactSavedWhileTheLogsAreIndexedAsideIsKept) {
    Station s;
    writeLog(s.dir, "20CW.BND", {record("VE3ABF", "599-ONT", "599", "17:40", 10)});
    s.io.holdAside = true;
    s.io.type("VE3XYZ\r\r");
    s.io.check([](plat::ScriptedPlatform& p) {
        EXPECT_EQ(Station::box(p, 19), "Logs 0 calls            ");
        p.releaseAside();
    });
    auto boxText = [](const plat::ScriptedPlatform& p) {
        std::string all;
        for (int r = 16; r <= 21; ++r) all += Station::box(p, r) + "|";
        return all;
    };
    s.io.type("VE3XYZ");
    s.io.check([&](plat::ScriptedPlatform& p) {
        EXPECT_EQ(Station::box(p, 16), "VE3XYZ*                 ");
        EXPECT_NE(boxText(p).find("Wkd 40CW"), std::string::npos) << boxText(p);
        EXPECT_EQ(screenRow(p, 24, 55, 78), "Rate   2/h 10:   6/h S&P");
    });
    s.io.press(kb::altW);
    s.io.type("VE3ABF");
    s.io.check([&](plat::ScriptedPlatform& p) { EXPECT_NE(boxText(p).find("Wkd 20CW"), std::string::npos) << boxText(p); });
    s.io.press(kb::altW);
    s.io.check([](plat::ScriptedPlatform& p) { EXPECT_EQ(Station::box(p, 19), "Logs 2 calls            "); });
    s.run();
}

// The first start asks the operator's call on the entry line: the box is the entry line's already.
TEST(CallHelpBox, IsShownWhileTheOperatorSignsIn) {
    Station s;
    writeFreshFileSet(s.dir, "40CW.BND", "");
    s.dir.write("Operator.dat", "");
    s.io.check([](plat::ScriptedPlatform& p) {
        EXPECT_NE(p.row(10).find("Enter YOUR CALL for log."), std::string::npos) << p.row(10);
        EXPECT_EQ(Station::box(p, 17), "MASTER.SCP 14 calls     ");
        EXPECT_EQ(Station::box(p, 18), "history.csv 5 calls     ");
        EXPECT_EQ(screenRow(p, 24, 55, 78), "Rate   0/h 10:   0/h S&P");
    });
    s.io.type("VE3OP\r");
    s.run();
}

TEST(CallHelpBox, FilesThatCannotBeReadAreNamedAndMissingOnesAreNoError) {
    Station s;
    std::filesystem::remove(s.dir.file("MASTER.SCP"));
    std::filesystem::remove(s.dir.file("history.csv"));
    std::filesystem::create_directories(s.home.path() + "/share/kestrel/MASTER.SCP");
    s.io.dataHome = s.home.path() + "/share/kestrel";
    s.io.idle(1);
    s.io.check([](plat::ScriptedPlatform& p) {
        EXPECT_EQ(screenRow(p, 10, 2, 52), "your MASTER.SCP not read: a directory, not a file  ");
        EXPECT_EQ(Station::box(p, 17), "MASTER.SCP not read     ");
        EXPECT_EQ(Station::box(p, 18), "No history.csv          ");
    });
    s.io.type("VE3XYZ\r\r");
    s.run();
    ASSERT_EQ(s.records().size(), 1u);  // the help just shows less
}

TEST(QuickFlow, KeysPerContact) {
    struct Case {
        const char* what;
        const char* keys;
        const char* call;
        const char* report;
        const char* sent;
    } cases[] = {
        {"a plain Canadian contact: the call and two Enters", "VE3XYZ\r\r", "VE3XYZ", "599-ONT", "599"},
        {"VE1 from the history: no province to type", "VE1AAA\r\r", "VE1AAA", "599-NS", "599"},
        {"a special prefix from the history: no call-area question", "CG3KES\r\r", "CG3KES", "599-ONT", "599"},
        {"VE1 unknown: the province is typed", "VE1ZZZ\r\rNB\r\r", "VE1ZZZ", "599-NB", "599"},
        {"DX: the serial number is typed", "DL1ABC\r\r123\r\r", "DL1ABC", "599-#123", "599"},
        {"Tab from the call: the report typed", "VE3XYZ\t579\r\r", "VE3XYZ", "579-ONT", "599"},
        {"Tab back from the sent report", "VE3XYZ\r\t559\r\r", "VE3XYZ", "559-ONT", "599"},
        {"Tab on to the sent report, typed", "VE3XYZ\t\t579\r", "VE3XYZ", "599-ONT", "579"},
        {"a call with ? is refused, the field kept", "VE3X?\r\bYZ\r\r", "VE3XYZ", "599-ONT", "599"},
        {"a portable station: its prefix's Enter takes the call", "VE3XYZ/VE7\r\r", "VE3XYZ", "599-BC/VE7", "599"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Station s;
        s.io.type(c.keys);
        s.run();
        std::vector<logfiles::ContactRecord> r = s.records();
        ASSERT_EQ(r.size(), 1u);
        EXPECT_EQ(logfiles::trimRight(r[0].call), c.call);
        EXPECT_EQ(logfiles::trimRight(r[0].report), c.report);
        EXPECT_EQ(logfiles::trimRight(r[0].sent), c.sent);
    }
    // A province this contest's logs hold for a call is offered on the other logs; a portable
    // station's is not its call's.
    Station logged;
    writeLog(logged.dir, "20CW.BND", {record("VE1ZZZ", "599-NB", "599", "17:40", 10),
                                      record("VE3QQQ", "599-BC/VE7", "599", "17:41", 10)});
    logged.io.type("VE1ZZZ\r\rVE3QQQ\r\r");
    logged.run();
    ASSERT_EQ(logged.records().size(), 2u);
    EXPECT_EQ(logfiles::trimRight(logged.records()[0].report), "599-NB");
    EXPECT_EQ(logfiles::trimRight(logged.records()[1].report), "599-ONT");

    // The classic flow, one setting away: the first Enter of a report fills it in.
    Station classic;
    classic.io.settings.set("entry.flow", "classic");
    classic.io.type("VE3XYZ\r\r");
    classic.io.check([](plat::ScriptedPlatform& p) {
        EXPECT_EQ(p.row(11, 30, 36), "599-ONT");  // filled in, the field still open
        EXPECT_TRUE(logfiles::readAllContacts(p.dataDir(), "40CW.BND").value.empty());
    });
    classic.io.type("\r\r\r");
    classic.run();
    EXPECT_EQ(classic.records().size(), 1u);
}

TEST(QuickFlow, EnterSendsTheKeyersMessages) {
    const std::string cq = "CQ TEST VE3OP VE3OP TEST", exchange = "VE3XYZ 5NN ON";
    struct Case {
        const char* what;
        std::string log = "40CW.BND";
        bool run = false;
        const char* setting = "on";
        const char* keys;
        std::vector<std::string> sent;
    } cases[] = {
        {"S&P: our call after the call, the exchange at the save", "40CW.BND", false, "on", "VE3XYZ\r\r",
         {"VE3OP", exchange}},
        {"S&P: an empty call sends nothing", "40CW.BND", false, "on", "\r", {}},
        {"Run: CQ, the exchange after the call, thanks at the save", "40CW.BND", true, "on", "\rVE3XYZ\r\r",
         {cq, exchange, "TU VE3OP"}},
        {"Run: a dupe is sent nothing", "40CW.BND", true, "on", "VE3ABC\r", {}},
        {"the setting off", "40CW.BND", true, "off", "\rVE3XYZ\r\r", {}},
        {"a phone log", "40PH.BND", true, "on", "\rVE3XYZ\r\r", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Station s(c.log);
        writeLog(s.dir, c.log, {record("VE3ABC", "599-ONT", "599", "17:40", 10)});
        s.io.settings.set("entry.enter_sends", c.setting);
        if (c.run) s.io.press(kb::altR);
        s.io.type(c.keys);
        s.io.type("x");  // ends the dupe's tones, where there is one
        s.run();
        EXPECT_EQ(s.io.cwKeyer.sent, c.sent);
    }
    // A CQ an Enter sent stops at the first letter of the answer, as F2's does.
    Station s;
    s.io.press(kb::altR);
    s.io.type("\r");
    s.io.check([](plat::ScriptedPlatform& p) {
        EXPECT_EQ(screenRow(p, 24, 76, 78), "RUN");
        EXPECT_EQ(p.cwKeyer.aborts, 0);
    });
    s.io.type("V");
    s.io.check([](plat::ScriptedPlatform& p) { EXPECT_EQ(p.cwKeyer.aborts, 1); });
    s.run();
}

TEST(QuickFlow, ASettingTheLoggerCannotUseIsNamedAndTheDefaultKept) {
    Station s;
    s.io.settings.set("entry.flow", "fast");
    s.io.idle(2);
    s.io.check([](plat::ScriptedPlatform& p) {
        EXPECT_EQ(screenRow(p, 10, 2, 49), "KESTREL_ENTRY_FLOW not understood: quick flow   ");
    });
    s.io.type("VE3XYZ\r\r");
    s.run();
    EXPECT_EQ(s.records().size(), 1u);
}

// In a phone log the Enters play the voice keyer's recordings of the same keys, where there
// are any; a key without one plays nothing and says nothing.
TEST(QuickFlow, InAPhoneLogTheEntersPlayTheRecordings) {
    using Call = voice::ScriptedVoice::Call;
    struct Case {
        bool run;
        const char* keys;
        std::vector<int> played;
    } cases[] = {
        {true, "\rVE3XYZ\r\r", {2, 3, 4}},
        {false, "VE3XYZ\r\r", {3}},  // no recording of F6, our call
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        Station s("40PH.BND");
        for (const char* name : {"f2.wav", "f3.wav", "f4.wav"}) s.dir.write(name, "RIFF");
        if (c.run) s.io.press(kb::altR);
        s.io.type(c.keys);
        s.io.check([](plat::ScriptedPlatform& p) { EXPECT_EQ(p.row(10).find("missing"), std::string::npos) << p.row(10); });
        s.run();
        std::vector<int> played;
        for (const Call& call : s.io.scriptedVoice.callsOf("play")) played.push_back(call.key);
        EXPECT_EQ(played, c.played);
        EXPECT_EQ(s.records().size(), 1u);
    }
}
