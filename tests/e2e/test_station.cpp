// A station of three positions as its operators meet it: the real logger three times over in
// their own terminals and directories, sharing one station log through a real mosquitto on a
// loopback port. Every wait has a deadline.
#include <signal.h>

#include <chrono>
#include <thread>

#include "tests/e2e/pane.h"
#include "tests/support/broker.h"

namespace e2e {
namespace {

const std::string emptyCallField = "►.......";
constexpr int linkMs = 10000;

size_t fileSize(const fs::path& p) {
    std::error_code ec;
    auto n = fs::file_size(p, ec);
    return ec ? 0 : static_cast<size_t>(n);
}

// A Canadian contact on a CW log: the call, the default reports, saved as record n.
::testing::AssertionResult logContact(Pane& p, const std::string& call, int n) {
    if (auto r = p.waitAt(11, 20, emptyCallField); !r) return r;
    p.type(call);
    if (auto r = p.waitAt(11, 20, call); !r) return r;
    p.keys("Enter");
    if (auto r = p.waitAt(11, 30, "►"); !r) return r;
    p.keys("Enter");
    if (auto r = p.waitAt(11, 30, "599-"); !r) return r;
    p.keys("Enter");
    if (auto r = p.waitAt(11, 42, "►"); !r) return r;
    p.keys("Enter");
    if (auto r = p.waitAt(11, 42, "599"); !r) return r;
    p.keys("Enter");
    return p.waitFor([&] { return fileSize(p.file("40CW.BND")) >= static_cast<size_t>(n) * 41; },
                     "40CW.BND with " + std::to_string(n) + " records");
}

// The call typed on another position's log: row 10 names the position that has it. What
// another position did reaches this one through the broker a moment later, so a call taken
// before it came is wiped (ALT W) and typed again until the deadline.
::testing::AssertionResult dupeOf(Pane& p, const std::string& call, const std::string& position, int ms = linkMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        if (auto r = p.waitAt(11, 20, emptyCallField); !r) return r;
        p.type(call);
        p.keys("Enter");
        bool taken = false;
        auto shown = p.waitFor(
            [&] {
                taken = p.at(11, 30, 1) == "►";
                return taken || (p.at(10, 2, 8).starts_with(position) && p.at(10, 41, 9) == "<<D U P E");
            },
            "row 10 saying " + call + " is " + position + "'s dupe");
        if (shown && !taken) {
            p.keys("Space");
            return shown;
        }
        if (!taken || std::chrono::steady_clock::now() >= end)
            return shown && taken ? ::testing::AssertionFailure() << call << " was taken, no dupe of " << position : shown;
        p.keys("M-w");
    }
}

// A call another position gave back (ALT K) is logged here once the broker has brought the
// news: until then it is still the other's dupe, and is typed again after a moment.
::testing::AssertionResult logOnceFree(Pane& p, const std::string& call, int n, int ms = linkMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        if (auto r = p.waitAt(11, 20, emptyCallField); !r) return r;
        p.type(call);
        p.keys("Enter");
        bool dupe = false;
        auto r = p.waitFor(
            [&] {
                dupe = p.at(10, 41, 9) == "<<D U P E";
                return dupe || p.at(11, 30, 1) == "►";
            },
            call + " taken or refused");
        if (!r) return r;
        if (!dupe) {
            p.keys("Enter");
            if (auto w = p.waitAt(11, 30, "599-"); !w) return w;
            p.keys("Enter");
            if (auto w = p.waitAt(11, 42, "►"); !w) return w;
            p.keys("Enter");
            if (auto w = p.waitAt(11, 42, "599"); !w) return w;
            p.keys("Enter");
            return p.waitFor([&] { return fileSize(p.file("40CW.BND")) >= static_cast<size_t>(n) * 41; },
                             "40CW.BND with " + std::to_string(n) + " records");
        }
        p.keys("Space");
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return ::testing::AssertionFailure() << call << " stayed a dupe";
}

struct Position {
    Position(const broker_support::Broker& b, std::string name) : name(std::move(name)), broker(b) {}
    std::string name;
    const broker_support::Broker& broker;
    Pane pane{"tmux-256color"};

    void start(bool first) {
        pane.run(KESTREL_PATH, "off",
                 {"KESTREL_STATION=" + broker.url() + "/VE3ABC", "KESTREL_POSITION=" + name, classicFlow});
        if (first) {
            ASSERT_TRUE(pane.passFirstStart("VE3OP"));
            pane.keys("Home");  // to 40 m CW
        }
        ASSERT_TRUE(pane.waitAt(6, 35, "    4 0    C W   "));
        // What the others logged while this one was away comes through the broker: the
        // operator learns it is in when the link says so.
        if (!first) {
            ASSERT_TRUE(pane.waitShown("Station link up", linkMs));
        }
    }
};

TEST(StationInTerminal, ThreePositionsShareOneLogThroughTheBroker) {
    broker_support::Broker broker;
    ASSERT_TRUE(broker.ok()) << broker.why();
    Position run(broker, "run"), mult(broker, "mult"), pos3(broker, "pos3");
    run.start(true);
    mult.start(true);
    pos3.start(true);
    ASSERT_TRUE(mult.pane.waitShown("Position run is on 40CW too", linkMs));

    // A contact on one position is a dupe on the others at once.
    ASSERT_TRUE(logContact(run.pane, "VE3AAA", 1));
    EXPECT_TRUE(dupeOf(mult.pane, "VE3AAA", "run"));
    EXPECT_TRUE(dupeOf(pos3.pane, "VE3AAA", "run"));
    ASSERT_TRUE(logContact(mult.pane, "VE7BBB", 1));
    EXPECT_TRUE(dupeOf(run.pane, "VE7BBB", "mult"));

    // ALT N on a position shows the station's contacts; the title block says so.
    run.pane.keys("M-n");
    EXPECT_TRUE(run.pane.waitAt(4, 35, " STATION figures "));
    EXPECT_TRUE(run.pane.waitAt(5, 7, "Total Contacts =        2"));

    // Killed and started again, a position has the station at once; what was logged while it
    // was gone came through the broker.
    ASSERT_GT(pos3.pane.programPid(), 0);
    ::kill(pos3.pane.programPid(), SIGKILL);
    ASSERT_TRUE(logContact(run.pane, "VE4CCC", 2));
    pos3.start(false);
    EXPECT_TRUE(dupeOf(pos3.pane, "VE4CCC", "run"));
    EXPECT_TRUE(dupeOf(pos3.pane, "VE7BBB", "mult"));

    // ALT K on run takes its last contact out of the station: no dupe on mult any more.
    run.pane.keys("M-k");
    ASSERT_TRUE(run.pane.waitShown("<<DELETE Y/N"));
    run.pane.keys("Y");
    ASSERT_TRUE(logOnceFree(mult.pane, "VE4CCC", 2));

    // The broker killed mid-contest: said on row 10, logging goes on, and once it is back the
    // contact logged meanwhile reaches the others.
    broker.kill();
    ASSERT_TRUE(pos3.pane.waitShown("Station link down: logging here only", linkMs));
    ASSERT_TRUE(logContact(pos3.pane, "VE5DDD", 1));
    ASSERT_TRUE(broker.restart());
    ASSERT_TRUE(pos3.pane.waitShown("Station link up: 3 positions", 15000));
    EXPECT_TRUE(dupeOf(run.pane, "VE5DDD", "pos3"));
}

}  // namespace
}  // namespace e2e
