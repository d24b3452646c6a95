// The logger's hot paths, each on two contests side by side: "small", 16 logs of 100 contacts,
// and "large", one log of 100 000 (the current one, 40CW) and fifteen of 10 000. The keystroke,
// the save and the pass after it should cost the same on both; a band change to the large log
// reads its 4 MB once; start-up and its recount read every log once. All against real files in
// a temporary directory.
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
#include "common/callfiles.h"
#include "logger/bandmode.h"
#include "logger/callhelp.h"
#include "logger/displays.h"
#include "logger/repair.h"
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

enum class Size { small, large };

// The contest of a size; room: contacts the current log is kept short of its size, so that
// contacts can be saved to it.
benchset::SetShape shapeOf(Size size, int room = 0) {
    benchset::SetShape shape;
    shape.contactsPerLog = size == Size::small ? 100 : 10000;
    shape.currentLogContacts = (size == Size::small ? 100 : 100000) - room;
    return shape;
}

int totalOf(const benchset::SetShape& s) { return 15 * s.contactsPerLog + s.currentLogContacts; }

// The set loaded; a benchmark without it reports an error instead of a figure.
struct LoadedSet : benchset::LoadedSet {
    using benchset::LoadedSet::LoadedSet;
    bool ok(benchmark::State& state) {
        if (!st) state.SkipWithError("the contest set could not be written or loaded");
        return st != nullptr;
    }
};

// The drawing after a save: the main screen with every point file read again.
void BM_MainScreenPass(benchmark::State& state, Size size) {
    const benchset::SetShape shape = shapeOf(size);
    LoadedSet set(shape);
    if (!set.ok(state)) return;
    for (auto _ : state) {
        benchset::mainScreenPass(*set.st);
        benchmark::DoNotOptimize(set.io.screen.cells.data());
    }
    if (!set.st->notice.text.empty()) state.SkipWithError(set.st->notice.text.c_str());
    if (set.st->totals.totalContacts != totalOf(shape)) state.SkipWithError("the score box counts the wrong total");
}
BENCHMARK_CAPTURE(BM_MainScreenPass, small, Size::small)->Apply(benchstats::spread);
BENCHMARK_CAPTURE(BM_MainScreenPass, large, Size::large)->Apply(benchstats::spread);

// The thread CPU time of each step of the whole program on the scripted platform, from the
// poll before a key to the poll after it. keys: what one step types.
std::vector<double> programSteps(const std::string& dir, int steps, const std::function<void(plat::ScriptedPlatform&, int)>& keys) {
    plat::ScriptedPlatform io(dir);
    std::vector<double> samples;
    double last = 0;
    io.check([&](plat::ScriptedPlatform&) { last = threadCpuSeconds(); });
    for (int i = 0; i < steps; ++i) {
        keys(io, i);
        io.check([&](plat::ScriptedPlatform&) {
            samples.push_back(threadCpuSeconds() - last);
            last = threadCpuSeconds();
        });
    }
    io.press(kb::altQ);
    io.type("Y");
    logger::startLogger(io);
    return samples;
}

void reportSamples(benchmark::State& state, const std::vector<double>& samples, size_t wanted) {
    if (samples.size() != wanted) {
        state.SkipWithError("the logger did not take every key");
        return;
    }
    size_t k = 0;
    for (auto _ : state) state.SetIterationTime(samples[k++ % samples.size()]);
}

// Each ALT W abandons the (empty) contact and the entry loop starts again with a full redraw.
void BM_EntryLoopRestart(benchmark::State& state, Size size) {
    benchset::ScratchDir dir;
    if (!benchset::writeContestSet(dir.path(), shapeOf(size))) return state.SkipWithError("no contest set");
    const int steps = 200;
    reportSamples(state, programSteps(dir.path(), steps, [](plat::ScriptedPlatform& io, int) { io.press(kb::altW); }), steps);
}
BENCHMARK_CAPTURE(BM_EntryLoopRestart, small, Size::small)->Apply(benchstats::spread)->UseManualTime()->Iterations(200);
BENCHMARK_CAPTURE(BM_EntryLoopRestart, large, Size::large)->Apply(benchstats::spread)->UseManualTime()->Iterations(200);

