/*
 * Prepares the data directory a logger test runs on, loads a state over it without the entry loop,
 * and reads colours and text back from the scripted screen. The fresh file set goes first: written
 * after writeLog, it would put that log's point tally back to a new one.
 */
#include "tests/logger/harness.h"

#include <gtest/gtest.h>

#include "common/rules.h"
#include "common/sidefile.h"
#include "logger/bandmode.h"
#include "logger/screen.h"

namespace testing_support {

// A failed ASSERT_EQ leaves only this function, so the calling test carries on with a partial file
// set.
void writeFreshFileSet(const TempDir& dir, const std::string& current, const std::string& operatorCall) {
    std::vector<std::string> names;
    // The order here becomes the order of the band list, and with it the band positions.
    for (std::string_view b : logfiles::standardBases) names.push_back(std::string(b) + ".BND");
    ASSERT_EQ(logfiles::writeBandList(dir.path(), names), FileError::none);
    for (const auto& n : names)
        ASSERT_EQ(logfiles::writePointTally(dir.path(), logfiles::pointFileName(n), logfiles::newPointTally()),
                  FileError::none);
    logfiles::PresentBandState pb;
    pb.currentFile = current;
    pb.operatorCall = operatorCall;
    ASSERT_EQ(logfiles::writePresentBand(dir.path(), pb), FileError::none);
    ASSERT_EQ(logfiles::writeFirstSignIn(dir.path(), "17:00:00"), FileError::none);
    ASSERT_EQ(logfiles::ensureBonusFile(dir.path()), FileError::none);
}

logfiles::ContactRecord record(const std::string& call, const std::string& report, const std::string& sent,
                               const std::string& time, int points) {
    // The cast is required, as braces refuse to narrow an int.
    return logfiles::ContactRecord{call, report, sent, time, "", static_cast<int16_t>(points)};
}

void writeLog(const TempDir& dir, const std::string& contactFile,
              const std::vector<logfiles::ContactRecord>& records) {
    int n = 0;
    // Contact numbers start at 1, hence the increment before use.
    for (const auto& r : records) ASSERT_EQ(logfiles::writeContact(dir.path(), contactFile, ++n, r), FileError::none);
    const logfiles::PointTally t = rules::recountTally(records, rules::PointValues{});
    ASSERT_EQ(logfiles::writePointTally(dir.path(), logfiles::pointFileName(contactFile), t), FileError::none);
}

void writeSideFile(const TempDir& dir, const std::string& contactFile) {
    sidefile::SideLog log;
    sidefile::repair(log, logfiles::readAllContacts(dir.path(), contactFile).value, 1);
    ASSERT_EQ(sidefile::rewrite(dir.path(), contactFile, log), FileError::none);
}

double dxSerialOf(const std::vector<logfiles::ContactRecord>& records) {
    // A log without DX contacts gives 1.
    return 1 + rules::recount(records, rules::PointValues{}).dxContacts;
}

std::unique_ptr<logger::LoggerState> loadState(plat::ScriptedPlatform& io) {
    auto st = std::make_unique<logger::LoggerState>(io);
    st->bonusText = logfiles::readBonusText(st->dir);
    logger::applyColourPalette(st->palette);
    // EXPECT_EQ, since ASSERT_EQ does not compile in a function returning a value.
    EXPECT_EQ(logger::loadBandMode(*st), FileError::none);
    return st;
}

std::vector<std::pair<int, int>> coloursOf(const plat::ScriptedPlatform& io, int row, int from, int to) {
    std::vector<std::pair<int, int>> out;
    // Both ends count: columns 30 to 36 give seven pairs.
    for (int c = from; c <= to; ++c) out.emplace_back(io.cell(row, c).fg, io.cell(row, c).bg);
    return out;
}

std::vector<std::pair<int, int>> sameColours(int n, int fg, int bg) { return std::vector<std::pair<int, int>>(n, {fg, bg}); }

std::string screenRow(const plat::ScriptedPlatform& io, int row, int from, int to) {
    std::string s = io.row(row, from, to);
    // Where char is signed, character 255 reads as -1 and would not match without the cast.
    for (char& c : s)
        if (c == '\0' || static_cast<unsigned char>(c) == 255) c = ' ';
    return s;
}

}  // namespace testing_support
