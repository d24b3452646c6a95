// Points, classes, provinces and multipliers on the tally in memory.
#include <gtest/gtest.h>

#include "logger/scoring.h"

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
        {analysed("VE1ABC"), "599-NF1", "RAC", 10, 0, 1, -1},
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

