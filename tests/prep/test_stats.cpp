// The contest in figures: hours, rates and operating time on a fixture checked by hand, the
// chart rendered by a real SVG renderer, and menu item 4 writing both files.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "prep/stats.h"
#include "prep/tallyup.h"
#include "tests/prep/prep_support.h"
#include "tests/support/tempdir.h"

namespace {

using prep::LoggedContact;
using testing_support::TempDir;

LoggedContact at(const char* log, const char* time) {
    LoggedContact c;
    c.logName = log;
    c.record.call = "VE3XYZ";
    c.record.time = time;
    return c;
}

// Eleven contacts over five clock hours, one without a readable time. By hand: the best hour
// runs from 01:05 (01:05, 01:09, 02:00-02:03: six), the best ten minutes from 02:00 (four),
// and the gaps of 40, 51 and 147 minutes are off time, which leaves 10+5+5+4+1+1+1 = 27 minutes.
std::vector<LoggedContact> fixture() {
    return {at("40CW", "00:05"), at("40CW", "00:15"), at("40PH", "00:20"), at("20PH", "01:00"),
            at("20CW", "0105"),  at("20CW", "01:09"), at("15CW", "02:00"), at("15CW", "02:01"),
            at("10PH", "02:02"), at("2CW", "02:03"),  at("160CW", "04:30"), at("20PH", "  :  ")};
}

TEST(Statistics, HoursRatesAndOperatingTimeOfAFixture) {
    const prep::stats::Figures f = prep::stats::compute(fixture());
    EXPECT_EQ(f.contacts, 11);
    EXPECT_EQ(f.untimed, 1);
    ASSERT_EQ(f.hours.size(), 5u);  // 00 to 04, the empty 03 included
    struct Row {
        int hour, total;
        std::array<int, 8> perBand;  // 160 80 40 20 15 10 6 2
    } rows[] = {
        {0, 3, {0, 0, 3, 0, 0, 0, 0, 0}}, {1, 3, {0, 0, 0, 3, 0, 0, 0, 0}}, {2, 4, {0, 0, 0, 0, 2, 1, 0, 1}},
        {3, 0, {0, 0, 0, 0, 0, 0, 0, 0}}, {4, 1, {1, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(f.hours[i].hour, rows[i].hour);
        EXPECT_EQ(f.hours[i].total, rows[i].total);
        EXPECT_EQ(f.hours[i].perBand, rows[i].perBand);
    }
    EXPECT_EQ(f.bandTotals, (std::array<int, 8>{1, 0, 3, 3, 2, 1, 0, 1}));
    EXPECT_EQ(f.best60.contacts, 6);
    EXPECT_EQ(prep::stats::window(f.best60, 60), "01:05-02:04");
    EXPECT_EQ(f.best10.contacts, 4);
    EXPECT_EQ(prep::stats::window(f.best10, 10), "02:00-02:09");
    EXPECT_EQ(f.operatingMinutes, 27);

    const std::string text = prep::stats::tableText(f, "VE3ABC  RAC Canada Day Contest 2027");
    // Hour, then 160 ... 2 m six columns each, then the total in seven.
    EXPECT_NE(text.find("\r\n0200         0     0     0     0     2     1     0     1      4\r\n"), std::string::npos)
        << text;
    EXPECT_NE(text.find("Best 10 minutes: 4 contacts, 24 an hour (02:00-02:09 UTC)"), std::string::npos) << text;
    EXPECT_NE(text.find("Operating time:  0 h 27 min"), std::string::npos) << text;
    EXPECT_NE(text.find("1 contacts without a time"), std::string::npos) << text;
}

// A station of six-digit band totals: the band columns widen to keep a blank before their
// figures, the hour rows with them; the total's seven places still hold 250000.
TEST(Statistics, SixDigitTotalsWidenTheColumns) {
    prep::stats::Figures f;
    f.hours.push_back({17, {0, 0, 4000, 9000, 0, 0, 0, 0}, 13000});
    f.bandTotals = {0, 0, 100000, 150000, 0, 0, 0, 0};
    f.contacts = 250000;
    const std::string text = prep::stats::tableText(f, "VE3BIG");
    EXPECT_NE(text.find("\r\nHour UTC    160     80     40     20     15     10      6      2  Total\r\n"), std::string::npos)
        << text;
    EXPECT_NE(text.find("\r\n1700          0      0   4000   9000      0      0      0      0  13000\r\n"), std::string::npos)
        << text;
    EXPECT_NE(text.find("\r\nTotal         0      0 100000 150000      0      0      0      0 250000\r\n"), std::string::npos)
        << text;
}

// rsvg-convert (librsvg) refuses a document that is not well-formed; the PNG's header gives
// the size it drew.
TEST(Statistics, TheChartIsAnSvgARendererDraws) {
    TempDir d;
    // A hostile heading must not break the document.
    const std::string svg = prep::stats::rateSvg(prep::stats::compute(fixture()), "VE3<ABC>&\"x\x1b[2J");
    EXPECT_EQ(svg.find('\x1b'), std::string::npos);
    d.write("rate.svg", svg);
    const std::string cmd = "rsvg-convert -o '" + d.file("rate.png") + "' '" + d.file("rate.svg") + "' 2>&1";
    FILE* p = ::popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    char buf[512];
    std::string said;
    while (size_t n = std::fread(buf, 1, sizeof buf, p)) said.append(buf, n);
    EXPECT_EQ(::pclose(p), 0) << said;
    const std::string png = d.read("rate.png");
    ASSERT_GE(png.size(), 24u) << said;
    EXPECT_EQ(png.substr(1, 3), "PNG");
    auto be32 = [&](size_t at) {
        return (uint32_t(uint8_t(png[at])) << 24) | (uint32_t(uint8_t(png[at + 1])) << 16) |
               (uint32_t(uint8_t(png[at + 2])) << 8) | uint32_t(uint8_t(png[at + 3]));
    };
    EXPECT_EQ(be32(16), 800u);
    EXPECT_EQ(be32(20), 420u);
    // Each band with contacts has its bars; the legend names every band.
    EXPECT_NE(svg.find("<title>0000 40 m: 3</title>"), std::string::npos);
    EXPECT_NE(svg.find(">6 m (0)</text>"), std::string::npos);
}

TEST(Statistics, MenuItemFourWritesTheFilesAndShowsTheHours) {
    TempDir d;
    d.write("BandList.Dat", prep_test::bandList({"40CW.BND", "20PH.BND"}));
    d.write("40CW.PNT", prep_test::pointLine("20,0,0,0,0,0,2,0,0,0,0,0,0,0,1,2,0,2,0,0"));
    d.write("20PH.PNT", prep_test::pointLine("10,0,0,0,0,0,1,0,0,0,0,0,0,0,1,1,0,1,0,0"));
    d.write("40CW.BND", prep_test::record("VE3AAA", "599-ONT", "599", "13:58", 10) +
                            prep_test::record("VE3BBB", "599-ONT", "599", "14:02", 10));
    d.write("20PH.BND", prep_test::record("VE3CCC", "59-ONT", "59", "14:40", 10));
    plat::ScriptedPlatform io(d.path());
    io.setClock(2027, 7, 2, 9, 30, 0);
    prep_test::typeEntry(io, prep_test::Answers{});
    io.type("4");
    io.check([](plat::ScriptedPlatform& p) {
        EXPECT_EQ(p.row(3, 1, 8), "Hour UTC");
        EXPECT_EQ(p.row(4, 1, 4), "1300");
        EXPECT_EQ(p.row(5, 1, 4), "1400");
        EXPECT_EQ(p.row(5, 57, 63), "      2");
        EXPECT_EQ(p.cell(5, 65).ch, 219);  // the hour's bar
        EXPECT_EQ(p.row(17, 57, 63), "      3");
    });
    io.type(" ");
    io.type(" 5");
    EXPECT_EQ(prep::runTallyup(io), 0);
    EXPECT_NE(d.read("VE3ABC-stats.txt").find("Best 60 minutes: 3 contacts (13:58-14:57 UTC)"), std::string::npos)
        << d.read("VE3ABC-stats.txt");
    EXPECT_NE(d.read("VE3ABC-rate.svg").find("</svg>"), std::string::npos);
}

}  // namespace
