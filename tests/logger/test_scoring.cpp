// Points, classes, provinces and multipliers on the tally in memory.
#include <gtest/gtest.h>

#include "logger/scoring.h"
#include "prep/cabrillo3.h"
#include "prep/exportdata.h"
#include "prep/score.h"
#include "tests/logger/harness.h"

using namespace logger;
using logfiles::PointTally;

namespace {

CallAnalysis analysed(const char* call, bool dx = false, const char* saved = "", const char* override = "") {
    CallAnalysis a;
    a.call = call;
    a.dx = dx;
    a.savedCall = saved;
    a.prefixOverride = override;
    return a;
}

}  // namespace

TEST(ScoreContact, ClassesPointsAndCounters) {
    struct Case {
        CallAnalysis a;
        const char* report;
        const char* bonus;
        int points;
        double rac;       // value 17
        double canadian;  // value 18
        int province;     // counted province or -1
    } cases[] = {
        {analysed("VE3ABC"), "599-ONT", "RAC", 10, 0, 1, logfiles::ON},
        {analysed("VE3RAC"), "599-ONT", "RAC", 20, 1, 0, logfiles::ON},
        {analysed("VE3RAC"), "599-ONT", "XRAC", 10, 0, 0, logfiles::ON},
        {analysed("VA3XRAC"), "599-ONT", "XRAC", 20, 1, 0, logfiles::ON},
        {analysed("VE0ABC/MM", true), "599-#4", "RAC", 10, 0, 1, -1},
        {analysed("W1AW", true), "599-#1", "RAC", 2, 0, 0, -1},
        {analysed("VE2ABC", false, "CK2ABC", "VE2"), "599-PQ", "RAC", 10, 0, 1, logfiles::QU},
        {analysed("VE1XYZ", false, "VA1XYZ", "VE1"), "599-NS", "RAC", 10, 0, 1, logfiles::NS},
        {analysed("VE1ABC"), "599-NF2", "RAC", 10, 0, 1, logfiles::NF},  // the province it begins with
        {analysed("VE1ABC"), "599-XF1", "RAC", 10, 0, 1, -1},
        // The province the record shows, whatever the call area: typed over the inserted text,
        // in RAC's spelling of today, for a special prefix too.
        {analysed("VE1ABC"), "599-NFLD", "RAC", 10, 0, 1, logfiles::NF},
        {analysed("VE3ZZ"), "599-QC", "RAC", 10, 0, 1, logfiles::QU},
        {analysed("VE1BNL"), "599-NL", "RAC", 10, 0, 1, logfiles::NF},
        {analysed("VE2ABC", false, "CK2ABC", "VE2"), "599-ON", "RAC", 10, 0, 1, logfiles::ON},
        {analysed("VE2ABC", false, "CK2ABC", "VE2"), "599-BC", "RAC", 10, 0, 1, logfiles::BC},
        // A typo names no province: the call area counts.
        {analysed("VE3ZZ"), "599-OTN", "RAC", 10, 0, 1, logfiles::ON},
        {analysed("K1ABC"), "599", "RAC", 2, 0, 0, -1},  // not DX, yet no Canadian prefix
    };
    for (const Case& c : cases) {
        PointTally t;
        bool newMult = false;
        ScoreOutcome out = scoreContact(t, c.a, c.report, rules::PointValues{}, c.bonus, newMult);
        SCOPED_TRACE(c.a.call + " " + c.report);
        EXPECT_EQ(out.points, c.points);
        EXPECT_EQ(t.points, c.points);
        EXPECT_EQ(t.racStations, c.rac);
        EXPECT_EQ(out.racStation, c.rac == 1);
        EXPECT_EQ(t.canadianNoRac, c.canadian);
        for (int p = 0; p < logfiles::provinceCount; ++p) EXPECT_EQ(t.province[p], p == c.province ? 1 : 0);
        EXPECT_EQ(t.multipliers, c.province >= 0 ? 1 : 0);
        EXPECT_EQ(newMult, c.province >= 0);
    }
}

TEST(ScoreContact, StoredPointsFollowThePointValuesInForce) {
    PointTally t;
    bool newMult = false;
    rules::PointValues v{3, 12, 8};
    EXPECT_EQ(scoreContact(t, analysed("VE7RAC"), "599-BC", v, "RAC", newMult).points, 20);
    EXPECT_EQ(scoreContact(t, analysed("JA1AB", true), "599-#2", v, "RAC", newMult).points, 3);
    EXPECT_EQ(t.points, 23);
}

