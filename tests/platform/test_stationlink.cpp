// The station link against the real mosquitto broker: publishing, catching up on connect, the
// broker gone and back, TLS with a password, a broker that never answers, a rogue's messages, and
// the caches of the other positions.
#include <gtest/gtest.h>
#include <mosquitto.h>
#include <sys/stat.h>

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

#include "platform/mosquittolink.h"
#include "platform/stationlink.h"
#include "tests/support/broker.h"
#include "tests/support/tempdir.h"

namespace {

using broker_support::Broker;
using stationlog::Contact;
using Clock = std::chrono::steady_clock;

constexpr auto deadline = std::chrono::seconds(15);

bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = deadline) {
    const auto end = Clock::now() + limit;
    while (Clock::now() < end) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
}

conf::Settings settingsFor(const std::string& url, const std::string& position, const std::string& contest = "test-1") {
    conf::Settings s;
    s.set("station.broker", url + "/VE3ABC");
    s.set("station.position", position);
    s.set("station.contest", contest);
    return s;
}

station::Choice choiceFor(const std::string& url, const std::string& position, const std::string& dir,
                          const std::string& contest = "test-1") {
    station::Setup setup = station::chooseStation(settingsFor(url, position, contest), 2027, 7, 1, dir);
    EXPECT_TRUE(setup.choice) << setup.problem;
    return setup.choice.value_or(station::Choice{});
}

Contact contact(const std::string& log, int record, const std::string& call, int64_t rev = 0) {
    Contact c;
    c.log = log;
    c.record = record;
    c.rev = rev;
    c.call = call;
    c.received = "599ONT";
    c.sent = "599";
    c.time = "18:00";
    c.points = 10;
    return c;
}

Contact tombstone(const std::string& log, int record, int64_t rev = 0) {
    Contact c;
    c.log = log;
    c.record = record;
    c.rev = rev;
    c.deleted = true;
    return c;
}

// What a position holds of the others: the slots taken from its link so far.
struct Seen {
    std::map<std::tuple<std::string, std::string, int>, Contact> slots;
    void take(station::StationLink& l) {
        for (Contact& c : l.takeArrived()) slots[{c.position, c.log, c.record}] = c;
    }
    const Contact* at(const std::string& pos, const std::string& log, int n) const {
        auto it = slots.find({pos, log, n});
        return it == slots.end() ? nullptr : &it->second;
    }
};

std::unique_ptr<station::StationLink> open(const station::Choice& c, station::MosquittoTiming t = {}) {
    std::string error;
    auto link = station::openMosquittoLink(c, error, t);
    EXPECT_TRUE(link) << error;
    return link;
}

bool upSoon(station::StationLink& l) { return waitFor([&] { return l.link() == station::Link::up; }); }

// A client of the broker outside the positions: what a rogue or a watcher sends and sees.
class RawClient {
public:
    explicit RawClient(int port) {
        mosquitto_lib_init();
        m_ = mosquitto_new(nullptr, true, this);
        mosquitto_message_callback_set(m_, [](mosquitto*, void* me, const mosquitto_message* msg) {
            auto* self = static_cast<RawClient*>(me);
            std::lock_guard lock(self->mutex_);
            self->seen_[msg->topic] = std::string(static_cast<const char*>(msg->payload), msg->payloadlen);
        });
        connected_ = mosquitto_connect(m_, "127.0.0.1", port, 30) == MOSQ_ERR_SUCCESS && mosquitto_loop_start(m_) == 0;
    }
    ~RawClient() {
        mosquitto_disconnect(m_);
        mosquitto_loop_stop(m_, true);
        mosquitto_destroy(m_);
    }
    bool connected() const { return connected_; }
    void publish(const std::string& topic, const std::string& payload) {
        mosquitto_publish(m_, nullptr, topic.c_str(), static_cast<int>(payload.size()), payload.data(), 1, true);
    }
    void subscribe(const std::string& filter) { mosquitto_subscribe(m_, nullptr, filter.c_str(), 0); }
    std::map<std::string, std::string> seen() {
        std::lock_guard lock(mutex_);
        return seen_;
    }

private:
    mosquitto* m_ = nullptr;
    bool connected_ = false;
    std::mutex mutex_;
    std::map<std::string, std::string> seen_;
};