// A letter typed into the call field, then taken back: the field's pass, the cross-mode and
// the devices' checks, the entry line's clock; CPU time per keystroke.
void BM_CallFieldKeystroke(benchmark::State& state, Size size) {
    benchset::ScratchDir dir;
    if (!benchset::writeContestSet(dir.path(), shapeOf(size))) return state.SkipWithError("no contest set");
    const std::string call = "VE3ABC";
    const int steps = 600;
    reportSamples(state, programSteps(dir.path(), steps, [&](plat::ScriptedPlatform& io, int i) {
                      const int k = i % 12;
                      if (k < 6) io.type(call.substr(static_cast<size_t>(k), 1));
                      else io.press(kb::backspace);
                  }),
                  steps);
}
BENCHMARK_CAPTURE(BM_CallFieldKeystroke, small, Size::small)->Apply(benchstats::spread)->UseManualTime()->Iterations(600);
BENCHMARK_CAPTURE(BM_CallFieldKeystroke, large, Size::large)->Apply(benchstats::spread)->UseManualTime()->Iterations(600);

// The dupe check: a call that is not in the log, and the log's last call.
void BM_FindDupeAbsent(benchmark::State& state, Size size) {
    LoadedSet set(shapeOf(size));
    if (!set.ok(state)) return;
    const logger::LoggerState& st = *set.st;
    for (auto _ : state) benchmark::DoNotOptimize(logger::findDupe(st.calls, st.nextContact - 1, "VE3ZZZ"));
}
BENCHMARK_CAPTURE(BM_FindDupeAbsent, small, Size::small)->Apply(benchstats::spread);
BENCHMARK_CAPTURE(BM_FindDupeAbsent, large, Size::large)->Apply(benchstats::spread);

void BM_FindDupeLast(benchmark::State& state, Size size) {
    const benchset::SetShape shape = shapeOf(size);
    LoadedSet set(shape);
    if (!set.ok(state)) return;
    const logger::LoggerState& st = *set.st;
    std::string call(st.calls.at(st.nextContact - 1));
    int found = 0;
    for (auto _ : state) benchmark::DoNotOptimize(found = logger::findDupe(st.calls, st.nextContact - 1, call));
    if (found != shape.currentLogContacts) state.SkipWithError("the last call was not found in its place");
}
BENCHMARK_CAPTURE(BM_FindDupeLast, small, Size::small)->Apply(benchstats::spread);
BENCHMARK_CAPTURE(BM_FindDupeLast, large, Size::large)->Apply(benchstats::spread);

// PgDn from 20PH to 40CW, the current log: the point file of the log left, Presband.dat, then
// the loading (sign-in, BandList, every point file, the contact file and the side file of the
// log) and the screen drawn. Back to 20PH between samples.
void BM_BandChangeToCurrentLog(benchmark::State& state, Size size) {
    const benchset::SetShape shape = shapeOf(size);
    LoadedSet set(shape);
    if (!set.ok(state)) return;
    logger::LoggerState& st = *set.st;
    for (auto _ : state) {
        state.PauseTiming();
        logger::stepToLog(st, "20PH.BND");
        logger::loadBandMode(st);
        state.ResumeTiming();
        logger::stepToLog(st, shape.currentFile);
        if (logger::loadBandMode(st) != FileError::none) return state.SkipWithError("loading failed");
        benchset::mainScreenPass(st);
    }
    if (st.nextContact - 1 != shape.currentLogContacts) state.SkipWithError("the log did not load whole");
}
BENCHMARK_CAPTURE(BM_BandChangeToCurrentLog, small, Size::small)->Apply(benchstats::spread)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BandChangeToCurrentLog, large, Size::large)->Apply(benchstats::spread)->Unit(benchmark::kMillisecond);

