// The serial numbers a station outside Canada (or VE0) sends: shown before the contact is
// sent, one sequence over all logs in save order, kept with each contact in its log's side
// file, given again only after a delete-last of the highest, and never renumbered by a
// restart, an edit or an erase.
#include <gtest/gtest.h>

#include "common/serials.h"
#include "logger/startup.h"
#include "tests/logger/harness.h"
#include "tests/support/xmldoc.h"

using namespace testing_support;

namespace {

using Serials = std::vector<int>;

// A contest directory of a station signed in as call; each run is one start of the logger.
struct Station {
    TempDir dir;
    TempDir home;
    explicit Station(const std::string& call, const std::string& current = "40CW.BND") {
        writeFreshFileSet(dir, current, call);
    }
    plat::ScriptedPlatform start() {
        plat::ScriptedPlatform io(dir.path());
        io.configDir = home.path() + "/config";
        io.stateDir = home.path() + "/state";
        io.settings.set("entry.flow", "classic");  // the reports typed field by field
        return io;
    }
    static void run(plat::ScriptedPlatform& io) {
        io.press(kb::altQ);
        io.type("Y");
        ASSERT_EQ(logger::startLogger(io).code, 0);
    }
    // The serial number of each side line of a log, by record number ([0] unused).
    Serials serialsOf(const std::string& log) const {
        Result<sidefile::Reading> r = sidefile::read(dir.path(), log);
        EXPECT_TRUE(r.ok()) << r.problem;
        Serials out{0};
        for (int n = 1; n < r.value.log.end(); ++n) out.push_back(serials::serialOf(r.value.log.at(n)));
        return out;
    }
};

// The number beside the sent report while a contact is typed; call is entered, its report
// taken, and the contact saved with the default reports.
void expectPending(plat::ScriptedPlatform& io, const std::string& call, const std::string& shown, int col = 46) {
    io.type(call + "\r");
    io.check([=](plat::ScriptedPlatform& p) { EXPECT_EQ(p.row(11, col, col + 3), shown + " ") << call; });
    io.type("\r");
    io.idle();
    io.check([=](plat::ScriptedPlatform& p) { EXPECT_EQ(p.row(11, col, col + 3), shown + " ") << "sent " << call; });
    io.type("\r\r\r");
}

}  // namespace

TEST(SentSerials, OneSequenceOverTheLogsThatRestartsEditsAndErasesNeverRenumber) {
    Station w1("W1AW");
    {
        plat::ScriptedPlatform io = w1.start();
        io.press(kb::altP);  // the printer on: each line carries the number sent
        io.press(kb::altW);  // and its word on row 11 wiped
        expectPending(io, "VE3AAA", "001");
        expectPending(io, "VE3BBB", "002");
        io.advance(15);      // past the cross-mode window, so that HOME carries no call
        io.press(kb::home);  // to 40PH: the sent report is two characters, the number follows
        expectPending(io, "VE3CCC", "003", 45);
        io.press(kb::altK);  // the highest number deleted: given again
        io.type("Y");
        expectPending(io, "VE3DDD", "003", 45);
        io.advance(15);
        io.press(kb::home);  // back to 40CW, whose last contact holds 2, not the highest
        io.press(kb::altK);
        io.type("Y");
        expectPending(io, "VE3EEE", "004");
        Station::run(io);
        std::vector<std::string> printed = io.printedLines();
        std::string numbers;
        for (const std::string& l : printed)
            if (size_t at = l.find("-ONT/"); at != std::string::npos) numbers += l.substr(at + 5, 3) + " ";
        EXPECT_EQ(numbers, "001 002 003 003 004 ");
        // The contact feed carries each number as the one sent.
        std::string fed;
        for (const std::string& d : io.scriptedFeed.sent)
            if (XmlDoc x = parseXml(d); x.root == "contactinfo") fed += x.text("sntnr") + " ";
        EXPECT_EQ(fed, "1 2 3 3 4 ");
    }
    EXPECT_EQ(w1.serialsOf("40CW.BND"), (Serials{0, 1, 4}));
    EXPECT_EQ(w1.serialsOf("40PH.BND"), (Serials{0, 3}));
    auto edit = [](plat::ScriptedPlatform& io, int n, const std::string& keys) {
        io.type("VE3");
        io.press(kb::f8);
        io.type(std::to_string(n) + "\r" + keys);
        io.press(kb::altW);
    };
    {
        // Started again: the next number follows the highest of all logs. The edit of contact
        // 1 keeps its number; an erase moves the later contacts down with their numbers, and
        // the erased number stays used, the highest too.
        plat::ScriptedPlatform io = w1.start();
        edit(io, 1, "\r579\r");  // the call stays, the report becomes 579
        io.check([&](plat::ScriptedPlatform&) {
            EXPECT_EQ(logfiles::readContact(w1.dir.path(), "40CW.BND", 1).value.report, "579-ONT    ");
            EXPECT_EQ(w1.serialsOf("40CW.BND"), (Serials{0, 1, 4}));
        });
        expectPending(io, "VE3FFF", "005");
        edit(io, 1, "DELETE\r");
        expectPending(io, "VE3GGG", "006");
        edit(io, 3, "DELETE\r");
        expectPending(io, "VE3HHH", "007");
        edit(io, 3, "DELETE\r");
        Station::run(io);
    }
    EXPECT_EQ(logfiles::readContact(w1.dir.path(), "40CW.BND", 1).value.call, "VE3EEE");
    EXPECT_EQ(logfiles::readContact(w1.dir.path(), "40CW.BND", 2).value.call, "VE3FFF");
    EXPECT_EQ(w1.serialsOf("40CW.BND"), (Serials{0, 4, 5, 7}));
    {
        plat::ScriptedPlatform io = w1.start();
        expectPending(io, "VE3JJJ", "008");
        Station::run(io);
    }
}