TEST(StationSettings, TheBrokerTheNamesAndTheContest) {
    struct Case {
        std::string broker, position, contest;
        std::string host;
        int port;
        bool tls;
        std::string user, station, treeContest;
    } cases[] = {
        {"mqtt://pi.local/VE3ABC", "run", "", "pi.local", 1883, false, "", "VE3ABC", "canada-day-2027"},
        {"mqtts://op@10.0.0.2:9000/VE3ABC", "mult", "", "10.0.0.2", 9000, true, "op", "VE3ABC", "canada-day-2027"},
        {"mqtt://[::1]:1884/VE3ABC", "pos-3", "winter-2026", "::1", 1884, false, "", "VE3ABC", "winter-2026"},
        {"pi.local:1999/VE3ABC", "run", "", "pi.local", 1999, false, "", "VE3ABC", "canada-day-2027"},
    };
    for (const Case& c : cases) {
        conf::Settings s;
        s.set("station.broker", c.broker);
        s.set("station.position", c.position);
        if (!c.contest.empty()) s.set("station.contest", c.contest);
        station::Setup setup = station::chooseStation(s, 2027, 1, 15, "/tmp");
        ASSERT_TRUE(setup.choice) << c.broker << ": " << setup.problem;
        EXPECT_EQ(setup.choice->host, c.host);
        EXPECT_EQ(setup.choice->port, c.port);
        EXPECT_EQ(setup.choice->tls, c.tls);
        EXPECT_EQ(setup.choice->user, c.user);
        EXPECT_EQ(setup.choice->tree.station, c.station);
        EXPECT_EQ(setup.choice->tree.contest, c.treeContest);
        EXPECT_EQ(setup.choice->position, c.position);
    }

    conf::Settings none;
    EXPECT_FALSE(station::chooseStation(none, 2027, 7, 1, ".").choice);
    EXPECT_EQ(station::chooseStation(none, 2027, 7, 1, ".").problem, "");

    struct Bad {
        std::string broker, position, contest, says;
    } bad[] = {
        {"mqtt://pi.local/VE3ABC", "", "", "no position"},
        {"mqtt://pi.local/VE3ABC", "run/2", "", "letters, digits and - only"},
        {"mqtt://pi.local/VE3#", "run", "", "letters, digits and - only"},
        {"mqtt://pi.local", "run", "", "no station named"},
        {"mqtt://pi.local/VE3ABC", "run", "next+", "letters, digits and - only"},
        {"http://pi.local/VE3ABC", "run", "", "mqtt:// or mqtts://"},
        {"mqtt://op:secret@pi.local/VE3ABC", "run", "", "password_file"},
        {"mqtt://pi.local:99999/VE3ABC", "run", "", "1-65535"},
    };
    for (const Bad& b : bad) {
        conf::Settings s;
        s.set("station.broker", b.broker);
        s.set("station.position", b.position);
        if (!b.contest.empty()) s.set("station.contest", b.contest);
        station::Setup setup = station::chooseStation(s, 2027, 7, 1, ".");
        EXPECT_FALSE(setup.choice) << b.broker;
        EXPECT_NE(setup.problem.find(b.says), std::string::npos) << b.broker << " gave " << setup.problem;
    }

    // The password comes from a file only its owner reads.
    testing_support::TempDir dir;
    dir.write("pw", "hunter2\n");
    conf::Settings s = settingsFor("mqtt://pi.local", "run");
    s.set("station.password_file", dir.file("pw"));
    ::chmod(dir.file("pw").c_str(), 0644);
    EXPECT_NE(station::chooseStation(s, 2027, 7, 1, ".").problem.find("chmod 600"), std::string::npos);
    ::chmod(dir.file("pw").c_str(), 0600);
    station::Setup ok = station::chooseStation(s, 2027, 7, 1, ".");
    ASSERT_TRUE(ok.choice);
    EXPECT_EQ(ok.choice->password, "hunter2");
    EXPECT_EQ(ok.choice->brokerText().find("hunter2"), std::string::npos);
}

