// A mixed contest typed through the keyboard; every point file is then checked against a
// count made here, independently, from the contact records alone.
#include <gtest/gtest.h>

#include <map>

#include "logger/startup.h"
#include "tests/logger/harness.h"

using namespace testing_support;

namespace {

// The province a stored Canadian contact counts for: the one its report names, in the logger's
// spelling or RAC's; failing that (a typo), the call area's: the portable prefix after "/", or
// the call's own, where a VE1 station counts only a Maritime province its report holds.
int provinceFromRecord(const std::string& call, const std::string& report) {
    const size_t slash = report.find('/');
    std::string exchange = report.substr(0, slash);
    exchange = exchange.substr(exchange.find('-') == std::string::npos ? exchange.size() : exchange.find('-') + 1);
    exchange = logfiles::trimRight(exchange);
    static const std::map<std::string, int> byText = {
        {"NFLD", logfiles::NF}, {"NL", logfiles::NF}, {"NS", logfiles::NS},  {"NB", logfiles::NB},
        {"PEI", logfiles::PE},  {"PE", logfiles::PE}, {"PQ", logfiles::QU},  {"QC", logfiles::QU},
        {"ONT", logfiles::ON},  {"ON", logfiles::ON}, {"MAN", logfiles::MB}, {"MB", logfiles::MB},
        {"SASK", logfiles::SK}, {"SK", logfiles::SK}, {"ALB", logfiles::AB}, {"AB", logfiles::AB},
        {"BC", logfiles::BC},   {"NT", logfiles::NT}, {"YU", logfiles::YU},  {"YT", logfiles::YU},
        {"NU", logfiles::NU},
    };
    if (auto it = byText.find(exchange); it != byText.end()) return it->second;
    const std::string area = slash != std::string::npos ? logfiles::trimRight(report.substr(slash + 1)) : call.substr(0, 3);
    if (area == "VE1") {
        if (report.find("NS") != std::string::npos) return logfiles::NS;
        if (report.find("NB") != std::string::npos) return logfiles::NB;
        if (report.find("PEI") != std::string::npos) return logfiles::PE;
        return -1;
    }
    static const std::map<std::string, int> byArea = {
        {"VE2", logfiles::QU}, {"VE3", logfiles::ON}, {"VE4", logfiles::MB}, {"VE5", logfiles::SK},
        {"VE6", logfiles::AB}, {"VE7", logfiles::BC}, {"VE8", logfiles::NT}, {"VY1", logfiles::YU},
        {"VY0", logfiles::NU}, {"VO1", logfiles::NF}, {"VO2", logfiles::NF}, {"VY2", logfiles::PE},
    };
    auto it = byArea.find(area);
    return it == byArea.end() ? -1 : it->second;
}

struct Recount {
    double points = 0, contacts = 0, rac = 0, canadian = 0, multipliers = 0;
    std::array<double, logfiles::provinceCount> province{};
    int dx = 0;
};

Recount recount(const std::vector<logfiles::ContactRecord>& records) {
    Recount r;
    for (const auto& rec : records) {
        if (logfiles::isErased(rec)) continue;
        r.points += rec.points;
        r.contacts += 1;
        if (rec.points == 2) ++r.dx;
        if (rec.points == 10) r.canadian += 1;
        if (rec.points == 20) r.rac += 1;
        if (rec.points >= 10) {
            int p = provinceFromRecord(rec.call, rec.report);
            if (p >= 0) r.province[p] += 1;
        }
    }
    for (double v : r.province) r.multipliers += v > 0;
    return r;
}

}  // namespace

