// A station of several positions in the logger, through the scripted link: the others'
// contacts as dupes, every change on disk published, the station's figures (ALT N), the
// station's page of ALT I, positions on one log, the link going and coming, the caches.
#include <gtest/gtest.h>

#include <map>

#include "common/sidefile.h"
#include "logger/startup.h"
#include "platform/scriptedlink.h"
#include "tests/logger/harness.h"

using namespace testing_support;
using stationlog::Contact;

namespace {

const stationlog::Tree tree{"VE3ABC", "test-1"};

station::Choice choiceOf(const std::string& position, const std::string& dir) {
    station::Choice c;
    c.host = "pi.local";
    c.tree = tree;
    c.position = position;
    c.dir = dir;
    return c;
}

Contact slot(const std::string& log, int record, const std::string& call, const std::string& received = "599ONT",
             int points = 10) {
    Contact c;
    c.log = log;
    c.record = record;
    c.call = call;
    c.received = received;
    c.sent = "599";
    c.time = "17:30";
    c.points = points;
    return c;
}

Contact tombstone(const std::string& log, int record) {
    Contact c;
    c.log = log;
    c.record = record;
    c.deleted = true;
    return c;
}

// Another position of the station, as the test drives it: a bare link on the same broker.
struct Other {
    Other(station::ScriptedBroker& b, const std::string& position, int64_t ms = 1782921600000)
        : clockMs(ms), link(b, choiceOf(position, dir.path()), [this] { return clockMs; }) {}
    TempDir dir;
    int64_t clockMs;
    station::ScriptedLink link;
    std::map<std::tuple<std::string, std::string, int>, Contact> seen;
    void take() {
        for (Contact& c : link.takeArrived()) seen[{c.position, c.log, c.record}] = c;
    }
    const Contact* at(const std::string& log, int n) {
        take();
        auto it = seen.find({"run", log, n});
        return it == seen.end() ? nullptr : &it->second;
    }
};

// Position "run" of the station, its logger over a key script ended by ALT Q, Y.
struct Position : LoggerRig {
    explicit Position(station::ScriptedBroker& b, const std::string& current = "40CW.BND") {
        writeFreshFileSet(dir, current);
        io.settings.set("station.broker", "mqtt://pi.local/VE3ABC");
        io.settings.set("station.position", "run");
        io.settings.set("station.contest", "test-1");
        io.stationBroker = &b;
        io.millisPerPoll = 50;
    }
    logger::ExitStatus run() {
        io.press(kb::altQ);
        io.type("Y");
        return logger::startLogger(io);
    }
    std::string row(int r, int from = 1, int to = 80) const { return screenRow(io, r, from, to); }
    logfiles::ContactRecord rec(const std::string& file, int n) const {
        return logfiles::readContact(dir.path(), file, n).value;
    }
    // Row 10 shows text within the next few notices, each shown for its few seconds.
    void expectNotice(const std::string& text) {
        auto seen = std::make_shared<bool>(false);
        for (int i = 0; i < 4; ++i) {
            io.check([this, text, seen](plat::ScriptedPlatform&) { *seen = *seen || row(10).find(text) != std::string::npos; });
            io.advance(4);
        }
        io.check([this, text, seen](plat::ScriptedPlatform&) { EXPECT_TRUE(*seen) << text << "; row 10: " << row(10); });
    }
};

constexpr const char* canadian = "\r\r\r\r\r";  // after the call: its Enter and the defaults of the reports

}  // namespace

TEST(Station, AContactOfAnotherPositionOnThisLogIsADupeWithItsName) {
    station::ScriptedBroker broker;
    Other mult(broker, "mult");
    mult.link.publish({slot("40CW", 1, "VE7AAA", "599BC"), slot("20CW", 1, "VE3BBB"), slot("40CW", 2, "VE4CCC")});
    mult.link.publish({tombstone("40CW", 2)});

    Position run(broker);
    run.io.type("VE7AAA\r");
    run.io.check([&](plat::ScriptedPlatform&) {
        EXPECT_EQ(run.row(10, 2, 9), "mult    ");
        EXPECT_NE(run.row(10).find("VE7AAA"), std::string::npos);
        EXPECT_NE(run.row(10).find("<<D U P E"), std::string::npos);
    });
    run.io.type(" ");
    // Another log's contact and a deleted one are no dupes here.
    run.io.type(std::string("VE3BBB") + canadian);
    run.io.type(std::string("VE4CCC") + canadian);
    // "/" after the call looks for dupes too.
    run.io.type("VE7AAA/");
    run.io.check([&](plat::ScriptedPlatform&) { EXPECT_NE(run.row(10).find("<<D U P E"), std::string::npos); });
    run.io.type(" ");
    ASSERT_EQ(run.run().code, 0);
    EXPECT_EQ(run.rec("40CW.BND", 1).call, "VE3BBB");
    EXPECT_EQ(run.rec("40CW.BND", 2).call, "VE4CCC");
    EXPECT_TRUE(logfiles::isErased(run.rec("40CW.BND", 3)));
}