TEST(StationLink, PositionsSeeEachOthersContactsEditsAndDeletes) {
    Broker broker;
    ASSERT_TRUE(broker.ok()) << broker.why();
    testing_support::TempDir runDir, multDir;
    auto run = open(choiceFor(broker.url(), "run", runDir.path()));
    auto mult = open(choiceFor(broker.url(), "mult", multDir.path()));
    ASSERT_TRUE(upSoon(*run));
    ASSERT_TRUE(upSoon(*mult));
    EXPECT_TRUE(run->takeNews().starts_with("Station link up: ")) << "told once it is up";

    run->publish({contact("20CW", 1, "VE7AAA"), contact("20CW", 2, "K1ABC")});
    Seen seen;
    ASSERT_TRUE(waitFor([&] {
        seen.take(*mult);
        return seen.at("run", "20CW", 2) != nullptr;
    }));
    EXPECT_EQ(seen.at("run", "20CW", 1)->call, "VE7AAA");
    const int64_t firstRev = seen.at("run", "20CW", 1)->rev;

    // An edit and a delete replace the slot's message; the revision grows.
    Contact edited = contact("20CW", 1, "VE7BBB");
    run->publish({edited, tombstone("20CW", 2)});
    ASSERT_TRUE(waitFor([&] {
        seen.take(*mult);
        return seen.at("run", "20CW", 2)->deleted && seen.at("run", "20CW", 1)->call == "VE7BBB";
    }));
    EXPECT_GT(seen.at("run", "20CW", 1)->rev, firstRev);

    // The other side's whereabouts.
    run->announce({"run", "20CW", 1, true, {}});
    ASSERT_TRUE(waitFor([&] {
        auto ps = mult->positions();
        return ps.size() == 1 && ps[0].log == "20CW" && ps[0].online && ps[0].contacts == 1 && ps[0].lastHeardMs > 0;
    }));
    // A position that leaves is said to be offline by its last word.
    run.reset();
    ASSERT_TRUE(waitFor([&] {
        auto ps = mult->positions();
        return ps.size() == 1 && !ps[0].online;
    }));
}

TEST(StationLink, AConnectMakesTheBrokersCopyEqualToTheFilesAndLastYearIsNeverRead) {
    Broker broker;
    ASSERT_TRUE(broker.ok()) << broker.why();
    testing_support::TempDir runDir, multDir;
    {
        auto run = open(choiceFor(broker.url(), "run", runDir.path()));
        ASSERT_TRUE(upSoon(*run));
        run->publish({contact("20CW", 1, "VE7AAA"), contact("20CW", 2, "K1ABC"), contact("40PH", 1, "W1AW")});
        // Last year's contest under the same station.
        auto old = open(choiceFor(broker.url(), "run", runDir.path(), "test-0"));
        ASSERT_TRUE(upSoon(*old));
        old->publish({contact("80CW", 1, "VE1OLD")});
    }
    RawClient watcher(broker.port());
    ASSERT_TRUE(watcher.connected());
    watcher.subscribe("kestrel/#");
    const std::string root = "kestrel/VE3ABC/test-1/run/";
    ASSERT_TRUE(waitFor([&] { return watcher.seen().count(root + "40PH/1") == 1; }));

    // Restarted with files that lost 40PH 1 and changed 20CW 2 while it was away: the broker is
    // put right, and the slot it no longer has gets a tombstone.
    auto run = open(choiceFor(broker.url(), "run", runDir.path()));
    run->publish({contact("20CW", 1, "VE7AAA"), contact("20CW", 2, "VE2ZZZ")});
    ASSERT_TRUE(upSoon(*run));
    auto decoded = [&](const std::string& slot) { return stationlog::decode(watcher.seen()[root + slot]).contact; };
    ASSERT_TRUE(waitFor([&] {
        auto a = decoded("40PH/1"), b = decoded("20CW/2");
        return a && a->deleted && b && b->call == "VE2ZZZ";
    }));
    EXPECT_EQ(decoded("20CW/1")->call, "VE7AAA");

    auto mult = open(choiceFor(broker.url(), "mult", multDir.path()));
    ASSERT_TRUE(upSoon(*mult));
    Seen seen;
    seen.take(*mult);
    EXPECT_EQ(seen.at("run", "20CW", 2)->call, "VE2ZZZ");
    EXPECT_TRUE(seen.at("run", "40PH", 1)->deleted);
    for (const auto& [key, c] : seen.slots) EXPECT_NE(c.call, "VE1OLD");
    EXPECT_EQ(mult->takeNews(), "Station link up: 2 positions, 2 contacts");
}