// Start-up on the scripted platform up to the first key of the call field: the recount of
// unreadable point files, the loading, the repair's pass over every log and side file, the
// serial counter, the first screen.
void startUp(benchmark::State& state, const std::string& dir, const std::function<void()>& damage) {
    for (auto _ : state) {
        state.PauseTiming();
        damage();
        plat::ScriptedPlatform io(dir);
        double started = 0, ready = 0;
        io.check([&](plat::ScriptedPlatform&) { ready = wallSeconds(); });
        io.press(kb::altQ);
        io.type("Y");
        state.ResumeTiming();
        started = wallSeconds();
        logger::startLogger(io);
        state.SetIterationTime(ready - started);
    }
}

void BM_StartUp(benchmark::State& state, Size size) {
    benchset::ScratchDir dir;
    if (!benchset::writeContestSet(dir.path(), shapeOf(size))) return state.SkipWithError("no contest set");
    startUp(state, dir.path(), [] {});
}
BENCHMARK_CAPTURE(BM_StartUp, small, Size::small)->Apply(benchstats::spread)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StartUp, large, Size::large)->Apply(benchstats::spread)->UseManualTime()->Unit(benchmark::kMillisecond);

// Start-up after a crash: every point file cut short and the current log's side file without
// its last thousand lines, so that each log is recounted and its side lines made again.
void BM_StartUpRecount(benchmark::State& state, Size size) {
    benchset::ScratchDir dir;
    const benchset::SetShape shape = shapeOf(size);
    if (!benchset::writeContestSet(dir.path(), shape)) return state.SkipWithError("no contest set");
    const std::string side = logfiles::readFile(dir.path(), "40CW.QSD", size_t(128) << 20).value;
    size_t cut = side.size();
    for (int k = 0; k < 1000 && cut > 0; ++k) cut = side.rfind('\n', cut - 2) + 1;
    startUp(state, dir.path(), [&] {
        for (std::string_view b : logfiles::standardBases)
            logfiles::replaceFile(dir.path(), std::string(b) + ".PNT", "1,2,3");
        logfiles::replaceFile(dir.path(), "40CW.QSD", side.substr(0, cut));
    });
    if (!logfiles::readPointTally(dir.path(), "40CW.PNT").ok()) state.SkipWithError("the point file was not recounted");
}
BENCHMARK_CAPTURE(BM_StartUpRecount, small, Size::small)->Apply(benchstats::spread)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StartUpRecount, large, Size::large)->Apply(benchstats::spread)->UseManualTime()->Unit(benchmark::kMillisecond);

// Contacts typed into the whole program, each its own call on the current log: a sample is the
// wall time from the last Enter of the contact (the save with its record, side line, point file
// and fsyncs, then the next pass's full redraw) to the next poll.
void BM_TypedContactSaved(benchmark::State& state, Size size) {
    constexpr int room = 100;
    benchset::ScratchDir dir;
    const benchset::SetShape shape = shapeOf(size, room);
    if (!benchset::writeContestSet(dir.path(), shape)) return state.SkipWithError("no contest set");
    plat::ScriptedPlatform io(dir.path());
    std::vector<double> samples;
    double last = 0;
    // The quick flow: the call, Enter (the reports as offered), Enter (the save).
    for (int i = 0; i < room; ++i) {
        io.type("VE3Z" + benchset::suffix(i) + "\r");
        io.check([&](plat::ScriptedPlatform&) { last = wallSeconds(); });
        io.type("\r");
        io.check([&](plat::ScriptedPlatform&) { samples.push_back(wallSeconds() - last); });
    }
    io.press(kb::altQ);
    io.type("Y");
    logger::startLogger(io);
    auto saved = logfiles::loadCallList(dir.path(), shape.currentFile);
    if (saved.value.count != shape.currentLogContacts + room) return state.SkipWithError("the contacts were not all saved");
    reportSamples(state, samples, room);
}
BENCHMARK_CAPTURE(BM_TypedContactSaved, small, Size::small)->Apply(benchstats::spread)->UseManualTime()->Iterations(100)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TypedContactSaved, large, Size::large)->Apply(benchstats::spread)->UseManualTime()->Iterations(100)->Unit(benchmark::kMillisecond);

// ---- The call-sign help ----------------------------------------------------------------------------

