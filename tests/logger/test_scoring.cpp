// Points, classes, provinces and multipliers on the tally in memory.
#include <gtest/gtest.h>

#include "logger/scoring.h"

using namespace logger;
using logfiles::PointTally;

TEST(ProvinceOf, EveryRuleWithAndWithoutTheReport) {
    struct Case {
        const char* call;
        const char* report;
        int province;
    } cases[] = {
        {"VO1AA", "599-NFLD", logfiles::NF}, {"VO2AA", "59", logfiles::NF},
        {"VY2AA", "599-PEI", logfiles::PE},  {"VY2AA", "599", logfiles::PE},
        {"VE1AA", "599-NS", logfiles::NS},   {"CY9AA", "599-NS", logfiles::NS},
        {"CY0AA", "599-NS", logfiles::NS},   {"CY9AA", "599", -1},
        {"CY0AA", "599-NB", -1},             {"VE1AA", "599-NB", logfiles::NB},
        {"VE9AA", "599-NB", logfiles::NB},   {"VA9AA", "599-NB", logfiles::NB},
        {"VE9AA", "599", -1},                {"VE1AA", "599-PEI", logfiles::PE},
        {"VE1AA", "599-NFLD", -1},           {"VE1AA", "599-", -1},
        {"VE2AA", "", logfiles::QU},         {"VA2AA", "", logfiles::QU},
        {"VE3AA", "", logfiles::ON},         {"VA3AA", "", logfiles::ON},
        {"VE4AA", "", logfiles::MB},         {"VA4AA", "", logfiles::MB},
        {"VE5AA", "", logfiles::SK},         {"VA5AA", "", logfiles::SK},
        {"VE6AA", "", logfiles::AB},         {"VA6AA", "", logfiles::AB},
        {"VE7AA", "", logfiles::BC},         {"VA7AA", "", logfiles::BC},
        {"VE8AA", "", logfiles::NT},         {"VA8AA", "", logfiles::NT},
        {"VY1AA", "", logfiles::YU},         {"VY0AA", "", logfiles::NU},
        {"VE0AA/MM", "599-#3", -1},          {"W1AW", "599-#1", -1},
        {"VA1AA", "599-NS", -1},
    };
    for (const Case& c : cases) EXPECT_EQ(provinceOf(c.call, "", c.report), c.province) << c.call << " " << c.report;
    // The chosen call area steers the count, not the call as typed.
    EXPECT_EQ(provinceOf("CK2ABC", "VE2", "599-PQ"), logfiles::QU);
    EXPECT_EQ(provinceOf("VA1XYZ", "VE1", "599-NS"), logfiles::NS);
}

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
        {analysed("VE1ABC"), "599-NFLD", "RAC", 10, 0, 1, -1},
        // A special prefix whose inserted province was typed over counts what its record shows.
        {analysed("VE2ABC", false, "CK2ABC", "VE2"), "599-ON", "RAC", 10, 0, 1, -1},
        {analysed("VE2ABC", false, "CK2ABC", "VE2"), "599-BC", "RAC", 10, 0, 1, logfiles::BC},
        {analysed("K1ABC"), "599", "RAC", 2, 0, 0, -1},  // not DX, yet no Canadian prefix
    };
    for (const Case& c : cases) {
        PointTally t;
        bool newMult = false;
        ScoreOutcome out = scoreContact(t, c.a, c.report, PointValues{}, c.bonus, newMult);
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
    PointValues v{3, 12, 8};
    EXPECT_EQ(scoreContact(t, analysed("VE7RAC"), "599-BC", v, "RAC", newMult).points, 20);
    EXPECT_EQ(scoreContact(t, analysed("JA1AB", true), "599-#2", v, "RAC", newMult).points, 3);
    EXPECT_EQ(t.points, 23);
}

TEST(ScoreContact, MultipliersCountOncePerProvinceAndTheFlagFollows) {
    PointTally t;
    bool newMult = false;
    scoreContact(t, analysed("VE3AAA"), "599-ONT", PointValues{}, "RAC", newMult);
    EXPECT_TRUE(newMult);
    scoreContact(t, analysed("VE3BBB"), "599-ONT", PointValues{}, "RAC", newMult);
    EXPECT_FALSE(newMult);
    EXPECT_EQ(t.multipliers, 1);
    EXPECT_EQ(t.province[logfiles::ON], 2);
    // A plain DX contact leaves the flag as it was.
    newMult = true;
    scoreContact(t, analysed("DL1AB", true), "599-#1", PointValues{}, "RAC", newMult);
    EXPECT_TRUE(newMult);
}

