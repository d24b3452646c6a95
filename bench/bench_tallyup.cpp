// tallyup on a full contest (16 logs of 1000 contacts): the Cabrillo file written from every
// contact file, and the score calculation from the point files.
#include <benchmark/benchmark.h>

#include "bench/stats.h"

#include <string>

#include "bench/logset.h"
#include "prep/cabrillo.h"
#include "prep/score.h"

namespace {

prep::EntryInfo entry() {
    prep::EntryInfo e;
    e.contest = "C";
    e.year = "2026";
    e.month = "07";
    e.day = "01";
    e.contestDate = "2026-07-01";
    e.clubName = "Bench Radio Club";
    e.operatorClass = "S";
    e.bandClass = "A";
    e.powerAnswer = "H";
    e.powerWord = "HIGH";
    e.categoryCode = prep::singleAllHigh;
    e.chiefCall = "VE3OP";
    e.chiefName = "A Bench";
    e.street = "1 Main Street";
    e.city = "Ottawa";
    e.province = "ON";
    e.postalCode = "K1A 0A1";
    return e;
}

// One run of the writer: BandList, the sixteen contact files, 16 000 lines, the file
// replaced and synced.
void BM_WriteCabrilloFile(benchmark::State& state) {
    benchset::ScratchDir dir;
    if (!benchset::writeContestSet(dir.path())) {
        state.SkipWithError("the contest set could not be written");
        return;
    }
    prep::EntryInfo e = entry();
    auto score = prep::readScoreFigures(dir.path());
    if (!score.ok()) {
        state.SkipWithError("the score could not be read");
        return;
    }
    for (auto _ : state) {
        if (prep::WriteCabrilloFile(dir.path(), "VE3OP.cbr", e, score.value.figures) != FileError::none) {
            state.SkipWithError("writing failed");
            break;
        }
    }
    auto written = logfiles::readFile(dir.path(), "VE3OP.cbr", 4 << 20);
    // 13 header lines, 16 000 QSO lines of 80 characters and the closing line, all with CR LF.
    size_t qsoBytes = 16000 * 82;
    if (!written.ok() || written.value.size() < qsoBytes || written.value.find("END-OF-LOG:") == std::string::npos)
        state.SkipWithError("the file does not hold the 16000 QSO lines");
    state.counters["bytes"] = static_cast<double>(written.value.size());
}
BENCHMARK(BM_WriteCabrilloFile)->Apply(benchstats::spread)->UseRealTime()->Unit(benchmark::kMillisecond);

// The text alone, without the file write.
void BM_CabrilloText(benchmark::State& state) {
    benchset::ScratchDir dir;
    if (!benchset::writeContestSet(dir.path())) {
        state.SkipWithError("the contest set could not be written");
        return;
    }
    prep::EntryInfo e = entry();
    for (auto _ : state) {
        auto text = prep::cabrilloText(dir.path(), e, 1234);
        benchmark::DoNotOptimize(text.value.data());
    }
}
BENCHMARK(BM_CabrilloText)->Apply(benchstats::spread)->Unit(benchmark::kMillisecond);

// Menu item 2's reading: BandList and the sixteen point files.
void BM_ReadScoreFigures(benchmark::State& state) {
    benchset::ScratchDir dir;
    if (!benchset::writeContestSet(dir.path())) {
        state.SkipWithError("the contest set could not be written");
        return;
    }
    double contacts = 0;
    int error = 0;
    for (auto _ : state) {
        auto r = prep::readScoreFigures(dir.path());
        contacts = r.value.figures.contacts;
        error = errorCode(r.error);
    }
    if (contacts != 16000)
        state.SkipWithError(("error " + std::to_string(error) + ", " + std::to_string(contacts) + " contacts").c_str());
}
BENCHMARK(BM_ReadScoreFigures)->Apply(benchstats::spread);

}  // namespace
