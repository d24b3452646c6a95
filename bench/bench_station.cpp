// The station link against a real mosquitto on a loopback port: a contact saved on one position
// until the other holds it as a dupe, a position catching up with 8 positions of 2000 contacts
// each, and the CPU a connected link takes while nothing is logged (STATION_IDLE_SECONDS,
// default 20).
#include <benchmark/benchmark.h>

#include "bench/stats.h"

#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "platform/mosquittolink.h"
#include "tests/support/broker.h"
#include "tests/support/tempdir.h"

namespace {

using Clock = std::chrono::steady_clock;
using stationlog::Contact;

double secondsOf(const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; }

// RUSAGE_SELF adds up the threads of the whole process, so work the link does off the calling
// thread is counted too.
double ownCpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return secondsOf(u.ru_utime) + secondsOf(u.ru_stime);
}

// Links opened on one broker share the tree, which is how they come to see each other's contacts.
// Position and directory are what tell them apart, so links alive at the same time each get their
// own pair.
station::Choice choiceOf(const broker_support::Broker& b, const std::string& position, const std::string& dir) {
    station::Choice c;
    c.host = "127.0.0.1";
    c.port = b.port();
    c.tree = {"VE3ABC", "bench-1"};
    c.position = position;
    c.dir = dir;
    return c;
}

std::unique_ptr<station::StationLink> open(const station::Choice& c) {
    std::string error;
    return station::openMosquittoLink(c, error);
}

// The condition is tested once more after the limit, so one that came true during the last sleep
// still counts. It may have side effects, such as taking arrived contacts, and is not called again
// once it has returned true.
bool waitFor(const std::function<bool()>& done, std::chrono::seconds limit, int pollMs = 1) {
    const auto end = Clock::now() + limit;
    while (Clock::now() < end) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(pollMs));
    }
    return done();
}

// VE3AAA, VE3AAB, ...: a call for each number.
std::string callOf(int n) {
    // The last three letters are n in base 26: 2000 is 2*676 + 24*26 + 24, hence VE3CYY. Calls
    // repeat after 17576 numbers.
    return std::string("VE3") + char('A' + n / 676 % 26) + char('A' + n / 26 % 26) + char('A' + n % 26);
}

// n chooses only the call; log and record name the slot the contact fills.
Contact contact(const std::string& log, int record, int n) {
    Contact c;
    c.log = log;
    c.record = record;
    c.call = callOf(n);
    c.received = "599-ONT";
    c.sent = "599";
    c.time = "18:00";
    c.points = 10;
    return c;
}

// The others' slots as the logger keeps them, and its dupe search over them.
bool isDupe(const stationlog::Table& t, const std::string& log, const std::string& call) {
    // A scan of every position's slots. The same call in another log is no dupe, and a deleted
    // contact does not count.
    for (const std::string& p : t.positions())
        for (const Contact& c : t.slotsOf(p))
            if (!c.deleted && c.log == log && c.call == call) return true;
    return false;
}