TEST(CountProvince, RemoveKeepsTheMultiplierUntilTheLastOneGoes) {
    PointTally t;
    countProvince(t, "VE3AAA", "", "599-ONT", true);
    countProvince(t, "VE3BBB", "", "599-ONT", true);
    countProvince(t, "VE3AAA", "", "599-ONT", false);
    EXPECT_EQ(t.multipliers, 1);
    countProvince(t, "VE3BBB", "", "599-ONT", false);
    EXPECT_EQ(t.multipliers, 0);
    EXPECT_EQ(t.province[logfiles::ON], 0);
    countProvince(t, "VE3BBB", "", "599-ONT", false);  // never below zero
    EXPECT_EQ(t.province[logfiles::ON], 0);
    EXPECT_EQ(t.multipliers, 0);
}

TEST(UnscoreClass, TakesBackByStoredPoints) {
    PointTally t;
    t.points = 32;
    t.canadianNoRac = 1;
    t.racStations = 1;
    EXPECT_EQ(unscoreClass(t, logfiles::ContactRecord{"DL1AB", "", "", "", "", 2}), -1);
    EXPECT_EQ(unscoreClass(t, logfiles::ContactRecord{"VE3AB", "", "", "", "", 10}), 0);
    EXPECT_EQ(t.canadianNoRac, 0);
    EXPECT_EQ(t.racStations, 1);
    EXPECT_EQ(unscoreClass(t, logfiles::ContactRecord{"VE3RAC", "", "", "", "", 20}), 0);
    EXPECT_EQ(t.racStations, 0);
    EXPECT_EQ(t.points, 0);
}

TEST(IsRacStation, SuffixAndBonusText) {
    EXPECT_TRUE(isRacStation("VE3RAC", "", "RAC"));
    EXPECT_TRUE(isRacStation("VE3RAC  ", "", "RAC"));
    EXPECT_FALSE(isRacStation("VE3RACX", "", "RAC"));
    EXPECT_FALSE(isRacStation("VE3RAC", "", "XRAC"));
    EXPECT_TRUE(isRacStation("VE3XRAC", "", "XRAC"));
    // The call as typed decides when a call-area prefix was substituted.
    EXPECT_TRUE(isRacStation("VE2ABC", "CK2RAC", "RAC"));
    EXPECT_FALSE(isRacStation("VE2RAC", "CK2ABC", "RAC"));
}

TEST(FindDupe, SearchesOnlyTheCountedCalls) {
    std::vector<std::string> calls = {"", "VE3AAA", "W1AW", "", "VE7XYZ", "K2LOST"};
    EXPECT_EQ(findDupe(calls, 5, "W1AW"), 2);
    EXPECT_EQ(findDupe(calls, 5, "W1AW   "), 2);
    EXPECT_EQ(findDupe(calls, 5, "VE7XYZ"), 4);
    EXPECT_EQ(findDupe(calls, 3, "VE7XYZ"), 0);   // beyond the count
    EXPECT_EQ(findDupe(calls, 5, "W1A"), 0);      // exact, not a prefix
    EXPECT_EQ(findDupe(calls, 5, ""), 0);         // an erased entry is never a dupe
    EXPECT_EQ(findDupe(calls, 99, "K2LOST"), 5);  // a count past the list is safe
}

TEST(StoredProvince, RecoversTheCallAreaFromTheRecord) {
    struct Case {
        const char* call;
        const char* report;
        int points;
        int province;
    } cases[] = {
        {"VE3AAA", "599-ONT    ", 10, logfiles::ON},
        {"VE3RAC", "599-ONT    ", 20, logfiles::ON},
        {"VE1ABC", "599-ONT/VE3", 10, logfiles::ON},   // portable in VE3
        {"W1AW", "599-ONT/VE3", 10, logfiles::ON},
        {"VE3XYZ", "599-#12/W4 ", 2, -1},              // portable abroad: DX
        {"CK2ABC", "599-PQ     ", 10, logfiles::QU},   // special prefix, area 2
        {"VA1XYZ", "599-NS     ", 10, logfiles::NS},   // special prefix, area 1, typed
        {"VA1XYZ", "599-PEI    ", 10, logfiles::PE},
        {"XJ1AA", "599-NU     ", 10, logfiles::NU},
        {"VCV7Y0", "599-BC35X  ", 10, logfiles::BC},   // typed on after the inserted text
        {"CZ1AA", "599-NS     ", 10, logfiles::NS},    // area 11 (CY0)
        {"VE1BBB", "599-NFLD   ", 10, -1},
        {"VE01AB/MM", "599-#3     ", 10, -1},
        {"DL1ABC", "599-#12    ", 2, -1},
    };
    for (const Case& c : cases) {
        logfiles::ContactRecord r{c.call, c.report, "599", "18:00", "", static_cast<int16_t>(c.points)};
        EXPECT_EQ(storedProvince(r), c.province) << c.call << " " << c.report;
    }
}
