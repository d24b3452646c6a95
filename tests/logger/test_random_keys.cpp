// Random keys over every field and hot key: the logger never crashes, its memory stays flat,
// and at every check the point files agree with the contact files they count, and every
// record has the side line in force that names it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>

#include "common/sidefile.h"
#include "logger/repair.h"
#include "logger/scoring.h"
#include "logger/startup.h"
#include "tests/logger/harness.h"

using namespace testing_support;

namespace {

long residentKiB() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * 4;
}

long keysFromEnvironment(long fallback) {
    const char* v = std::getenv("KESTREL_SOAK_KEYS");
    return v ? std::atol(v) : fallback;
}

// Every log's point file against a count of its records, its side lines against the records,
// and the DX counter.
void expectFilesAgree(const TempDir& dir) {
    auto bands = logfiles::readBandList(dir.path());
    ASSERT_TRUE(bands.ok());
    auto pb = logfiles::readPresentBand(dir.path());
    ASSERT_TRUE(pb.ok());
    double dx = 0;
    for (const std::string& name : bands.value) {
        if (!logfiles::exists(dir.path(), name)) continue;
        auto records = logfiles::readAllContacts(dir.path(), name).value;
        auto tally = logfiles::readPointTally(dir.path(), logfiles::pointFileName(name));
        ASSERT_TRUE(tally.ok()) << name;
        logfiles::PointTally expected = rules::recountTally(records, rules::pointValues(pb.value));
        const logfiles::PointTally& t = tally.value;
        EXPECT_EQ(t.points, expected.points) << name;
        EXPECT_EQ(t.contacts, expected.contacts) << name;
        EXPECT_EQ(t.racStations, expected.racStations) << name;
        EXPECT_EQ(t.canadianNoRac, expected.canadianNoRac) << name;
        EXPECT_EQ(t.multipliers, expected.multipliers) << name;
        EXPECT_EQ(t.province, expected.province) << name;
        if (t.province != expected.province)
            for (const auto& r : records) ADD_FAILURE() << "  " << r.call << "|" << r.report << "|" << r.points;
        dx += dxSerialOf(records) - 1;
        auto side = sidefile::read(dir.path(), name);
        ASSERT_TRUE(side.ok()) << side.problem;
        for (size_t i = 0; i < records.size(); ++i) {
            const std::optional<sidefile::Entry> e = side.value.log.at(static_cast<int>(i) + 1);
            if (logfiles::isErased(records[i])) {
                EXPECT_TRUE(!e || sidefile::describes(*e, records[i])) << name << " record " << i + 1;
            } else {
                EXPECT_TRUE(e && sidefile::describes(*e, records[i])) << name << " record " << i + 1 << " " << records[i].call;
            }
        }
    }
    EXPECT_EQ(pb.value.dxSerial, 1 + dx);
}

double number(std::string text) {
    std::string digits;
    for (char c : text)
        if ((c >= '0' && c <= '9') || c == '-') digits.push_back(c);
    return digits.empty() ? -1 : std::stod(digits);
}

// When the score box is in view, it shows what the files add up to.
int scoreChecks = 0;

void expectScoreBoxMatchesFiles(const plat::ScriptedPlatform& io, const TempDir& dir) {
    if (io.row(2, 7, 22) != "VE's (no RAC's)=" || io.row(8, 6, 19) != " TOTAL SCORE =") return;
    ++scoreChecks;
    auto bands = logfiles::readBandList(dir.path()).value;
    auto pb = logfiles::readPresentBand(dir.path()).value;
    logger::LogTotals t = logger::computeLogTotals(dir.path(), bands, pb.dxSerial).value;
    EXPECT_EQ(number(io.row(5, 23, 31)), t.totalContacts);
    EXPECT_EQ(number(io.row(6, 23, 31)), t.totalPoints);
    EXPECT_EQ(number(io.row(7, 23, 31)), t.totalMultipliers);
    EXPECT_EQ(number(io.row(8, 20, 30)), t.claimedScore);
}