TEST(MixedContest, PointFilesAgreeWithTheContactRecords) {
    LoggerRig rig;
    writeFreshFileSet(rig.dir, "40CW.BND");
    plat::ScriptedPlatform& io = rig.io;
    io.setClock(2026, 7, 1, 18, 12, 0);
    io.type("VE3AAA\r\r\r\r\r");
    io.type("VE3RAC\r\r\r\r\r");
    io.type("DL1ABC\r59912\r\r\r");
    io.type("VEO1AB\r5993\r\r\r");          // corrected to VE01AB/MM: DX exchange, Canadian points
    io.type("VE1AAA\r\rNS\r\r\r");
    io.type("VE1BBB\r\rNFLD\r\r\r");        // no province for a VE1 that names none of NS, NB, PEI
    io.type("VO1AAA\r\r\r\r\r");
    io.type("CK2ABC\r2\r\r\r\r\r");         // special prefix, call area 2
    io.type("VA1XYZ\r1\r\rNS\r\r\r");       // call area 1: the province is typed
    io.type("W1AW/VE3\r\r\r\r\r");
    io.type("VE3AAA\rx");                   // a dupe, refused
    io.type("VE7ZZZ\r\r\r\r\r");
    io.press(kb::home);                     // carried to phone at once: still needed there
    io.type("\r\r\r\r\r");
    io.press(kb::pgUp);                     // back on 40CW by now; up to 20PH
    io.type("VY1AA\r\r\r\r\r");
    io.type("JA1XX\r5912\r\r\r");
    io.press(kb::pgUp);                     // 20CW
    io.type("VE9AB\r\r\r\r\r");
    io.type("VE3RAC\r\r\r\r\r");            // no dupe on another band
    io.type("VE3ZZ\r\r");                     // the inserted ONT typed over: counted for QC
    io.press(kb::backspace, 3);
    io.type("QC\r\r\r");
    io.type("VE1BNL\r\rNL\r\r\r");           // RAC's spelling of today
    io.type("VE1QQ/VE5\r\r\r\r\r");          // 599-SK/VE5: the call area fits the record
    io.type("VE1WW/W4\r59934\r\r\r");         // a VE1 station abroad sends a serial number
    io.type("W2XX/VE0\r5995\r\r\r");          // maritime mobile: Canadian points, no DX serial
    io.type("VE4QQ\r\r");                     // a typo, cut where it names no province: the call area counts
    io.press(kb::backspace, 3);
    io.type("MNA\r\r\r");
    io.press(kb::altQ);
    io.type("Y");
    ASSERT_EQ(logger::startLogger(io).code, 0);

    int totalDx = 0, totalContacts = 0;
    for (std::string_view base : logfiles::standardBases) {
        std::string file = std::string(base) + ".BND";
        auto records = logfiles::readAllContacts(rig.dir.path(), file).value;
        auto tally = logfiles::readPointTally(rig.dir.path(), logfiles::pointFileName(file)).value;
        Recount r = recount(records);
        SCOPED_TRACE(file);
        EXPECT_EQ(tally.points, r.points);
        EXPECT_EQ(tally.contacts, r.contacts);
        EXPECT_EQ(tally.racStations, r.rac);
        EXPECT_EQ(tally.canadianNoRac, r.canadian);
        EXPECT_EQ(tally.multipliers, r.multipliers);
        for (int p = 0; p < logfiles::provinceCount; ++p) EXPECT_EQ(tally.province[p], r.province[p]) << p;
        totalDx += r.dx;
        totalContacts += static_cast<int>(r.contacts);
    }
    EXPECT_EQ(totalContacts, 22);
    EXPECT_EQ(totalDx, 3);
    EXPECT_EQ(logfiles::readPresentBand(rig.dir.path()).value.dxSerial, 1 + totalDx);

    auto cw40 = logfiles::readAllContacts(rig.dir.path(), "40CW.BND").value;
    ASSERT_EQ(cw40.size(), 11u);
    EXPECT_EQ(cw40[3].call, "VE01AB/MM");
    EXPECT_EQ(cw40[3].points, 10);
    EXPECT_EQ(cw40[7].call, "CK2ABC");
    EXPECT_EQ(cw40[7].report, "599-PQ     ");
    EXPECT_EQ(cw40[8].call, "VA1XYZ");
    EXPECT_EQ(cw40[8].report, "599-NS     ");
    EXPECT_EQ(cw40[9].call, "W1AW");
    auto ph40 = logfiles::readAllContacts(rig.dir.path(), "40PH.BND").value;
    ASSERT_EQ(ph40.size(), 1u);
    EXPECT_EQ(ph40[0].call, "VE7ZZZ");
    EXPECT_EQ(ph40[0].report, "59-BC      ");
    auto cw20 = logfiles::readAllContacts(rig.dir.path(), "20CW.BND").value;
    ASSERT_EQ(cw20.size(), 8u);
    EXPECT_EQ(cw20[2].report, "599-QC     ");
    EXPECT_EQ(cw20[3].report, "599-NL     ");
    EXPECT_EQ(cw20[4].report, "599-SK/VE5 ");
    EXPECT_EQ(cw20[5].report, "599-#34/W4 ");
    EXPECT_EQ(cw20[5].points, 2);
    EXPECT_EQ(cw20[6].points, 10);
    EXPECT_EQ(cw20[7].report, "599-MA     ");  // the field took the typo as far as it names a province
    auto tally = logfiles::readPointTally(rig.dir.path(), "20CW.PNT").value;
    for (int p : {logfiles::QU, logfiles::NF, logfiles::SK, logfiles::MB, logfiles::NB, logfiles::ON})
        EXPECT_EQ(tally.province[p], 1) << p;
}