TEST(Station, EveryChangeOnDiskReachesTheOtherPositions) {
    station::ScriptedBroker broker;
    Other mult(broker, "mult");
    Position run(broker);
    run.io.type(std::string("VE3AAA") + canadian);
    run.io.type(std::string("VE3BBB") + canadian);
    run.io.type(std::string("VE3CCC") + canadian);
    run.io.check([&](plat::ScriptedPlatform&) {
        ASSERT_TRUE(mult.at("40CW", 3));
        EXPECT_EQ(mult.at("40CW", 2)->call, "VE3BBB");
        EXPECT_EQ(mult.at("40CW", 2)->operatorCall, "VE3OP");
        EXPECT_EQ(mult.at("40CW", 2)->received, "599-ONT");
        EXPECT_TRUE(mult.at("40CW", 2)->utc.starts_with("2026-07-01T18:")) << mult.at("40CW", 2)->utc;
        // The revision, the time and the id are the side line's.
        auto side = sidefile::read(run.dir.path(), "40CW.BND");
        ASSERT_TRUE(side.ok());
        std::optional<sidefile::Entry> line = side.value.log.at(2);
        ASSERT_TRUE(line);
        EXPECT_EQ(mult.at("40CW", 2)->rev, sidefile::revisionOf(line));
        EXPECT_EQ(mult.at("40CW", 2)->id, line->id);
        EXPECT_EQ(mult.at("40CW", 2)->utc, line->utc);
    });
    // An edit of record 2's call, the edit's DELETE of record 1 (the later ones move down), and
    // ALT K of the last.
    run.io.type("VE3BBB");
    run.io.press(kb::f8);
    run.io.type("2\rVE3XYZ\r\r\r");
    run.io.check([&](plat::ScriptedPlatform&) { EXPECT_EQ(mult.at("40CW", 2)->call, "VE3XYZ"); });
    run.io.press(kb::altW);
    run.io.type("VE3AAA");
    run.io.press(kb::f8);
    run.io.type("1\rDELETE\r");
    run.io.press(kb::altW);
    run.io.check([&](plat::ScriptedPlatform&) {
        EXPECT_EQ(mult.at("40CW", 1)->call, "VE3XYZ");
        EXPECT_EQ(mult.at("40CW", 2)->call, "VE3CCC");
        EXPECT_TRUE(mult.at("40CW", 3)->deleted);
    });
    run.io.press(kb::altK);
    run.io.type("Y");
    ASSERT_EQ(run.run().code, 0);
    EXPECT_EQ(run.rec("40CW.BND", 1).call, "VE3XYZ");
    EXPECT_TRUE(mult.at("40CW", 2)->deleted);
    EXPECT_EQ(mult.at("40CW", 1)->call, "VE3XYZ");

    // ERASEALL leaves a tombstone in every slot this position had.
    run.io.stationLink.reset();  // the first run's program has ended
    Position again(broker);
    for (int n = 1; n <= 2; ++n)
        ASSERT_EQ(logfiles::writeContact(again.dir.path(), "40CW.BND", n, record("VE5A" + std::string(1, char('A' + n)), "599-SK", "599", "18:00", 10)),
                  FileError::none);
    again.io.type("ERASEALL\rY");
    logger::startLogger(again.io);
    EXPECT_TRUE(mult.at("40CW", 1)->deleted);
    EXPECT_TRUE(mult.at("40CW", 2)->deleted);
}