// Keys with the weights of a busy operator: mostly call signs, reports and Enter.
kb::Key randomKey(std::mt19937& rng) {
    static const kb::Key hot[] = {kb::f1, kb::altH, kb::altC, kb::altM, kb::altO, kb::altP, kb::altS,
                                  kb::altT, kb::altK, kb::altL, kb::altW, kb::f8, kb::pgUp, kb::pgDn,
                                  kb::home, kb::end, kb::ctrlW, kb::ctrlX, kb::del, kb::esc,
                                  kb::backspace, kb::f5, kb::up, kb::Key{0, 0}, kb::tab, kb::altR};
    static const std::string calls = "VE3VE7VA2VO1VY2K1DL1ABCXYZ/0123456789?";
    int roll = static_cast<int>(rng() % 100);
    if (roll < 45) return kb::character(calls[rng() % calls.size()]);
    if (roll < 75) return kb::enter;
    if (roll < 80) return kb::character(static_cast<char>("YNyn-# "[rng() % 7]));
    if (roll < 85) return kb::character(static_cast<char>(32 + rng() % 95));
    return hot[rng() % (sizeof hot / sizeof hot[0])];
}

}  // namespace

// Half the keys in each flow, with the call-sign help's files in the directory.
class RandomKeys : public ::testing::TestWithParam<const char*> {};
INSTANTIATE_TEST_SUITE_P(Flows, RandomKeys, ::testing::Values("quick", "classic"));

TEST_P(RandomKeys, FilesStayInStepAndMemoryStaysFlat) {
    const long keys = keysFromEnvironment(20000) / 2;
    scoreChecks = 0;
    const long checkEvery = std::max(500L, keys / 40);
    LoggerRig rig;
    writeFreshFileSet(rig.dir, "40CW.BND");
    for (const char* name : {"MASTER.SCP", "history.csv"}) {
        std::ifstream in(std::string(KESTREL_SOURCE_DIR) + "/tests/logger/fixtures/" + name, std::ios::binary);
        rig.dir.write(name, std::string(std::istreambuf_iterator<char>(in), {}));
    }
    plat::ScriptedPlatform& io = rig.io;
    io.settings.set("entry.flow", GetParam());
    io.setClock(2026, 7, 1, 18, 12, 0);
    io.millisPerPoll = 37;  // the clock moves, so carries expire and the reminder comes and goes
    const char* seed = std::getenv("KESTREL_SOAK_SEED");
    std::mt19937 rng(seed ? static_cast<unsigned>(std::atol(seed)) : 20261220u);
    long baseline = 0, peak = 0;
    for (long i = 1; i <= keys; ++i) {
        if (rng() % 200 == 0)
            io.type("DELETE");  // erases a contact when it lands in the edit's call field
        else
            io.press(randomKey(rng));
        if (i % checkEvery == 0)
            io.check([&, i](plat::ScriptedPlatform& p) {
                expectFilesAgree(rig.dir);
                expectScoreBoxMatchesFiles(p, rig.dir);
                p.tones.clear();  // what the test platform records is not the logger's memory
                p.tones.shrink_to_fit();
                p.printed.clear();
                p.printed.shrink_to_fit();
                long rss = residentKiB();
                if (i == checkEvery * 2) baseline = rss;
                peak = std::max(peak, rss);
            });
    }
    logger::ExitStatus status = logger::startLogger(io);
    EXPECT_EQ(status.code, 0) << status.message;
    expectFilesAgree(rig.dir);
    ASSERT_GT(baseline, 0);
#ifndef __SANITIZE_ADDRESS__  // the sanitizer's quarantine holds freed memory on purpose
    EXPECT_LT(peak - baseline, 4096) << "resident memory grew from " << baseline << " KiB";
#endif
    EXPECT_GT(scoreChecks, 0) << "the score box was never in view at a check";
    RecordProperty("keys", static_cast<int>(keys));
}
