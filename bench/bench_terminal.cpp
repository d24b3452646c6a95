// The ncurses backend on a pseudo-terminal, showing the logger's main screen of a full contest:
// the cost of bringing the terminal up to date after a keystroke in the call field, typed after
// a pause as an operator types or back to back as a paste, and after a change of every cell.
#include <benchmark/benchmark.h>

#include "bench/stats.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "bench/logset.h"
#include "platform/realplatform.h"

namespace {

class Pty {
public:
    Pty() {
        struct winsize ws {};
        ws.ws_row = 25;
        ws.ws_col = 80;
        if (openpty(&master_, &slave_, nullptr, nullptr, &ws) != 0) return;
        fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
        setenv("TERM", "xterm-256color", 1);
        setenv("LANG", "C.UTF-8", 1);
        unsetenv("LC_ALL");
        unsetenv("LC_CTYPE");
        std::string error;
        platform = plat::openTerminalPlatform(error, plat::TerminalFds{slave_, slave_});
    }
    ~Pty() {
        platform.reset();
        if (master_ >= 0) close(master_);
        if (slave_ >= 0) close(slave_);
    }
    // What the platform wrote so far.
    size_t drain() {
        size_t total = 0;
        char buf[8192];
        for (;;) {
            ssize_t n = read(master_, buf, sizeof buf);
            if (n <= 0) break;
            total += static_cast<size_t>(n);
        }
        return total;
    }
    std::unique_ptr<plat::Platform> platform;

private:
    int master_ = -1, slave_ = -1;
};

// The logger's main screen on the full contest, as one pass of its entry loop draws it.
bool drawMainScreen(text::Screen& s) {
    benchset::LoadedSet set;
    if (!set.st) return false;
    benchset::mainScreenPass(*set.st);
    s = set.io.screen;
    s.cursorVisible = false;  // the call field shows its marker, not the cursor
    return true;
}

int64_t threadCpuNs() {
    struct timespec ts {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

// One iteration: a character typed into the call field of the main screen as the field
// editor types it (bright white, the blinking marker moved on after it); then the terminal
// brought up to date. The time of an
// iteration is the thread's CPU time for exactly that, so the benchmark's own clock reads
// and the pause stay out of it.
void keystroke(benchmark::State& state, bool paused) {
    Pty pty;
    if (!pty.platform) {
        state.SkipWithError("no terminal");
        return;
    }
    text::Screen& s = pty.platform->screen;
    if (!drawMainScreen(s)) {
        state.SkipWithError("the contest set could not be written or loaded");
        return;
    }
    pty.platform->pollKey(0);
    pty.drain();
    const std::string call = "VE3ABCVA";
    size_t i = 0;
    double bytes = 0, keys = 0;
    for (auto _ : state) {
        if (i == call.size()) {
            text::put(s, 11, 20, 0, "........ ");
            text::put(s, 11, 20, 31, "\x10");
            pty.platform->pollKey(0);
            pty.drain();
            i = 0;
        }
        if (paused) usleep(20'000);
        int64_t start = threadCpuNs();
        text::put(s, 11, 20 + static_cast<int>(i), 15, std::string(1, call[i]));
        text::put(s, 11, 21 + static_cast<int>(i), 31, "\x10");
        text::locate(s, 11, 21 + static_cast<int>(i));
        pty.platform->pollKey(0);
        state.SetIterationTime(static_cast<double>(threadCpuNs() - start) * 1e-9);
        bytes += static_cast<double>(pty.drain());
        keys += 1;
        ++i;
    }
    state.counters["bytes_per_key"] = keys > 0 ? bytes / keys : 0;
}
void BM_KeystrokeAfterPause(benchmark::State& state) { keystroke(state, true); }
void BM_KeystrokeBackToBack(benchmark::State& state) { keystroke(state, false); }
// Manual time here is CPU time (see keystroke).
BENCHMARK(BM_KeystrokeAfterPause)->Apply(benchstats::spread)->UseManualTime()->Iterations(300)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KeystrokeBackToBack)->Apply(benchstats::spread)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Every cell recoloured: the worst case of one update.
void BM_WholeScreenChanged(benchmark::State& state) {
    Pty pty;
    if (!pty.platform) {
        state.SkipWithError("no terminal");
        return;
    }
    text::Screen& s = pty.platform->screen;
    if (!drawMainScreen(s)) {
        state.SkipWithError("the contest set could not be written or loaded");
        return;
    }
    pty.platform->pollKey(0);
    pty.drain();
    double bytes = 0, updates = 0;
    for (auto _ : state) {
        for (text::Cell& c : s.cells) c.bg = static_cast<uint8_t>((c.bg + 1) % 8);
        pty.platform->pollKey(0);
        state.PauseTiming();
        bytes += static_cast<double>(pty.drain());
        updates += 1;
        state.ResumeTiming();
    }
    state.counters["bytes_per_update"] = updates > 0 ? bytes / updates : 0;
}
BENCHMARK(BM_WholeScreenChanged)->Apply(benchstats::spread)->Unit(benchmark::kMicrosecond);

}  // namespace