TEST(StationLink, TlsWithAPasswordAndARefusedPassword) {
    Broker broker(broker_support::Options{true, true});
    ASSERT_TRUE(broker.ok()) << broker.why();
    testing_support::TempDir runDir, multDir;
    auto settings = [&](const std::string& position, const std::string& passwordFile) {
        conf::Settings s = settingsFor(broker.url(), position);
        s.set("station.user", Broker::user);
        s.set("station.ca_file", broker.caFile());
        s.set("station.password_file", passwordFile);
        return station::chooseStation(s, 2027, 7, 1, position == "run" ? runDir.path() : multDir.path());
    };
    station::Setup runSetup = settings("run", broker.passwordFile());
    ASSERT_TRUE(runSetup.choice) << runSetup.problem;
    EXPECT_TRUE(runSetup.choice->tls);
    auto run = open(*runSetup.choice);
    ASSERT_TRUE(upSoon(*run)) << run->describe().problem;

    multDir.write("wrong", "not-the-password\n");
    ::chmod(multDir.file("wrong").c_str(), 0600);
    station::Setup wrong = settings("mult", multDir.file("wrong"));
    ASSERT_TRUE(wrong.choice);
    auto mult = open(*wrong.choice);
    ASSERT_TRUE(waitFor([&] { return mult->link() == station::Link::down; }));
    EXPECT_EQ(mult->takeNews(), station::downNews);
    EXPECT_NE(mult->describe().problem.find("refused"), std::string::npos) << mult->describe().problem;
}

TEST(StationLink, ABrokerThatNeverAnswersIsDownAndTheLinkLetsGoAtOnce) {
    broker_support::SilentServer silent;
    ASSERT_NE(silent.port(), 0);
    testing_support::TempDir dir;
    station::MosquittoTiming t;
    t.answerMs = 500;
    auto link = open(choiceFor("mqtt://127.0.0.1:" + std::to_string(silent.port()), "run", dir.path()), t);
    link->publish({contact("20CW", 1, "VE7AAA")});
    ASSERT_TRUE(waitFor([&] { return link->link() == station::Link::down; }));
    EXPECT_EQ(link->takeNews(), station::downNews);
    EXPECT_EQ(link->takeNews(), "");  // told once, though it is tried again
    EXPECT_EQ(link->describe().problem, "the broker did not answer");
    const auto before = Clock::now();
    link.reset();
    EXPECT_LT(Clock::now() - before, std::chrono::seconds(3));
}

TEST(StationLink, TheBrokerKilledAndRestartedWithItsPersistence) {
    Broker broker;
    ASSERT_TRUE(broker.ok()) << broker.why();
    testing_support::TempDir runDir, multDir;
    station::MosquittoTiming t;
    t.retryMs = 100;
    t.retryMaxMs = 300;
    auto run = open(choiceFor(broker.url(), "run", runDir.path()), t);
    auto mult = open(choiceFor(broker.url(), "mult", multDir.path()), t);
    ASSERT_TRUE(upSoon(*run));
    ASSERT_TRUE(upSoon(*mult));
    run->publish({contact("20CW", 1, "VE7AAA")});
    Seen seen;
    ASSERT_TRUE(waitFor([&] {
        seen.take(*mult);
        return seen.at("run", "20CW", 1) != nullptr;
    }));
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // the broker saves every second
    while (!run->takeNews().empty()) {}
    broker.kill();
    ASSERT_TRUE(waitFor([&] { return run->link() == station::Link::down; }));
    EXPECT_EQ(run->takeNews(), station::downNews);
    // Logging goes on while the broker is away; what was saved then goes once it is back.
    run->publish({contact("20CW", 2, "K1ABC")});
    ASSERT_TRUE(broker.restart());
    ASSERT_TRUE(waitFor([&] {
        seen.take(*mult);
        return seen.at("run", "20CW", 2) != nullptr;
    }));
    EXPECT_EQ(run->takeNews(), "Station link up: 2 positions, 2 contacts");
    // A position that starts now learns both from the broker's persistence and the catch-up.
    testing_support::TempDir lateDir;
    auto late = open(choiceFor(broker.url(), "late", lateDir.path()), t);
    ASSERT_TRUE(upSoon(*late));
    Seen lateSeen;
    ASSERT_TRUE(waitFor([&] {
        lateSeen.take(*late);
        return lateSeen.at("run", "20CW", 1) && lateSeen.at("run", "20CW", 2);
    }));
}

