// Call-sign analysis: corrections, classification, special prefixes, province texts, portables.
#include <gtest/gtest.h>

#include "common/rules.h"
#include "logger/callsign.h"

using namespace logger;

TEST(CorrectCallSign, FixesMistypedPrefixes) {
    // The pairs often differ only in zero against the letter O. V01ABC, typed with a zero, gets
    // the letter, while V03 and V09 stay as typed. VEO1AB goes the other way: its O becomes a
    // zero, which makes a VE0 prefix and so also adds /MM.
    struct Case {
        const char* typed;
        const char* corrected;
        bool maritimeMobile;
    } cases[] = {
        {"V01ABC", "VO1ABC", false}, {"V02ABC", "VO2ABC", false}, {"V04AB", "VO4AB", false},
        {"V05AB", "VO5AB", false},   {"V06AB", "VO6AB", false},   {"V07AB", "VO7AB", false},
        {"V08AB", "VO8AB", false},   {"V03AB", "V03AB", false},   {"V09AB", "V09AB", false},
        {"VEO1AB", "VE01AB/MM", true}, {"CYO1AB", "CY01AB", false}, {"VEIABC", "VE1ABC", false},
        {"VYIAB", "VY1AB", false},   {"VYOAB", "VY0AB", false},   {"VE0ABC", "VE0ABC/MM", true},
        {"VE3ABC", "VE3ABC", false}, {"W1AW", "W1AW", false},     {"VO1AA", "VO1AA", false},
    };
    for (const Case& c : cases) {
        Correction r = correctCallSign(c.typed);
        EXPECT_EQ(r.call, c.corrected) << c.typed;
        EXPECT_EQ(r.maritimeMobile, c.maritimeMobile) << c.typed;
    }
}

TEST(ClassifyCall, EveryTablePrefixIsCanadianButMaritimeMobile) {
    // Walking the table itself means a prefix added there is tested at once; VE0 is the one
    // expected to come out as DX.
    for (std::string_view prefix : rules::canadianPrefixes) {
        CallAnalysis a;
        a.call = std::string(prefix) + "ABC";
        classifyCall(a);
        bool mm = prefix == "VE0";
        EXPECT_EQ(a.canadian, !mm) << prefix;
        EXPECT_EQ(a.dx, mm) << prefix;
    }
}

TEST(ClassifyCall, UnknownPrefixIsDxAndLeavesCanadianAlone) {
    CallAnalysis a;
    a.call = "VA1XYZ";  // no VA1 entry
    classifyCall(a);
    EXPECT_TRUE(a.dx);
    EXPECT_FALSE(a.canadian);
    CallAnalysis b;
    b.call = "W1AW";
    b.canadian = true;  // classification does not clear it; contact entry does before
    classifyCall(b);
    EXPECT_TRUE(b.dx);
    // Both flags are now set, so canadian and dx do not exclude each other unless the caller
    // starts from a cleared analysis.
    EXPECT_TRUE(b.canadian);
}

TEST(SpecialPrefix, AskedOnlyInsideTheRanges) {
    // The cases sit on both sides of each edge: CF to CK, CY to CZ, VA to VG, VO, VX to VY and XJ
    // to XO are asked, their neighbours are not. VE0ABC/MM lies inside VA to VG and is still not
    // asked.
    struct Case {
        const char* call;
        bool asked;
    } cases[] = {
        {"CE3AA", false}, {"CF3AA", true},  {"CK2AA", true},  {"CL1AA", false}, {"CX1AA", false},
        {"CY1AA", true},  {"CZ1AA", true},  {"DA1AA", false}, {"UZ1AA", false}, {"VA1AA", true},
        {"VG1AA", true},  {"VH1AA", false}, {"VN1AA", false}, {"VO5AA", true},  {"VP2AA", false},
        {"VW1AA", false}, {"VX1AA", true},  {"VY9AA", true},  {"VZ1AA", false}, {"XI1AA", false},
        {"XJ1AA", true},  {"XO1AA", true},  {"XP1AA", false}, {"W1AW", false},  {"VE0ABC/MM", false},
    };
    for (const Case& c : cases) {
        CallAnalysis a;
        a.call = c.call;
        // Each case enters as DX, so only the text of the call decides the answer.
        a.dx = true;
        EXPECT_EQ(needsSpecialPrefix(a), c.asked) << c.call;
    }
    // VA1AA is asked about in the table above, so here the flags make the difference: a call
    // already held as Canadian, or one whose province must be typed, is not asked.
    CallAnalysis canadian;
    canadian.call = "VA1AA";
    canadian.canadian = true;
    EXPECT_FALSE(needsSpecialPrefix(canadian));
    CallAnalysis typed;
    typed.call = "VA1AA";
    typed.typedProvinceRequired = true;
    EXPECT_FALSE(needsSpecialPrefix(typed));
}

TEST(SpecialPrefix, ChoicesGiveTheirCallAreas) {
    const char* prefixes[] = {"VE1", "VE2", "VE3", "VE4", "VE5", "VE6", "VE7", "VE8", "VO1", "VY1", "CY0", "VY0"};
    // Choices count from 1, the array from 0. Choice 3 replaces the CK2 of CK2XYZ with VE3, giving
    // VE3XYZ, and savedCall keeps the call as it was.
    for (int choice = 1; choice <= 12; ++choice) {
        CallAnalysis a;
        a.call = "CK2XYZ";
        a.dx = true;
        applySpecialPrefix(a, choice);
        EXPECT_EQ(a.prefixOverride, prefixes[choice - 1]);
        EXPECT_EQ(a.call, std::string(prefixes[choice - 1]) + "XYZ");
        EXPECT_EQ(a.savedCall, "CK2XYZ");
        EXPECT_TRUE(a.canadian);
        EXPECT_FALSE(a.dx);
        // Only VE1 and VO1 leave the province to be typed.
        EXPECT_EQ(a.typedProvinceRequired, choice == 1 || choice == 9) << choice;
    }
    // One below and one above the valid choices: both give an empty prefix.
    EXPECT_TRUE(rules::callAreaChoice(0).prefix.empty());
    EXPECT_TRUE(rules::callAreaChoice(13).prefix.empty());
}

TEST(Portable, CanadianAnswerTakesTheCallArea) {
    CallAnalysis a;
    EXPECT_TRUE(applyPortable(a, "VE1ABC", "VE3"));
    EXPECT_EQ(a.call, "VE3ABC");
    EXPECT_EQ(a.baseCall, "VE1ABC");
    EXPECT_EQ(a.portablePrefix, "VE3");
    EXPECT_FALSE(a.dx);

    CallAnalysis w;
    EXPECT_TRUE(applyPortable(w, "W1AW", "VE3"));
    EXPECT_EQ(w.call, "VE3W");  // its first three characters give way to the call area
    // The province follows the call area in the answer, so even a W1 call counts as ONT when
    // portable in VE3.
    EXPECT_EQ(rules::insertedProvinceText(w.call), "ONT");

    // Answers that are not a Canadian call area, including VE without its digit, return false. The
    // call stays whole, yet the analysis still changes: it turns DX, loses the canadian flag set
    // beforehand, and keeps the answer as portablePrefix.
    for (const char* answer : {"W4", "VE", "KH6"}) {
        CallAnalysis d;
        d.canadian = true;
        EXPECT_FALSE(applyPortable(d, "VE3XYZ", answer)) << answer;
        EXPECT_EQ(d.call, "VE3XYZ");
        EXPECT_TRUE(d.dx);
        EXPECT_FALSE(d.canadian);
        EXPECT_EQ(d.portablePrefix, answer);
    }
}
