// The contest rules: provinces from call areas and reports, the inserted province texts, the RAC
// bonus, and what a stored contact counts and takes back.
#include <gtest/gtest.h>

#include "common/rules.h"

using namespace rules;
using logfiles::PointTally;

// The report's province text first, in any of its spellings; the call area where the report
// names none.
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
        {"CY0AA", "599-XY", -1},             {"VE1AA", "599-NB", logfiles::NB},
        {"VE9AA", "599-NB", logfiles::NB},   {"VA9AA", "599-NB", logfiles::NB},
        {"VE9AA", "599", -1},                {"VE1AA", "599-PEI", logfiles::PE},
        {"VE1AA", "599-NF1", logfiles::NF},  {"VE1AA", "599-", -1},
        {"VE2AA", "", logfiles::QU},         {"VA2AA", "", logfiles::QU},
        {"VE3AA", "", logfiles::ON},         {"VA3AA", "", logfiles::ON},
        {"VE4AA", "", logfiles::MB},         {"VA4AA", "", logfiles::MB},
        {"VE5AA", "", logfiles::SK},         {"VA5AA", "", logfiles::SK},
        {"VE6AA", "", logfiles::AB},         {"VA6AA", "", logfiles::AB},
        {"VE7AA", "", logfiles::BC},         {"VA7AA", "", logfiles::BC},
        {"VE8AA", "", logfiles::NT},         {"VA8AA", "", logfiles::NT},
        {"VY1AA", "", logfiles::YU},         {"VY0AA", "", logfiles::NU},
        {"VE0AA/MM", "599-#3", -1},          {"W1AW", "599-#1", -1},
        {"VA1AA", "599", -1},
        // The report decides where it names a province: typed over the inserted text, in RAC's
        // spelling of today, or an older one.
        {"VE3ZZ", "599-QC", logfiles::QU},   {"VE3ZZ", "59-PQ", logfiles::QU},
        {"VE1BNL", "599-NL", logfiles::NF},  {"VE1AA", "599-NFLD", logfiles::NF},
        {"VE1AA", "599-PE", logfiles::PE},   {"VY1AA", "599-YT", logfiles::YU},
        {"VE8AA", "599-NWT", logfiles::NT},  {"CY0AA", "599-NB", logfiles::NB},
        {"W1AW", "599-ONT/VE3", logfiles::ON}, {"VE3AA", "599- ON ", logfiles::ON},
        // A typo names none: the call area counts. Text after a province (a record of older
        // runs) leaves the province it begins with.
        {"VE3ZZ", "599-OTN", logfiles::ON},  {"VE4AA", "599-MNA", logfiles::MB},
        {"VE6XYZ", "59-ALBVE1", logfiles::AB}, {"VE3XYZ", "599-NFLDX", logfiles::NF},
    };
    for (const Case& c : cases) EXPECT_EQ(provinceOf(c.call, "", c.report), c.province) << c.call << " " << c.report;
    // The chosen call area steers the count, not the call as typed.
    EXPECT_EQ(provinceOf("CK2ABC", "VE2", "599-PQ"), logfiles::QU);
    EXPECT_EQ(provinceOf("VA1XYZ", "VE1", "599-NS"), logfiles::NS);
}