TEST(StationLink, RoguePayloadsAreRefusedCountedAndNeverTaken) {
    Broker broker;
    ASSERT_TRUE(broker.ok()) << broker.why();
    testing_support::TempDir runDir, multDir;
    auto run = open(choiceFor(broker.url(), "run", runDir.path()));
    auto mult = open(choiceFor(broker.url(), "mult", multDir.path()));
    ASSERT_TRUE(upSoon(*run));
    ASSERT_TRUE(upSoon(*mult));
    run->publish({contact("20CW", 1, "VE7AAA")});

    RawClient rogue(broker.port());
    ASSERT_TRUE(rogue.connected());
    const std::string root = "kestrel/VE3ABC/test-1/";
    Contact forged = contact("20CW", 5, "K9EVL", 100);
    forged.position = "ghost";
    rogue.publish(root + "ghost/20CW/6", stationlog::encode(forged));  // not the slot of its topic
    rogue.publish(root + "ghost/20CW/7", "\x1b[2J\x1b]0;owned\x07");
    rogue.publish(root + "ghost/20CW/8", std::string(5000, '{'));
    rogue.publish(root + "ghost/status", "{\"version\":1}");
    // A forged copy of run's own contact: run puts its own back.
    Contact stolen = contact("20CW", 1, "K9EVL", INT64_C(9000000000000));
    stolen.position = "run";
    rogue.publish(root + "run/20CW/1", stationlog::encode(stolen));

    ASSERT_TRUE(waitFor([&] { return mult->describe().refused >= 4; }));
    EXPECT_TRUE(mult->takeNews().starts_with("Station link up: "));
    EXPECT_EQ(mult->takeNews(), "Station link: a message refused, see ALT I");
    EXPECT_EQ(mult->takeNews(), "");  // once, however many
    const std::string why = mult->describe().lastRefusal;
    EXPECT_TRUE(std::all_of(why.begin(), why.end(), [](char c) { return c >= 0x20 && c < 0x7f; })) << why;
    Seen seen;
    ASSERT_TRUE(waitFor([&] {
        seen.take(*mult);
        const Contact* c = seen.at("run", "20CW", 1);
        return c != nullptr && c->call == "VE7AAA" && c->rev > stolen.rev;
    }));
    for (const auto& [key, c] : seen.slots) EXPECT_NE(std::get<0>(key), "ghost");
}

TEST(StationLink, TheOthersContactsAreCachedAndReadBackWithoutTheBroker) {
    Broker broker;
    ASSERT_TRUE(broker.ok()) << broker.why();
    testing_support::TempDir runDir, multDir;
    const station::Choice multChoice = choiceFor(broker.url(), "mult", multDir.path());
    {
        auto run = open(choiceFor(broker.url(), "run", runDir.path()));
        auto mult = open(multChoice);
        ASSERT_TRUE(upSoon(*run));
        ASSERT_TRUE(upSoon(*mult));
        std::vector<Contact> many;
        for (int n = 1; n <= 300; ++n) many.push_back(contact("20CW", n, "VE7A" + std::string(1, char('A' + n % 26))));
        run->publish(many);
        Seen seen;
        ASSERT_TRUE(waitFor([&] {
            seen.take(*mult);
            return seen.slots.size() == 300;
        }));
        ASSERT_TRUE(waitFor([&] { return multDir.has("run.STN"); }));
    }
    auto cached = stationlog::parseCache(multDir.read("run.STN"), multChoice.tree, "run");
    ASSERT_TRUE(cached.ok());
    EXPECT_EQ(cached.value.slots.size(), 300u);
    broker.kill();
    auto again = open(multChoice);
    Seen seen;
    ASSERT_TRUE(waitFor([&] {
        seen.take(*again);
        return seen.slots.size() == 300;
    }));
    EXPECT_EQ(again->link() == station::Link::up, false);
}

}  // namespace