TEST(Station, AltNShowsTheStationsFiguresWithACallOfTwoPositionsCountedOnce) {
    station::ScriptedBroker broker;
    Other mult(broker, "mult");
    mult.link.publish({slot("40CW", 1, "VE7AAA", "599BC"), slot("40CW", 2, "VE3AAA"), slot("20CW", 1, "VE4AAA", "599MAN")});
    Position run(broker);
    writeLog(run.dir, "40CW.BND", {record("VE3AAA", "599-ONT", "599", "17:00", 10)});  // logged on both
    run.io.idle(2);
    run.io.check([&](plat::ScriptedPlatform&) {
        EXPECT_EQ(run.row(4, 35, 51), "   OWN figures   ");
        EXPECT_NE(run.row(5).find("Total Contacts =        1"), std::string::npos) << run.row(5);
    });
    run.io.press(kb::altN);
    run.io.idle(2);
    run.io.check([&](plat::ScriptedPlatform&) {
        EXPECT_EQ(run.row(4, 35, 51), " STATION figures ");
        EXPECT_NE(run.row(5).find("Total Contacts =        3"), std::string::npos) << run.row(5);
        EXPECT_NE(run.row(6).find("Points         =       30"), std::string::npos) << run.row(6);
        EXPECT_NE(run.row(7).find("Multipliers    =        3"), std::string::npos) << run.row(7);
        // The province table of this log: BC and ON worked here, MB on 20CW only.
        EXPECT_NE(run.row(11, 54, 79).find("VE7/British Columbia"), std::string::npos);
    });
    run.io.press(kb::altN);
    run.io.idle(2);
    run.io.check([&](plat::ScriptedPlatform&) { EXPECT_NE(run.row(5).find("Total Contacts =        1"), std::string::npos); });
    ASSERT_EQ(run.run().code, 0);
}

TEST(Station, AltIHasAPageForTheStation) {
    station::ScriptedBroker broker;
    Other mult(broker, "mult");
    mult.link.publish({slot("20CW", 1, "VE7AAA", "599BC")});
    mult.link.announce({"mult", "20CW", 1, true, {}});
    Position run(broker);
    run.io.press(kb::altI);
    run.io.check([&](plat::ScriptedPlatform&) { EXPECT_NE(run.row(24).find("PgDn: the station"), std::string::npos); });
    run.io.press(kb::pgDn);
    run.io.check([&](plat::ScriptedPlatform&) {
        EXPECT_NE(run.row(16).find("The station"), std::string::npos);
        EXPECT_NE(run.row(17).find("Broker:  mqtt://pi.local:1883, station VE3ABC, test-1, position run"), std::string::npos)
            << run.row(17);
        EXPECT_NE(run.row(18).find("Link:    up"), std::string::npos) << run.row(18);
        EXPECT_NE(run.row(19).find("run (here)    40CW  0 contacts"), std::string::npos) << run.row(19);
        EXPECT_NE(run.row(20).find("mult          20CW  1 contacts     heard 16:00:00"), std::string::npos) << run.row(20);
    });
    run.io.press(kb::pgUp);
    run.io.check([&](plat::ScriptedPlatform&) { EXPECT_NE(run.row(16).find("Radio and CW keyer"), std::string::npos); });
    run.io.type(" ");
    ASSERT_EQ(run.run().code, 0);
}

TEST(Station, PositionsOnOneLogAndTheLinkGoingAndComingAreTold) {
    station::ScriptedBroker broker;
    Other mult(broker, "mult");
    mult.link.announce({"mult", "40CW", 0, true, {}});
    Position run(broker);
    run.expectNotice("Position mult is on 40CW too");
    run.io.check([&](plat::ScriptedPlatform&) { broker.stop(); });
    run.expectNotice("Station link down: logging here only");
    // Logging goes on; the contact reaches the others once the broker is back.
    run.io.type(std::string("VE3AAA") + canadian);
    run.io.check([&](plat::ScriptedPlatform&) {
        EXPECT_EQ(mult.at("40CW", 1), nullptr);
        broker.start();
    });
    run.expectNotice("Station link up: 2 positions, 1 contact");
    run.io.check([&](plat::ScriptedPlatform&) { ASSERT_TRUE(mult.at("40CW", 1)); });
    ASSERT_EQ(run.run().code, 0);
    EXPECT_EQ(run.rec("40CW.BND", 1).call, "VE3AAA");
}