TEST(ProvinceText, EveryRule) {
    struct Case {
        const char* prefix;
        const char* text;
    } cases[] = {
        {"VO1", "NFLD"}, {"VO2", "NFLD"}, {"VY2", "PEI"}, {"CY9", "NS"},  {"CY0", "NS"},   {"VE9", "NB"},
        {"VA9", "NB"},   {"VE1", ""},     {"VE0", ""},    {"VE2", "PQ"},  {"VA2", "PQ"},   {"VE3", "ONT"},
        {"VA3", "ONT"},  {"VE4", "MAN"},  {"VA4", "MAN"}, {"VE5", "SASK"}, {"VA5", "SASK"}, {"VE6", "ALB"},
        {"VA6", "ALB"},  {"VE7", "BC"},   {"VA7", "BC"},  {"VE8", "NT"},  {"VA8", "NT"},   {"VY1", "YU"},
        {"VY0", "NU"},   {"VA1", ""},     {"W1A", ""},    {"V01", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(insertedProvinceText(std::string(c.prefix) + "XY"), c.text) << c.prefix;
    // Where the room is short, RAC's spelling of today.
    EXPECT_EQ(insertedProvinceText("VE5XY", 3), "SK");
    EXPECT_EQ(insertedProvinceText("VO1XY", 3), "NL");
    EXPECT_EQ(insertedProvinceText("VE5XY", 4), "SASK");
    EXPECT_EQ(insertedProvinceText("VE3XY", 2), "ON");
}

// A portable station's prefix stays in the record's eleven characters wherever it decides the
// call area (a VE0's serial number gives way to it); the serial number of a station portable
// abroad is never cut.
TEST(StoredExchange, ThePrefixAndTheSerialSurvive) {
    struct Case {
        const char* received;
        const char* portable;
        const char* stored;
    } cases[] = {
        {"599-ONT", "VE3", "599-ONT/VE3"}, {"59-SASK", "VE5", "59-SASK/VE5"}, {"599-SASK", "VE5", "599-SK/VE5"},
        {"599-NFLD", "VO1", "599-NL/VO1"}, {"599-NFLD", "VO2", "599-NL/VO2"}, {"599-ONTARIO", "VE3", "599-ONT/VE3"},
        {"599-#12", "W4", "599-#12/W4"},   {"599-#1234", "W4", "599-#1234/W"}, {"599-#1234", "VE0", "599-#12/VE0"},
        {"599-ONT", "", "599-ONT"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(storedExchange(c.received, c.portable), c.stored) << c.received << "/" << c.portable;
        EXPECT_LE(storedExchange(c.received, c.portable).size(), 11u);
    }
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

TEST(CountProvince, RemoveKeepsTheMultiplierUntilTheLastOneGoes) {
    PointTally t;
    countProvince(t, provinceOf("VE3AAA", "", "599-ONT"), true);
    countProvince(t, provinceOf("VE3BBB", "", "599-ONT"), true);
    countProvince(t, provinceOf("VE3AAA", "", "599-ONT"), false);
    EXPECT_EQ(t.multipliers, 1);
    countProvince(t, provinceOf("VE3BBB", "", "599-ONT"), false);
    EXPECT_EQ(t.multipliers, 0);
    EXPECT_EQ(t.province[logfiles::ON], 0);
    countProvince(t, provinceOf("VE3BBB", "", "599-ONT"), false);  // never below zero
    EXPECT_EQ(t.province[logfiles::ON], 0);
    EXPECT_EQ(t.multipliers, 0);
}

TEST(TakeBack, TakesBackWhatTheRecordCounted) {
    PointTally t;
    t.points = 32;
    t.contacts = 3;
    t.canadianNoRac = 1;
    t.racStations = 1;
    EXPECT_EQ(takeBack(t, logfiles::ContactRecord{"DL1AB", "599-#1", "599", "", "", 2}), -1);
    EXPECT_EQ(takeBack(t, logfiles::ContactRecord{"VE3AB", "599-ONT", "599", "", "", 10}), 0);
    EXPECT_EQ(t.canadianNoRac, 0);
    EXPECT_EQ(t.racStations, 1);
    EXPECT_EQ(takeBack(t, logfiles::ContactRecord{"VE3RAC", "599-ONT", "599", "", "", 20}), 0);
    EXPECT_EQ(t.racStations, 0);
    EXPECT_EQ(t.points, 0);
    EXPECT_EQ(t.contacts, 0);
    // A record set aside counted nothing, so nothing is taken back.
    t.points = 5;
    t.contacts = 1;
    EXPECT_EQ(takeBack(t, logfiles::ContactRecord{"X*Z", "599-#1", "599", "", "", 2}), 0);
    EXPECT_EQ(t.points, 5);
    EXPECT_EQ(t.contacts, 1);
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
        {"VE3ABC", "599-NFLD/VO", 10, logfiles::NF},   // "/VO1" cut by the field's width
        {"VE7ABC", "599-SASK/VE", 10, logfiles::SK},
        {"W1AW", "599-NFLD/VE", 10, logfiles::NF},     // the province the record shows
        {"VE3XYZ", "599-#12/W4 ", 2, -1},              // portable abroad: DX
        {"CK2ABC", "599-PQ     ", 10, logfiles::QU},   // special prefix, area 2
        {"VA1XYZ", "599-NS     ", 10, logfiles::NS},   // special prefix, area 1, typed
        {"VA1XYZ", "599-PEI    ", 10, logfiles::PE},
        {"XJ1AA", "599-NU     ", 10, logfiles::NU},
        {"VC7ABC", "599-BC35X  ", 10, logfiles::BC},   // typed on after the inserted text
        {"CZ1AA", "599-NS     ", 10, logfiles::NS},    // area 11 (CY0)
        {"VE1BBB", "599-NFLD   ", 10, logfiles::NF},  // the province the record shows
        {"VE1BBB", "599-NF1    ", 10, logfiles::NF},
        {"VE3ZZ", "599-QC     ", 10, logfiles::QU},
        {"VE1QQ", "599-SK/VE5 ", 10, logfiles::SK},
        {"VE1QQ", "599-XX/VE5 ", 10, logfiles::SK},   // a typo: the portable call area
        {"VE1QQ", "599-#12/W4 ", 2, -1},
        {"VE01AB/MM", "599-#3     ", 10, -1},
        {"DL1ABC", "599-#12    ", 2, -1},
    };
    for (const Case& c : cases) {
        logfiles::ContactRecord r{c.call, c.report, "599", "18:00", "", static_cast<int16_t>(c.points)};
        EXPECT_EQ(storedProvince(r), c.province) << c.call << " " << c.report;
    }
}

// A stored contact's class comes from its call and report, never from its points: with DX
// points equal to Canadian ones, a RAC bonus of 0, or values changed after the save, every
// record keeps the class it was saved in.
TEST(ClassOf, ByCallAndReportWhateverThePoints) {
    struct Case {
        const char* call;
        const char* report;
        ContactClass cls;
        bool dxSerial;
    } cases[] = {
        {"W1AW", "599-#1", ContactClass::dx, true},
        {"DL1ABC", "59-#12", ContactClass::dx, true},
        {"VE3ABC", "599-#12/W4", ContactClass::dx, true},     // portable abroad
        {"VE3ABC", "599-#123456", ContactClass::dx, true},    // its "/W4" had no room left
        {"VE3ABC", "599-#1234/V", ContactClass::dx, true},    // "/VK2" cut beside the serial
        {"VE0ABC/MM", "599-#3", ContactClass::canadian, false},  // maritime mobile: no serial step
        {"VE3ABC", "599-ONT", ContactClass::canadian, false},
        {"VE3RAC", "599-ONT", ContactClass::racStation, false},
        {"K1RAC", "599-ONT/VE3", ContactClass::racStation, false},
        {"W1AW", "599-ONT/VE3", ContactClass::canadian, false},  // portable in Canada
        {"CK2ABC", "599-PQ", ContactClass::canadian, false},     // a special prefix's call area
        {"VE1ABC", "599-NS", ContactClass::canadian, false},
    };
    for (PointValues v : {PointValues{}, PointValues{10, 10, 10}, PointValues{2, 10, 0}, PointValues{3, 12, 8}}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.call) + " " + c.report + " at " + std::to_string(v.dx));
            // Whatever points the record holds, within what a save can give.
            for (int points : {1, 2, 10, 20, 100}) {
                const logfiles::ContactRecord r{c.call, c.report, "599", "18:00", "", static_cast<int16_t>(points)};
                EXPECT_EQ(classOf(r, "RAC"), c.cls);
                const Counts counts = storedCounts(r);
                EXPECT_EQ(counts.points, points);
                EXPECT_EQ(counts.dxSerial, c.dxSerial);
                EXPECT_EQ(counts.racStation, c.cls == ContactClass::racStation);
            }
        }
    }
    EXPECT_EQ(classPoints(ContactClass::racStation, PointValues{2, 10, 0}), 10);
}

// A record no save could have written is set aside: not counted, said why, never taken back.
// Any record a save writes is counted, whatever its class.
TEST(RecordFault, WhatNoSaveWrites) {
    struct Case {
        logfiles::ContactRecord record;
        RecordFault fault;
    } cases[] = {
        {{"VE3ABC", "599-ONT    ", "599", "18:00   ", "        ", 10}, RecordFault::none},
        {{"W1AW", "599-#12/W4 ", "59 ", "18:00", "14025.0 ", 2}, RecordFault::none},
        {{"VE0ABC/MM", "599-#3", "599", "18:00", "", 10}, RecordFault::none},
        {{"VE3ABC", "599-ONT", "599", "18:00", "", 100}, RecordFault::none},
        {{"VE3ABC", "599-ONT", "599", "18:00", "", 1}, RecordFault::none},
        {{"", "599-ONT", "599", "18:00", "", 10}, RecordFault::notCallSign},
        {{"VE8NTVY0N", "599-NT", "599", "18:00", "", 10}, RecordFault::notCallSign},
        {{"ve3abc", "599-ONT", "599", "18:00", "", 10}, RecordFault::notCallSign},
        {{std::string("VE3\0AB", 6), "599-ONT", "599", "18:00", "", 10}, RecordFault::notCallSign},
        {{"\x9b" "2J", "599-ONT", "599", "18:00", "", 10}, RecordFault::notCallSign},
        {{"VE3ABC", "599-on", "599", "18:00", "", 10}, RecordFault::foreignBytes},
        {{"VE3ABC", std::string("599\0ONT", 7), "599", "18:00", "", 10}, RecordFault::foreignBytes},
        {{"VE3ABC", "599-ONT", "5\x1b" "9", "18:00", "", 10}, RecordFault::foreignBytes},
        {{"VE3ABC", "599-ONT", "599", "18h00", "", 10}, RecordFault::foreignBytes},
        {{"VE3ABC", "599-ONT", "599", "18:00", "14,025", 10}, RecordFault::foreignBytes},
        {{"VE3ABC", "599-ONT", "599", "18:00", "", 0}, RecordFault::impossiblePoints},
        {{"VE3ABC", "599-ONT", "599", "18:00", "", -40}, RecordFault::impossiblePoints},
        {{"VE3ABC", "599-ONT", "599", "18:00", "", 101}, RecordFault::impossiblePoints},
        {{"VE3ABC", "599-ONT", "599", "18:00", "", 30000}, RecordFault::impossiblePoints},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record.call + " " + c.record.report + " " + std::to_string(c.record.points));
        EXPECT_EQ(recordFault(c.record), c.fault);
        const Counts counts = storedCounts(c.record);
        EXPECT_EQ(counts.points, c.fault == RecordFault::none ? c.record.points : 0);
        EXPECT_EQ(classOf(c.record, "RAC") == ContactClass::unknown, c.fault != RecordFault::none);
    }
}

// The recount: records set aside are named and count nothing; records whose points differ from
// what the values in force give their class are counted as stored and named.
TEST(Recount, NamesWhatItSetsAsideAndWhatItCountsAsStored) {
    const std::vector<logfiles::ContactRecord> records = {
        {"VE3AAA", "599-ONT", "599", "18:00", "", 10},
        {"", "599-ONT", "599", "18:01", "", 10},                          // 2: no call sign
        {"DL1ABC", "599-#1", "599", "18:02", "", 3},                      // 3: saved when DX gave 3
        {std::string(9, '\0'), std::string(11, '\0'), "", "", "", 0},     // erased
        {"VE7RAC", "599-BC", "599", "18:03", "", 30000},                  // 5: points no save gives
        {"VE7RAC", "599-BC", "599", "18:04", "", 20},
    };
    const Recount r = recount(records, PointValues{});
    EXPECT_EQ(r.tally.contacts, 3);
    EXPECT_EQ(r.tally.points, 33);
    EXPECT_EQ(r.tally.multipliers, 2);
    EXPECT_EQ(r.tally.racStations, 1);
    EXPECT_EQ(r.dxContacts, 1);
    ASSERT_EQ(r.setAside.size(), 2u);
    EXPECT_EQ(r.setAside[0].record, 2);
    EXPECT_EQ(r.setAside[0].fault, RecordFault::notCallSign);
    EXPECT_EQ(r.setAside[1].record, 5);
    EXPECT_EQ(r.setAside[1].fault, RecordFault::impossiblePoints);
    ASSERT_EQ(r.pointsDiffer.size(), 1u);
    EXPECT_EQ(r.pointsDiffer[0].record, 3);
    EXPECT_EQ(r.pointsDiffer[0].stored, 3);
    EXPECT_EQ(r.pointsDiffer[0].inForce, 2);
    // The values in force decide only which records are named, never what they count.
    const Recount atThree = recount(records, PointValues{3, 10, 10});
    EXPECT_TRUE(sameCount(atThree.tally, r.tally));
    EXPECT_TRUE(atThree.pointsDiffer.empty());
}

// One claimed score for both programs: points times multipliers, none counted as one; a
// single-band entry claims the logs of its band.
TEST(ClaimedScore, OneRuleAndTheLogsAnEntryClaims) {
    EXPECT_EQ(claimedScore(76, 7), 532);
    EXPECT_EQ(claimedScore(240, 0), 240);  // DX contacts only
    EXPECT_EQ(claimedScore(0, 0), 0);
    EXPECT_TRUE(countsForEntry("40PH.BND", ""));
    EXPECT_TRUE(countsForEntry("20PH.BND", "20"));
    EXPECT_TRUE(countsForEntry("20cw.bnd", "20"));
    EXPECT_FALSE(countsForEntry("2CW.BND", "20"));
    EXPECT_FALSE(countsForEntry("160PH.BND", "20"));
    EXPECT_TRUE(countsForEntry("2PH.BND", "2"));
    EXPECT_FALSE(countsForEntry("20PH.BND", "2O"));
}

// Whatever the point values, taking back every record of a recount leaves nothing counted, and
// the DX serial counter gives back one for each DX contact but the maritime mobile ones.
TEST(TakeBack, UndoesTheRecountOfTheSameRecords) {
    for (PointValues v : {PointValues{}, PointValues{3, 12, 8}, PointValues{10, 10, 10}}) {
        SCOPED_TRACE(v.dx);
        const double rac = v.canadian + v.racBonus;
        std::vector<logfiles::ContactRecord> records = {
            {"VE3AAA", "599-ONT", "599", "18:00", "", static_cast<int16_t>(v.canadian)},
            {"VE3RAC", "599-ONT", "599", "18:01", "", static_cast<int16_t>(rac)},
            {"DL1ABC", "599-#1", "599", "18:02", "", static_cast<int16_t>(v.dx)},
            {"W1AW", "599-ONT/VE3", "599", "18:03", "", static_cast<int16_t>(v.canadian)},
            {"CK2ABC", "599-PQ", "599", "18:04", "", static_cast<int16_t>(v.canadian)},
            {"VE01AB/MM", "599-#3", "599", "18:05", "", static_cast<int16_t>(v.canadian)},
            {"VE1XYZ", "599-NB", "599", "18:06", "", static_cast<int16_t>(v.canadian)},
            {"VE4QQ", "599-SK", "599", "18:07", "", static_cast<int16_t>(v.canadian)},
        };
        PointTally t = recountTally(records, v);
        EXPECT_EQ(t.contacts, 8);
        EXPECT_EQ(t.points, 6 * v.canadian + rac + v.dx);
        EXPECT_EQ(t.racStations, 1);
        EXPECT_EQ(t.canadianNoRac, 6);
        EXPECT_EQ(t.multipliers, 4);  // ON, QU, NB, SK
        int serial = 0;
        for (const auto& r : records) serial += takeBack(t, r);
        EXPECT_EQ(serial, -1);
        EXPECT_EQ(t.points, 0);
        EXPECT_EQ(t.contacts, 0);
        EXPECT_EQ(t.racStations, 0);
        EXPECT_EQ(t.canadianNoRac, 0);
        EXPECT_EQ(t.province, (std::array<double, logfiles::provinceCount>{}));
        EXPECT_EQ(t.multipliers, 0);
    }
}

// The start-up recount counts a record as its save counted the contact, portable stations too:
// the save scores the call with the prefix it is in, the record keeps the call as typed, and
// both count by the record's call and report.
TEST(StoredCounts, AreWhatTheSaveCounted) {
    struct Case {
        NewContact saved;
        logfiles::ContactRecord record;
    } cases[] = {
        {{"VE3RAC", "VE3RAC", false, "599-ONT"}, {"VE3RAC", "599-ONT", "599", "18:00", "", 20}},
        {{"VE3AC", "K1RAC", false, "599-ONT/VE3"}, {"K1RAC", "599-ONT/VE3", "599", "18:01", "", 20}},
        {{"VE7RAC", "VE3RAC", false, "599-BC/VE7"}, {"VE3RAC", "599-BC/VE7", "599", "18:02", "", 20}},
        // A record of an older run whose field cut the portable prefix ("/VO" of "/VO1").
        {{"VO1ABC", "VE3ABC", false, "599-NFLD/VO1"}, {"VE3ABC", "599-NFLD/VO", "599", "18:03", "", 10}},
        {{"VE3AA", "CG3AA", false, "599-ONT"}, {"CG3AA", "599-ONT", "599", "18:04", "", 10}},
        // A prefix typed as "V01" is corrected with the call; VE0 makes a maritime mobile station.
        {{"VO1AW", "W1AW", false, "59-NFLD/V01"}, {"W1AW", "59-NFLD/V01", "59", "18:05", "", 10}},
        {{"VE0RAC/MM", "VE3RAC", true, "59-#7/VE0"}, {"VE3RAC", "59-#7/VE0", "59", "18:06", "", 20}},
    };
    for (const Case& c : cases) {
        const Counts saved = countsOf(c.saved, PointValues{}, "RAC");
        const Counts stored = storedCounts(c.record);
        EXPECT_EQ(saved.points, c.record.points) << c.record.call;
        EXPECT_EQ(stored.points, saved.points) << c.record.call;
        EXPECT_EQ(stored.racStation, saved.racStation) << c.record.call;
        EXPECT_EQ(stored.canadianNoRac, saved.canadianNoRac) << c.record.call;
        EXPECT_EQ(stored.province, saved.province) << c.record.call;
        EXPECT_EQ(stored.dxSerial, saved.dxSerial) << c.record.call;
    }
}

// The province the operator types: the exchange before any "/" must end in a text the rule takes.
TEST(TypedProvince, EndingsTheRuleAccepts) {
    for (const char* report : {"599-NS", "599-NB", "599-PEI", "599-NFLD", "599-PE", "599-NF", "599-NL", "599-NS/VE3", ""})
        EXPECT_TRUE(typedProvinceGiven(report)) << report;
    for (const char* report : {"599-ON", "599-", "599", "599-QC/VE1", "599-QC"}) EXPECT_FALSE(typedProvinceGiven(report)) << report;
    EXPECT_TRUE(provinceMustBeTyped("VE1ABC", false));
    EXPECT_FALSE(provinceMustBeTyped("VE1ABC", true));  // portable outside Canada: a serial number
    EXPECT_FALSE(provinceMustBeTyped("VE9ABC", false));
    EXPECT_TRUE(callAreaChoice(1).provinceTyped);
    EXPECT_TRUE(callAreaChoice(9).provinceTyped);
    EXPECT_FALSE(callAreaChoice(2).provinceTyped);
}

TEST(IsCallSign, PlausibleFormsAndNonsense) {
    struct Case {
        const char* call;
        bool callSign;
    } cases[] = {
        {"W1AW", true},       {"VE3ABC", true},     {"4U1UN", true},      {"3DA0RS", true},
        {"K1A", true},        {"E2A", true},        {"XM3A", true},       {"CY0X", true},
        {"VY0ERC", true},     {"S50A", true},       {"2E0ABC", true},     {"VE150CAN", true},
        {"VE2/W1AW", true},   {"VA3ABC/QRP", true}, {"VE7ABC/VE3", true}, {"VE0ABC/MM", true},
        {"W1AW/4", true},     {"KH6/W1AW/P", true}, {"VE3RAC", true},     {"VO1AA", true},
        // A carried call with another typed onto it, and the like.
        {"VE8NTVY0N", false}, {"VE3", false},       {"ABCDEF", false},    {"123456", false},
        {"VE3ABCDEFG", false}, {"VE3ABC/", false},  {"/VE3", false},      {"VE3/VE3", false},
        {"W1AW/QRPP1", false}, {"A1", false},       {"ve3abc", false},    {"VE3*AB", false},
        {"VE3 AB", false},    {"W1AW//P", false},   {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(rules::isCallSign(c.call), c.callSign) << c.call;
}

TEST(SentExchange, TheStationsOwnCallSaysWhetherItSendsASerialNumber) {
    struct Case {
        const char* call;
        bool serial;
    } cases[] = {
        // Canada by the contest's prefixes and by the call-sign blocks: the province.
        {"VE3ABC", false}, {"VA7XYZ", false},  {"VO1AA", false},     {"VY0ERC", false},  {"CY0X", false},
        {"VA1ZZ", false},  {"CG3AA", false},   {"XM3A", false},      {"VE3RAC", false},  {"ve3abc", false},
        // Outside Canada, and the maritime mobile: a serial number, also misspelt as VEO.
        {"W1AW", true},    {"K1A", true},      {"4U1UN", true},      {"G4ABC", true},    {"VE0ABC", true},
        {"VEOABC", true},  {"VE0ABC/MM", true},
        // A "/" part that names a place decides; an operating mark does not.
        {"W1AW/VE3", false}, {"VE2/W1AW", false}, {"VE3ABC/W1", true}, {"KH6/VE3ABC", true},
        {"VE3ABC/QRP", false}, {"W1AW/4", true},  {"VE7ABC/VE3", false}, {"KH6/W1AW/P", true},
        // Nobody signed in yet, or no call sign: the province, as the logs have always had it.
        {"", false},       {"OPERATOR", false}, {"VE3 AB", false},
    };
    for (const Case& c : cases) EXPECT_EQ(rules::sendsSerialNumber(c.call), c.serial) << c.call;
}

TEST(SentExchange, SerialTextHasAtLeastThreeDigits) {
    EXPECT_EQ(rules::serialText(1), "001");
    EXPECT_EQ(rules::serialText(42), "042");
    EXPECT_EQ(rules::serialText(999), "999");
    EXPECT_EQ(rules::serialText(1000), "1000");
}