void BM_StationSaveToDupeOnAnother(benchmark::State& state) {
    broker_support::Broker broker;
    testing_support::TempDir a, b;
    auto run = open(choiceOf(broker, "run", a.path()));
    auto mult = open(choiceOf(broker, "mult", b.path()));
    if (!broker.ok() || !run || !mult ||
        !waitFor([&] { return run->link() == station::Link::up && mult->link() == station::Link::up; },
                 std::chrono::seconds(10))) {
        state.SkipWithError("no broker or no link");
        return;
    }
    // Kept across iterations, so the table searched grows by a contact each time. n rises with it:
    // a call used twice would be found at once from the earlier save and the sample would mean
    // nothing.
    stationlog::Table seen;
    int n = 0;
    for (auto _ : state) {
        ++n;
        const std::string call = callOf(n);
        const auto start = Clock::now();
        run->publish({contact("20CW", n, n)});
        // Contacts taken from the link must go into the table at once, since the search looks only
        // there. The poll pause is 0, so that no millisecond of sleep is added to the latency
        // measured.
        bool shown = waitFor(
            [&] {
                for (const Contact& c : mult->takeArrived()) seen.apply(c);
                return isDupe(seen, "20CW", call);
            },
            std::chrono::seconds(5), 0);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        if (!shown) {
            state.SkipWithError("the contact never arrived");
            return;
        }
    }
}
BENCHMARK(BM_StationSaveToDupeOnAnother)->Apply(benchstats::spread)->Iterations(50)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_StationCatchUpEightPositionsOf2000(benchmark::State& state) {
    broker_support::Broker broker;
    if (!broker.ok()) {
        state.SkipWithError(broker.why().c_str());
        return;
    }
    constexpr int positions = 8, each = 2000;
    {
        // Declared before the links, so the links are destroyed first and their directories
        // outlast them.
        std::vector<testing_support::TempDir> dirs(positions);
        std::vector<std::unique_ptr<station::StationLink>> links;
        for (int p = 0; p < positions; ++p) {
            links.push_back(open(choiceOf(broker, "pos" + std::to_string(p + 1), dirs[p].path())));
            std::vector<Contact> slots;
            // k of 1 to 1000 fills records 1 to 1000 of 20CW; 1001 starts again at record 1 of
            // 40CW, and 2000 is its record 1000. Every position logs the same calls.
            for (int k = 1; k <= each; ++k) slots.push_back(contact(k <= 1000 ? "20CW" : "40CW", (k - 1) % 1000 + 1, k));
            links.back()->publish(std::move(slots));
        }
        // A further position counts all 16000 contacts back from the broker before any timing, so
        // the late one is not left waiting for publishers still sending.
        testing_support::TempDir watchDir;
        auto watcher = open(choiceOf(broker, "watch", watchDir.path()));
        size_t got = 0;
        if (!waitFor(
                [&] {
                    got += watcher->takeArrived().size();
                    return got >= positions * each;
                },
                std::chrono::seconds(60), 10)) {
            state.SkipWithError("the positions' contacts did not all reach the broker");
            return;
        }
    }  // the positions leave; their contacts stay retained
    for (auto _ : state) {
        testing_support::TempDir dir;
        // The clock starts before the link is opened, so connecting is part of the catch-up time.
        const auto start = Clock::now();
        auto late = open(choiceOf(broker, "late", dir.path()));
        size_t got = 0;
        bool all = waitFor(
            [&] {
                got += late->takeArrived().size();
                return late->link() == station::Link::up && got >= positions * each;
            },
            std::chrono::seconds(30));
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        state.counters["contacts"] = static_cast<double>(got);
        if (!all) {
            state.SkipWithError("not caught up");
            return;
        }
    }
}
BENCHMARK(BM_StationCatchUpEightPositionsOf2000)->Apply(benchstats::spread)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// Unset, zero, negative or non-numeric text gives the default, as atoi returns 0 for text without
// a number.
int idleSeconds() {
    const char* v = std::getenv("STATION_IDLE_SECONDS");
    return v != nullptr && std::atoi(v) > 0 ? std::atoi(v) : 20;
}

void BM_StationLinkIdleCpu(benchmark::State& state) {
    broker_support::Broker broker;
    testing_support::TempDir dir;
    auto link = open(choiceOf(broker, "run", dir.path()));
    if (!broker.ok() || !link || !waitFor([&] { return link->link() == station::Link::up; }, std::chrono::seconds(10))) {
        state.SkipWithError("no broker or no link");
        return;
    }
    // The link is already up here, so the cost of connecting stays out of the figure.
    for (auto _ : state) {
        const double before = ownCpuSeconds();
        const auto start = Clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(idleSeconds()));
        const double wall = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(wall);
        // Percent of one core over the time measured, not the time asked for: 0.1 s of CPU in 20 s
        // is 0.5.
        state.counters["cpu_percent"] = 100 * (ownCpuSeconds() - before) / wall;
    }
}
BENCHMARK(BM_StationLinkIdleCpu)->Apply(benchstats::spread)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
