// tallyup on two contests side by side, "small" (16 logs of 100 contacts) and "large" (one log
// of 100 000 and fifteen of 10 000): menu item 3's four mail-in files from one reading of every
// contact file and side file, their texts alone, and the score calculation.
#include <benchmark/benchmark.h>

#include "bench/stats.h"

#include <string>

#include "bench/logset.h"
#include "prep/mailin.h"
#include "prep/score.h"

namespace {

enum class Size { small, large };

benchset::SetShape shapeOf(Size size) {
    benchset::SetShape shape;
    shape.contactsPerLog = size == Size::small ? 100 : 10000;
    shape.currentLogContacts = size == Size::small ? 100 : 100000;
    return shape;
}

int totalOf(const benchset::SetShape& s) { return 15 * s.contactsPerLog + s.currentLogContacts; }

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

// One run of menu item 3's writing: BandList and the sixteen contact files read once, then the
// summary, Cabrillo 2.0, Cabrillo 3.0 and ADIF files, each replaced and synced.
void BM_WriteMailInFiles(benchmark::State& state, Size size) {
    benchset::ScratchDir dir;
    const benchset::SetShape shape = shapeOf(size);
    if (!benchset::writeContestSet(dir.path(), shape)) {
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
        prep::ContactListReading list = prep::readLoggedContacts(dir.path());
        const prep::MailIn m{e, score.value.figures, list.contacts, "07-02-2026", "20260702 093000"};
        if (list.error != FileError::none || prep::writeMailInFiles(dir.path(), "VE3OP", m).error != FileError::none) {
            state.SkipWithError("reading or writing failed");
            break;
        }
    }
    // Each of the three logs holds every contact, one line or record apiece.
    for (std::string_view ext : {".cbr", ".log", ".adi"}) {
        auto written = logfiles::readFile(dir.path(), "VE3OP" + std::string(ext), size_t(512) << 20);
        size_t lines = 0;
        for (size_t p = written.value.find("\r\n"); p != std::string::npos; p = written.value.find("\r\n", p + 2)) ++lines;
        if (!written.ok() || lines < static_cast<size_t>(totalOf(shape)))
            state.SkipWithError(("VE3OP" + std::string(ext) + " lacks contacts").c_str());
        state.counters[std::string(ext.substr(1)) + "_bytes"] = static_cast<double>(written.value.size());
    }
}
BENCHMARK_CAPTURE(BM_WriteMailInFiles, small, Size::small)->Apply(benchstats::spread)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WriteMailInFiles, large, Size::large)->Apply(benchstats::spread)->UseRealTime()->Unit(benchmark::kMillisecond);

// The four texts alone, from contacts already in memory.
void BM_MailInTexts(benchmark::State& state, Size size) {
    benchset::ScratchDir dir;
    if (!benchset::writeContestSet(dir.path(), shapeOf(size))) {
        state.SkipWithError("the contest set could not be written");
        return;
    }
    prep::EntryInfo e = entry();
    prep::ScoreFigures score;
    prep::ContactListReading list = prep::readLoggedContacts(dir.path());
    const prep::MailIn m{e, score, list.contacts, "07-02-2026", "20260702 093000"};
    for (auto _ : state) {
        for (const prep::MailInFormat& f : prep::mailInFormats) {
            std::string text = f.text(m);
            benchmark::DoNotOptimize(text.data());
        }
    }
}
BENCHMARK_CAPTURE(BM_MailInTexts, small, Size::small)->Apply(benchstats::spread)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MailInTexts, large, Size::large)->Apply(benchstats::spread)->Unit(benchmark::kMillisecond);

// Menu item 2's reading: BandList and the sixteen point files.
void BM_ReadScoreFigures(benchmark::State& state, Size size) {
    benchset::ScratchDir dir;
    const benchset::SetShape shape = shapeOf(size);
    if (!benchset::writeContestSet(dir.path(), shape)) {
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
    if (contacts != totalOf(shape))
        state.SkipWithError(("error " + std::to_string(error) + ", " + std::to_string(contacts) + " contacts").c_str());
}
BENCHMARK_CAPTURE(BM_ReadScoreFigures, small, Size::small)->Apply(benchstats::spread);
BENCHMARK_CAPTURE(BM_ReadScoreFigures, large, Size::large)->Apply(benchstats::spread);

}  // namespace