// The other log's last contact deleted while it holds a lower number: that number stays used,
// so that deleting the highest afterwards gives back that one alone, now and after a restart.
TEST(SentSerials, ADeletedLowerNumberIsNotGivenAgain) {
    Station s("W1AW");
    auto toOtherMode = [](plat::ScriptedPlatform& io) {
        io.advance(15);
        io.press(kb::home);
    };
    auto deleteLast = [](plat::ScriptedPlatform& io) {
        io.press(kb::altK);
        io.type("Y");
    };
    {
        plat::ScriptedPlatform io = s.start();
        expectPending(io, "VE3AAA", "001");
        toOtherMode(io);
        expectPending(io, "VE3BBB", "002", 45);
        toOtherMode(io);
        expectPending(io, "VE3CCC", "003");
        toOtherMode(io);
        deleteLast(io);  // VE3BBB, number 2
        toOtherMode(io);
        deleteLast(io);  // VE3CCC, number 3, the highest
        expectPending(io, "VE3DDD", "003");
        deleteLast(io);
        Station::run(io);
    }
    plat::ScriptedPlatform io = s.start();
    expectPending(io, "VE3EEE", "003");
    Station::run(io);
}

TEST(SentSerials, WhoSendsOneTheCallSignedInOrTheSetting) {
    struct Case {
        const char* call;
        const char* setting;  // [exchange] sent; empty: not set
        bool serial;
    } cases[] = {
        {"W1AW", "", true},         {"VE0ABC", "", true},       {"VE3ABC", "", false},
        {"VE3ABC", "serial", true}, {"W1AW", "province", false}, {"W1AW", "maybe", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.call) + " " + c.setting);
        Station s(c.call);
        plat::ScriptedPlatform io = s.start();
        if (*c.setting) io.settings.set("exchange.sent", c.setting, conf::Source::contestFile);
        if (std::string(c.setting) == "maybe") {  // a value it cannot use is told, and the call decides
            io.idle(3);
            io.check([](plat::ScriptedPlatform& p) { EXPECT_NE(p.row(10).find("bad sent"), std::string::npos) << p.row(10); });
        }
        expectPending(io, "VE3AAA", c.serial ? "001" : "   ");
        Station::run(io);
        EXPECT_EQ(s.serialsOf("40CW.BND"), (c.serial ? Serials{0, 1} : Serials{0, 0}));
        // The record is the same 41 bytes either way.
        EXPECT_EQ(logfiles::readContact(s.dir.path(), "40CW.BND", 1).value.sent, "599");
    }
}

TEST(SentSerials, SignedInAgainTheOtherCallDecides) {
    Station s("VE3ABC");
    plat::ScriptedPlatform io = s.start();
    expectPending(io, "VE3AAA", "   ");
    io.press(kb::altO);
    io.type("W1AW\r");
    expectPending(io, "VE3BBB", "001");
    Station::run(io);
    EXPECT_EQ(s.serialsOf("40CW.BND"), (Serials{0, 0, 1}));
}

TEST(SentSerials, TheKeyerSendsTheNumberOfTheContactBeingEntered) {
    Station s("W1AW");
    plat::ScriptedPlatform io = s.start();
    io.settings.set("entry.enter_sends", "off");  // F3 alone
    io.type("VE3ABC\r");
    io.press(kb::f3);  // the default exchange: the serial number in place of a province
    io.type("\r\r\r\r");
    io.press(kb::f3);  // the next contact's number, before a call is typed
    Station::run(io);
    EXPECT_EQ(io.cwKeyer.sent, (std::vector<std::string>{"VE3ABC 5NN 001", "5NN 002"}));
}

TEST(SentSerials, ERASEALLTakesTheNumbersWithTheLogs) {
    Station s("W1AW");
    {
        plat::ScriptedPlatform io = s.start();
        expectPending(io, "VE3AAA", "001");
        io.type("ERASEALL\r");
        io.type("Y");
        ASSERT_EQ(logger::startLogger(io).code, 0);
    }
    writeFreshFileSet(s.dir, "40CW.BND", "W1AW");
    plat::ScriptedPlatform io = s.start();
    expectPending(io, "VE3AAA", "001");
    Station::run(io);
}