constexpr int commonDatabaseCalls = 50000;

// The call database of the common size read and indexed as the logger does it, on the thread
// aside from the key loop: the file read, its lines checked, the index built.
void BM_LoadCallDatabase(benchmark::State& state) {
    benchset::ScratchDir dir;
    if (logfiles::replaceFile(dir.path(), "MASTER.SCP", benchset::madeUpDatabase(commonDatabaseCalls)) != FileError::none) {
        state.SkipWithError("MASTER.SCP could not be written");
        return;
    }
    int calls = 0;
    for (auto _ : state) {
        callfiles::FileRead r = callfiles::readFile(dir.path(), callfiles::databaseFileName);
        logger::DatabaseIndex d = logger::indexDatabase(r.text);
        calls = d.index.size();
        benchmark::DoNotOptimize(d.index.find("VE3ABC"));
    }
    if (calls != commonDatabaseCalls) state.SkipWithError("the database did not hold 50000 calls");
}
BENCHMARK(BM_LoadCallDatabase)->Apply(benchstats::spread)->UseRealTime()->Unit(benchmark::kMillisecond);

// The help's part of a keystroke in the call field, with 16 logs of 1000 contacts and a database
// of 50 000 calls: the lookups for the text as typed ("VE3ABC" typed and taken back, one
// character a key) and the box drawn into the screen model.
void BM_CallHelpKeystroke(benchmark::State& state) {
    benchset::SetShape shape;
    shape.databaseCalls = commonDatabaseCalls;
    LoadedSet set(shape);
    if (!set.ok(state)) return;
    logger::setUpCallHelp(*set.st);
    static constexpr std::string_view typed[] = {"V", "VE", "VE3", "VE3A", "VE3AB", "VE3ABC",
                                                 "VE3AB", "VE3A", "VE3", "VE", "V", ""};
    size_t k = 0;
    for (auto _ : state) {
        logger::followCallField(*set.st, typed[k++ % std::size(typed)]);
        logger::drawCallHelp(*set.st);
        benchmark::DoNotOptimize(set.io.screen.cells.data());
    }
    if (logger::callHelpFileLines(*set.st).front().find("50000 calls") == std::string::npos)
        state.SkipWithError("the database was not taken up");
}
BENCHMARK(BM_CallHelpKeystroke)->Apply(benchstats::spread);

// The logs' side of the lookups alone, with as many calls in the logs as the argument: it does
// not grow with the log, since no record is read or scanned per keystroke.
void BM_CallHelpLogLookUp(benchmark::State& state) {
    logger::WorkedCalls worked;
    const int calls = static_cast<int>(state.range(0));
    int dx = 1;
    for (int i = 0; i < calls; ++i) {
        logfiles::ContactRecord r = benchset::contact(i % 1000, false, dx);
        worked.add(r.call.substr(0, 3) + benchset::suffix(i % 17576) + std::to_string(i / 17576), i % 16, -1);
    }
    worked.freeze();
    logfiles::PointTally tally;
    static constexpr std::string_view typed[] = {"VE3", "VE3A", "VE3AB", "VE3ABC", "VE3AB", "VE3A"};
    size_t k = 0;
    for (auto _ : state) {
        logger::CallFacts f = logger::lookUp({nullptr, nullptr, &worked, 5, &tally}, typed[k++ % std::size(typed)], 24);
        benchmark::DoNotOptimize(f.partial.data());
    }
}
BENCHMARK(BM_CallHelpLogLookUp)->Apply(benchstats::spread)->Arg(16000)->Arg(100000);

// The work handed aside at start-up: the sixteen logs of 1000 contacts read into the help's
// index and the rate (the scripted platform runs it at once; no call files here).
void BM_CallHelpIndexLogs(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto set = std::make_unique<LoadedSet>();
        state.ResumeTiming();
        if (!set->ok(state)) return;
        logger::setUpCallHelp(*set->st);
        state.PauseTiming();
        set.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CallHelpIndexLogs)->Apply(benchstats::spread)->Unit(benchmark::kMillisecond);

}  // namespace