TEST(Station, APositionAwayLearnsOfEditsAndDeletesAndCachesHoldWithoutTheBroker) {
    station::ScriptedBroker broker;
    Other mult(broker, "mult");
    // VE3AAA, VE3AAB, ...: a call for each of 1000 contacts.
    auto call = [](int n) {
        return std::string("VE3") + char('A' + n / 676 % 26) + char('A' + n / 26 % 26) + char('A' + n % 26);
    };
    std::vector<Contact> many;
    for (int n = 1; n <= 1000; ++n) many.push_back(slot(n <= 500 ? "40CW" : "20CW", n <= 500 ? n : n - 500, call(n)));
    mult.link.publish(many);

    // Started after 1000 contacts of the station: they are dupes here at once.
    Position run(broker);
    run.io.type(call(499) + "\r");
    run.io.check([&](plat::ScriptedPlatform&) { EXPECT_NE(run.row(10).find("<<D U P E"), std::string::npos); });
    run.io.type(" ");
    ASSERT_EQ(run.run().code, 0);

    // Away now: mult edits one contact and deletes another. Back, with the broker: both are known.
    mult.clockMs += 60'000;
    mult.link.publish({slot("40CW", 10, "VE3NEW"), tombstone("40CW", 11)});
    run.io.type(call(11) + canadian);  // deleted there: logged here
    run.io.type("VE3NEW\r");
    run.io.check([&](plat::ScriptedPlatform&) { EXPECT_NE(run.row(10).find("<<D U P E"), std::string::npos); });
    run.io.type(" ");
    ASSERT_EQ(run.run().code, 0);
    EXPECT_EQ(run.rec("40CW.BND", 1).call, call(11));
    ASSERT_TRUE(run.dir.has("mult.STN"));

    // Without the broker, the cache this position keeps gives the same dupes.
    broker.stop();
    run.io.type("VE3NEW\r");
    run.io.check([&](plat::ScriptedPlatform&) { EXPECT_NE(run.row(10).find("<<D U P E"), std::string::npos); });
    run.io.type(" ");
    run.io.type(call(10) + canadian);  // its old call is no dupe any more
    ASSERT_EQ(run.run().code, 0);
    EXPECT_EQ(run.rec("40CW.BND", 2).call, call(10));
}

TEST(Station, WithoutAStationNothingChangesAndABadOneIsTold) {
    {
        LoggerRig alone;
        writeFreshFileSet(alone.dir, "40CW.BND");
        alone.io.press(kb::altN);  // a key without meaning
        alone.io.check([&](plat::ScriptedPlatform& p) { EXPECT_EQ(p.row(4, 35, 51), "Kestrel Log Group"); });
        alone.io.press(kb::altQ);
        alone.io.type("Y");
        ASSERT_EQ(logger::startLogger(alone.io).code, 0);
        EXPECT_FALSE(alone.io.stationOpened);
    }
    station::ScriptedBroker broker;
    Position bad(broker);
    bad.io.settings.set("station.position", "run/2");
    bad.expectNotice("KESTREL_POSITION not understood: position: letters");
    bad.io.type(std::string("VE3AAA") + canadian);
    ASSERT_EQ(bad.run().code, 0);
    EXPECT_FALSE(bad.io.stationOpened);
    EXPECT_EQ(bad.rec("40CW.BND", 1).call, "VE3AAA");
}

// One position posts the station's score: the first by name of those whose link is up.
TEST(Station, TheFirstPositionByNamePostsTheStationsScore) {
    struct Case {
        const char* other;
        bool posts;
    } cases[] = {{"mult", false}, {"sss", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.other);
        station::ScriptedBroker broker;
        Other other(broker, c.other);
        other.link.announce(stationlog::Status{c.other, "40CW", 1, true, {}});
        other.link.publish({slot("40CW", 1, "VE7AAA", "599BC")});
        Position run(broker);
        run.io.idle(3);
        run.io.type(std::string("VE3BBB") + canadian);
        run.io.idle(3);
        ASSERT_EQ(run.run().code, 0);
        if (!c.posts) {
            EXPECT_TRUE(run.io.scriptedPoster.posted.empty());
            continue;
        }
        ASSERT_FALSE(run.io.scriptedPoster.posted.empty());
        const std::string& doc = run.io.scriptedPoster.posted.back();
        // Both positions' contacts: 20 points, BC and ON.
        EXPECT_NE(doc.find("<score>40</score>"), std::string::npos) << doc;
        EXPECT_NE(doc.find("<qso band=\"total\" mode=\"ALL\">2</qso>"), std::string::npos) << doc;
    }
}