TEST(ScoreContact, MultipliersCountOncePerProvinceAndTheFlagFollows) {
    PointTally t;
    bool newMult = false;
    scoreContact(t, analysed("VE3AAA"), "599-ONT", rules::PointValues{}, "RAC", newMult);
    EXPECT_TRUE(newMult);
    scoreContact(t, analysed("VE3BBB"), "599-ONT", rules::PointValues{}, "RAC", newMult);
    EXPECT_FALSE(newMult);
    EXPECT_EQ(t.multipliers, 1);
    EXPECT_EQ(t.province[logfiles::ON], 2);
    // A DX contact raises no multiplier: the flag of the contact before it goes.
    newMult = true;
    scoreContact(t, analysed("DL1AB", true), "599-#1", rules::PointValues{}, "RAC", newMult);
    EXPECT_FALSE(newMult);
}

TEST(FindDupe, SearchesOnlyTheCountedCalls) {
    CallIndex calls;
    calls.assign({"", "VE3AAA", "W1AW", "", "VE7XYZ", "K2LOST"});
    EXPECT_EQ(findDupe(calls, 5, "W1AW"), 2);
    EXPECT_EQ(findDupe(calls, 5, "W1AW   "), 2);
    EXPECT_EQ(findDupe(calls, 5, "VE7XYZ"), 4);
    EXPECT_EQ(findDupe(calls, 3, "VE7XYZ"), 0);   // beyond the count
    EXPECT_EQ(findDupe(calls, 5, "W1A"), 0);      // exact, not a prefix
    EXPECT_EQ(findDupe(calls, 5, ""), 0);         // an erased entry is never a dupe
    EXPECT_EQ(findDupe(calls, 99, "K2LOST"), 5);  // a count past the list is safe
}


// One claimed score for the same logs in both programs: the logger's TOTAL SCORE, tallyup's
// score and CLAIMED-SCORE. DX contacts alone (240 in the logger, 0 in tallyup before), and a
// log worked on two modes.
TEST(ClaimedScore, TheLoggerAndTallyupClaimTheSame) {
    struct Case {
        const char* what;
        std::vector<logfiles::ContactRecord> log40ph, log40cw;
        double claimed;
    } cases[] = {
        {"DX contacts only", {}, {}, 240},
        {"Canadians on two modes",
         {testing_support::record("VE3AAA", "59-ONT", "59", "18:00", 10), testing_support::record("VE7RAC", "59-BC", "59", "18:01", 20)},
         {testing_support::record("VE3AAA", "599-ONT", "599", "18:02", 10), testing_support::record("W1AW", "599-#1", "599", "18:03", 2)},
         42 * 3},
    };
    for (int i = 0; i < 120; ++i)
        cases[0].log40cw.push_back(testing_support::record("DL1" + std::string{char('A' + i / 26), char('A' + i % 26)},
                                                           "599-#" + std::to_string(i + 1), "599", "18:00", 2));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing_support::TempDir d;
        testing_support::writeFreshFileSet(d, "40CW.BND");
        testing_support::writeLog(d, "40PH.BND", c.log40ph);
        testing_support::writeLog(d, "40CW.BND", c.log40cw);
        const auto list = logfiles::readBandList(d.path()).value;
        const logger::LogTotals logger = logger::computeLogTotals(d.path(), list, 1).value;
        const Result<prep::ScoreReading> tallyup = prep::readScoreFigures(d.path());
        ASSERT_TRUE(tallyup.ok());
        EXPECT_TRUE(tallyup.value.report.empty()) << tallyup.value.report.front();
        EXPECT_EQ(logger.claimedScore, c.claimed);
        EXPECT_EQ(tallyup.value.figures.claimed(), c.claimed);
        const std::vector<prep::LoggedContact> contacts = prep::readLoggedContacts(d.path()).contacts;
        EXPECT_NE(prep::cabrillo3Text(prep::EntryInfo{}, tallyup.value.figures.claimed(), contacts)
                      .find("\r\nCLAIMED-SCORE: " + std::to_string(static_cast<int>(c.claimed)) + "\r\n"),
                  std::string::npos);
    }
}
