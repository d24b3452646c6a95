// The logger's hot paths on a full contest (16 logs of 1000 contacts): the main-screen pass
// with its point-file reads, the dupe search, loading a log, saving a contact, all against
// real files in a temporary directory.
#include <benchmark/benchmark.h>

#include "bench/stats.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "bench/logset.h"
#include "logger/bandmode.h"
#include "logger/displays.h"
#include "logger/scoring.h"
#include "logger/startup.h"
#include "logger/tables.h"
#include "platform/scripted.h"

namespace {

double threadCpuSeconds() {
    struct timespec ts {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

double wallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The full set loaded; a benchmark without it reports an error instead of a figure.
struct LoadedSet : benchset::LoadedSet {
    using benchset::LoadedSet::LoadedSet;
    bool ok(benchmark::State& state) {
        if (!st) state.SkipWithError("the contest set could not be written or loaded");
        return st != nullptr;
    }
};

void BM_MainScreenPass(benchmark::State& state) {
    LoadedSet set;
    if (!set.ok(state)) return;
    for (auto _ : state) {
        benchset::mainScreenPass(*set.st);
        benchmark::DoNotOptimize(set.io.screen.cells.data());
    }
    if (!set.st->notice.text.empty()) state.SkipWithError(set.st->notice.text.c_str());
    if (set.st->totals.totalContacts != 16 * 1000) state.SkipWithError("the score box did not count 16000 contacts");
}
BENCHMARK(BM_MainScreenPass)->Apply(benchstats::spread);

// The whole program on the scripted platform: each ALT W abandons the (empty) contact and the
// entry loop starts again with a full redraw. Each sample is the thread CPU time from one key
// to the next poll, that is one complete pass of the loop.
void BM_EntryLoopRestart(benchmark::State& state) {
    benchset::ScratchDir dir;
    if (!benchset::writeContestSet(dir.path())) {
        state.SkipWithError("the contest set could not be written");
        return;
    }
    plat::ScriptedPlatform io(dir.path());
    std::vector<double> samples;
    samples.reserve(static_cast<size_t>(state.max_iterations));
    double last = 0;
    io.check([&](plat::ScriptedPlatform&) { last = threadCpuSeconds(); });
    for (benchmark::IterationCount i = 0; i < state.max_iterations; ++i) {
        io.press(kb::altW);
        io.check([&](plat::ScriptedPlatform&) {
            double now = threadCpuSeconds();
            samples.push_back(now - last);
            last = threadCpuSeconds();
        });
    }
    logger::startLogger(io);
    if (samples.size() != static_cast<size_t>(state.max_iterations)) {
        state.SkipWithError("the logger did not take every key");
        return;
    }
    size_t k = 0;
    for (auto _ : state) state.SetIterationTime(samples[k++]);
}
BENCHMARK(BM_EntryLoopRestart)->Apply(benchstats::spread)->UseManualTime();

// A call that is not in the log: the search runs over all 1000.
void BM_FindDupeAbsent(benchmark::State& state) {
    LoadedSet set;
    if (!set.ok(state)) return;
    const logger::LoggerState& st = *set.st;
    if (st.nextContact - 1 != 1000) state.SkipWithError("the current log does not hold 1000 contacts");
    for (auto _ : state) benchmark::DoNotOptimize(logger::findDupe(st.calls, st.nextContact - 1, "VE3ZZZ"));
}
BENCHMARK(BM_FindDupeAbsent)->Apply(benchstats::spread);

// The last contact of the log: found on the last comparison.
void BM_FindDupeLast(benchmark::State& state) {
    LoadedSet set;
    if (!set.ok(state)) return;
    const logger::LoggerState& st = *set.st;
    std::string call(st.calls.at(st.nextContact - 1));
    int found = 0;
    for (auto _ : state) benchmark::DoNotOptimize(found = logger::findDupe(st.calls, st.nextContact - 1, call));
    if (found != 1000) state.SkipWithError("the last call was not found at 1000");
}
BENCHMARK(BM_FindDupeLast)->Apply(benchstats::spread);

// Loading the current band/mode as start-up and band stepping do: sign-in, PresentBandState,
// BandList, every point file for the totals, and the CallList of 1000 records.
void BM_LoadBandMode(benchmark::State& state) {
    LoadedSet set;
    if (!set.ok(state)) return;
    for (auto _ : state) {
        if (logger::loadBandMode(*set.st) != FileError::none) {
            state.SkipWithError("loading failed");
            break;
        }
    }
    if (set.st->calls.size() != 1000) state.SkipWithError("the CallList does not hold 1000 calls");
}
BENCHMARK(BM_LoadBandMode)->Apply(benchstats::spread);

// The CallList alone: one read of the 41 000-byte contact file.
void BM_LoadCallList(benchmark::State& state) {
    LoadedSet set;
    if (!set.ok(state)) return;
    int count = 0;
    for (auto _ : state) {
        auto r = logfiles::loadCallList(set.st->dir, set.st->currentFile);
        count = r.value.count;
        benchmark::DoNotOptimize(r.value.calls.data());
    }
    if (count != 1000) state.SkipWithError("the CallList does not hold 1000 calls");
}
BENCHMARK(BM_LoadCallList)->Apply(benchstats::spread);

// The writes of a save on a log of 999 contacts: the 1000th record (the file grows by one
// record, as for every new contact), then the point file, each synced; a DX contact also
// rewrites PresentBandState first. Between samples the record is cut off again.
void saveContactFiles(benchmark::State& state, bool dx) {
    benchset::SetShape shape;
    shape.currentLogContacts = 999;
    LoadedSet set(shape);
    if (!set.ok(state)) return;
    logger::LoggerState& st = *set.st;
    std::string path = logfiles::resolve(st.dir, st.currentFile);
    logfiles::ContactRecord rec = dx ? logfiles::ContactRecord{"DL9ZZZ", "599-#999", "599", "23:59", "", 2}
                                     : logfiles::ContactRecord{"VE3ZZZ", "599-ONT", "599", "23:59", "", 10};
    for (auto _ : state) {
        logfiles::PointTally t = st.tally;
        t.points += rec.points;
        t.contacts += 1;
        if (dx) {
            logfiles::PresentBandState pb = st.presband;
            pb.dxSerial += 1;
            benchmark::DoNotOptimize(logfiles::writePresentBand(st.dir, pb));
        }
        FileError e = logfiles::writeContact(st.dir, st.currentFile, 1000, rec);
        if (e == FileError::none) e = logfiles::writePointTally(st.dir, st.pointFile, t);
        state.PauseTiming();
        int fd = open(path.c_str(), O_WRONLY);
        bool cut = fd >= 0 && ftruncate(fd, 999 * logfiles::recordSize) == 0 && fdatasync(fd) == 0;
        if (fd >= 0) close(fd);
        state.ResumeTiming();
        if (e != FileError::none || !cut) {
            state.SkipWithError("a write failed");
            break;
        }
    }
}
void BM_SaveContactFiles(benchmark::State& state) { saveContactFiles(state, false); }
void BM_SaveDxContactFiles(benchmark::State& state) { saveContactFiles(state, true); }
BENCHMARK(BM_SaveContactFiles)->Apply(benchstats::spread)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveDxContactFiles)->Apply(benchstats::spread)->UseRealTime()->Unit(benchmark::kMillisecond);

// Contacts typed into the whole program, each its own call on a CW log that starts with 800:
// a sample is the wall time from the last Enter of the contact (the save with its record,
// point file and fsyncs, then the next pass's full redraw) to the next poll.
void BM_TypedContactSaved(benchmark::State& state) {
    constexpr int room = 200;
    benchset::ScratchDir dir;
    benchset::SetShape shape;
    shape.currentLogContacts = 1000 - room;
    if (!benchset::writeContestSet(dir.path(), shape)) {
        state.SkipWithError("the contest set could not be written");
        return;
    }
    plat::ScriptedPlatform io(dir.path());
    std::vector<double> samples;
    double last = 0;
    for (int i = 0; i < room; ++i) {
        io.type("VE3Z" + benchset::suffix(i) + "\r\r\r\r");
        io.check([&](plat::ScriptedPlatform&) { last = wallSeconds(); });
        io.type("\r");
        io.check([&](plat::ScriptedPlatform&) { samples.push_back(wallSeconds() - last); });
    }
    io.press(kb::altQ);
    io.type("Y");
    logger::startLogger(io);
    auto saved = logfiles::loadCallList(dir.path(), shape.currentFile);
    if (samples.size() != room || saved.value.count != 1000) {
        state.SkipWithError("the contacts were not all saved");
        return;
    }
    size_t k = 0;
    for (auto _ : state) state.SetIterationTime(samples[k++ % samples.size()]);
}
BENCHMARK(BM_TypedContactSaved)->Apply(benchstats::spread)->UseManualTime()->Iterations(200)->Unit(benchmark::kMillisecond);

}  // namespace
