// The radio connected and the logger idle: the CPU the radio's thread takes to keep the
// snapshot fresh, polling hamlib's dummy radio behind rigctld at the logger's own rate. The
// idle time is RIG_IDLE_SECONDS (default 20); rigctld's own share is reported beside it.
// Then the serial radios of the tests (a TS-850 at 4800 baud, an IC-735 at 1200) through
// hamlib: readings a second over half that time, and how long a new band takes to show.
#include <benchmark/benchmark.h>

#include "bench/stats.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "platform/hamlibrig.h"
#include "tests/support/rigctld.h"
#include "tests/support/serialradio.h"

namespace {

using Clock = std::chrono::steady_clock;

double secondsOf(const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; }

double ownCpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return secondsOf(u.ru_utime) + secondsOf(u.ru_stime);
}

// User and system time of another process, from /proc/PID/stat (fields 14 and 15).
double processCpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string f;
    double ticks = 0;
    for (int i = 3; i <= 15 && fields >> f; ++i)
        if (i >= 14) ticks += std::stod(f);
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

int idleSeconds() {
    const char* v = std::getenv("RIG_IDLE_SECONDS");
    return v != nullptr && std::atoi(v) > 0 ? std::atoi(v) : 20;
}

void BM_RigConnectedIdleCpu(benchmark::State& state) {
    rigctld_support::Rigctld daemon;
    if (!daemon.ok()) {
        state.SkipWithError(daemon.why().c_str());
        return;
    }
    for (auto _ : state) {
        std::string error;
        auto rig = radio::openHamlibRig({radio::hamlibNetRigctl, daemon.address(), 0, "bench"}, error);
        const auto reachBy = Clock::now() + std::chrono::seconds(10);
        while (rig && rig->snapshot().link != radio::Link::answering && Clock::now() < reachBy)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!rig || rig->snapshot().link != radio::Link::answering) {
            state.SkipWithError("the radio did not answer");
            return;
        }
        const double ownBefore = ownCpuSeconds(), daemonBefore = processCpuSeconds(daemon.pid());
        const auto start = Clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(idleSeconds()));
        const double wall = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(wall);
        state.counters["cpu_percent"] = 100 * (ownCpuSeconds() - ownBefore) / wall;
        state.counters["rigctld_cpu_percent"] = 100 * (processCpuSeconds(daemon.pid()) - daemonBefore) / wall;
    }
}
BENCHMARK(BM_RigConnectedIdleCpu)->Apply(benchstats::spread)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

bool waitUntil(const std::function<bool()>& done, std::chrono::seconds deadline) {
    const auto end = Clock::now() + deadline;
    while (!done() && Clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return done();
}

// state.range(0): the hamlib model of the radio emulated.
void BM_SerialRadioReadings(benchmark::State& state) {
    const int model = static_cast<int>(state.range(0));
    for (auto _ : state) {
        std::unique_ptr<serialradio::Radio> radio;
        if (model == radio::hamlibTs850)
            radio = std::make_unique<serialradio::Ts850>();
        else
            radio = std::make_unique<serialradio::Ic735>();
        if (!radio->ok()) {
            state.SkipWithError(radio->why().c_str());
            return;
        }
        std::string error;
        auto rig = radio::openHamlibRig({model, radio->device(), radio->baud(), "bench"}, error);
        if (!rig || !waitUntil([&] { return rig->snapshot().link == radio::Link::answering; }, std::chrono::seconds(20))) {
            state.SkipWithError("the radio did not answer");
            return;
        }
        const int readsBefore = radio->frequencyReads();
        const auto start = Clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(std::max(1, idleSeconds() / 2)));
        const double wall = std::chrono::duration<double>(Clock::now() - start).count();
        state.counters["readings_per_s"] = (radio->frequencyReads() - readsBefore) / wall;

        // The dial moved to another band, at a random moment between readings.
        std::vector<double> follows;
        for (int i = 0; i < 8; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(700 + 97 * i));
            const int64_t hz = i % 2 == 0 ? 21'025'000 : 14'025'000;
            const auto tuned = Clock::now();
            radio->tune(hz);
            if (!waitUntil([&] { return rig->snapshot().hz == hz; }, std::chrono::seconds(10))) {
                state.SkipWithError("the new band did not show");
                return;
            }
            follows.push_back(std::chrono::duration<double, std::milli>(Clock::now() - tuned).count());
        }
        std::sort(follows.begin(), follows.end());
        state.counters["follow_median_ms"] = follows[follows.size() / 2];
        state.counters["follow_max_ms"] = follows.back();
        state.SetIterationTime(wall);
    }
}
BENCHMARK(BM_SerialRadioReadings)
    ->ArgName("model")
    ->Arg(radio::hamlibTs850)
    ->Arg(radio::hamlibIc735)
    ->Apply(benchstats::spread)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace
