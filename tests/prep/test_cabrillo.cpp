// The pieces of the Cabrillo lines: padField, the received report and exchange, the category
// and the columns of one QSO line.
#include <gtest/gtest.h>

#include "prep/cabrillo.h"

namespace {

TEST(Cabrillo, PadField) {
    struct Case {
        const char* text;
        int width;
        char side;
        const char* out;
    };
    const Case cases[] = {
        {"ON", 6, 'R', "ON    "}, {"7000", 5, 'L', " 7000"}, {"14000", 5, 'L', "14000"},
        {"VE5ABCDEFGHIJKLM", 13, 'R', "VE5ABCDEFGHIJ"},  {"", 3, 'R', "   "}, {"599", 3, 'L', "599"},
    };
    for (const Case& c : cases) EXPECT_EQ(prep::padField(c.text, c.width, c.side), c.out) << c.text;
}

TEST(Cabrillo, ReceivedReportAndExchange) {
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"599-#12    ", "599", "12    "}, {"59-PQ      ", "59", "QC"},      {"599        ", "", ""},
        {"599-ON/VE3 ", "599", "ON/VE3 "}, {"599-SASK   ", "599", "SK"},    {"59-ONT     ", "59", "ON"},
        {"59-ALB", "59", "AB"},            {"59-YU", "59", "YT"},           {"59-NFLD", "59", "NF"},
        {"59-PEI", "59", "PE"},            {"59-MAN", "59", "MB"},          {"59-NS", "59", "NS"},
        {"59-#", "59", ""},                {"59-ont", "59", "ont"},         {"-", "", ""},
    };
    for (const auto& [field, report, exchange] : cases) {
        prep::ReceivedExchange r = prep::receivedExchange(field);
        EXPECT_EQ(r.report, report) << field;
        EXPECT_EQ(r.exchange, exchange) << field;
    }
}

TEST(Cabrillo, CategoryText) {
    auto entry = [](const char* op, const char* band, const char* tx, const char* single, const char* power) {
        prep::EntryInfo e;
        e.operatorClass = op;
        e.bandClass = band;
        e.transmitterClass = tx;
        e.singleBand = single;
        e.powerWord = power;
        return e;
    };
    EXPECT_EQ(prep::cabrilloCategory(entry("S", "A", "", "", "HIGH")), "SINGLE-OP ALL HIGH");
    EXPECT_EQ(prep::cabrilloCategory(entry("S", "A", "", "", "QRP")), "SINGLE-OP ALL QRP");
    EXPECT_EQ(prep::cabrilloCategory(entry("S", "S", "", "160", "LOW")), "SINGLE-OP 160M LOW");
    EXPECT_EQ(prep::cabrilloCategory(entry("M", "", "S", "", "LOW")), "MULTI-ONE ALL LOW");
    EXPECT_EQ(prep::cabrilloCategory(entry("M", "", "M", "", "ANY")), "MULTI-MULTI ALL ANY");
}

TEST(Cabrillo, QsoLineColumns) {
    prep::EntryInfo e;
    e.contestDate = "1999-07-01";
    e.chiefCall = "VE3ABC";
    e.province = "ON";
    logfiles::ContactRecord r{"VE3ABCDEF", "599-SASK   ", "599", "14:05   ", "        ", 10};
    const std::string line = prep::cabrilloQsoLine(e, "40CW", r);
    EXPECT_EQ(line, "QSO:  7000 CW 1999-07-01 1405 VE3ABC        599 ON     VE3ABCDEF     599 SK     ");
    ASSERT_EQ(line.size(), 80u);
    EXPECT_EQ(line.substr(55, 13), "VE3ABCDEF    ");  // columns 56-68

    // A band the table does not know has no frequency rather than another band's.
    EXPECT_EQ(prep::cabrilloQsoLine(e, "17cw", r).substr(0, 14), "QSO:       CW ");
    // 6 m and 2 m go by Cabrillo's band designators, right-aligned like the frequencies.
    EXPECT_EQ(prep::cabrilloQsoLine(e, "6CW", r).substr(0, 14), "QSO:    50 CW ");
    EXPECT_EQ(prep::cabrilloQsoLine(e, "2PH", r).substr(0, 14), "QSO:   144 PH ");

    // A record without a time and a log name without a mode keep the columns of the rest.
    logfiles::ContactRecord untimed{"VE3ABCDEF", "599-SASK   ", "599", "        ", "        ", 10};
    for (const std::string& l : {prep::cabrilloQsoLine(e, "40CW", untimed), prep::cabrilloQsoLine(e, "X", r)}) {
        ASSERT_EQ(l.size(), 80u) << l;
        EXPECT_EQ(l.substr(55, 13), "VE3ABCDEF    ") << l;
    }
}

}  // namespace
