// The files menu item 3 writes, read back by a reader we did not write: trustedqsl's library,
// which signs logs for the Logbook of the World. What it makes of each contact of the
// Cabrillo 3.0 log and the ADIF file must be what the operator logged.
//
// tqsl knows no "CANADA-DAY" or "CANADA-WINTER": its contest list spells the RAC contests with
// blanks ("RAC CANADA DAY"), which it cuts at the first blank when it reads a CONTEST line,
// so no file could name them. For a contest it does not know it looks for the one field
// after the sent exchange that looks like a call; the log must give it exactly one.
#include <gtest/gtest.h>

#include <sstream>

#include "prep/tallyup.h"
#include "tests/prep/prep_support.h"
#include "tests/support/tmux.h"

namespace {

using namespace prep_test;
using testing_support::TempDir;

// What tqsl printed for file (a Cabrillo or ADIF file in dir), line by line.
std::vector<std::string> readBack(const TempDir& dir, const std::string& kind, const std::string& file,
                                  const std::string& callField = "") {
    TempDir home;  // tqsl's own directory, so that nothing of the user's is read or written
    const std::string cmd = "TQSLDIR=" + tmux_support::quote(home.path()) + " timeout 30 " +
                            tmux_support::quote(TQSL_READBACK) + " " + kind + " " +
                            tmux_support::quote(dir.file(file)) + " " + callField + " 2>&1";
    int status = -1;
    std::istringstream out(tmux_support::shell(cmd, &status));
    std::vector<std::string> lines;
    for (std::string l; std::getline(out, l);) lines.push_back(l);
    if (status != 0) lines.push_back("exit status " + std::to_string(status));
    return lines;
}

// One contact of every kind the logger stores, on six bands, with an erased record and two
// frequencies a radio supplied.
void contestLogs(const TempDir& d) {
    const std::vector<std::string> logs = {"20PH.BND", "40CW.BND", "40PH.BND", "10CW.BND", "6CW.BND", "2PH.BND"};
    d.write("BandList.Dat", bandList(logs));
    auto withFrequency = [](std::string r, std::string_view khz) { return r.replace(31, khz.size(), khz); };
    d.write("20PH.BND", record("VE3RAC", "59-ONT", "59", "14:00", 20) + erased() +
                            withFrequency(record("K1ABC", "59-#12", "59", "14:10", 2), "14250.0"));
    d.write("40CW.BND", record("VE3XYZ", "599-ONT", "599", "14:02", 10) + record("VO1AA", "599-NFLD", "599", "14:03", 10));
    d.write("40PH.BND", record("VE7ABC", "59-ONT/VE3", "59", "14:04", 10) + record("CK2ABC", "59-PQ", "59", "14:05", 10));
    d.write("10CW.BND", record("VE0ABC/MM", "599-#3", "599", "14:06", 10));
    d.write("6CW.BND", withFrequency(record("VE3AAA", "599-ONT", "599", "14:07", 10), "50125.0"));
    d.write("2PH.BND", record("VE2BBB", "59-PQ", "59", "14:08", 10));
    pointFilesOfTheRecords(d, logs);
}

// Menu item 3 as an operator reaches it.
void writeMailInFiles(const TempDir& d, const Answers& a) {
    plat::ScriptedPlatform io(d.path());
    io.setClock(2026, 7, 2, 9, 30, 0);
    typeEntry(io, a);
    io.type("3   5");
    ASSERT_EQ(prep::runTallyup(io), 0);
    ASSERT_TRUE(d.has(a.call + ".log"));
}

std::string qso(const std::string& call, const std::string& band, const std::string& mode, const std::string& time,
                const std::string& mhz) {
    return "QSO\tCALL=" + call + "\tBAND=" + band + "\tMODE=" + mode + "\tQSO_DATE=1999-07-01\tTIME_ON=" + time +
           "\tFREQ=" + mhz + "\tMYCALL=VE3ABC";
}

// The contacts in the order they were made.
const std::vector<std::string> canadaDayQsos = {
    qso("VE3RAC", "20M", "SSB", "1400", "14.000000"),    qso("VE3XYZ", "40M", "CW", "1402", "7.000000"),
    qso("VO1AA", "40M", "CW", "1403", "7.000000"),       qso("VE7ABC/VE3", "40M", "SSB", "1404", "7.000000"),
    qso("CK2ABC", "40M", "SSB", "1405", "7.000000"),     qso("VE0ABC/MM", "10M", "CW", "1406", "28.000000"),
    qso("VE3AAA", "6M", "CW", "1407", "50.000000"),      qso("VE2BBB", "2M", "SSB", "1408", "144.000000"),
    qso("K1ABC", "20M", "SSB", "1410", "14.250000"),
};

TEST(Tqsl, ReadsEveryContactOfTheCabrillo3Log) {
    TempDir d;
    contestLogs(d);
    ASSERT_NO_FATAL_FAILURE(writeMailInFiles(d, Answers{}));
    std::vector<std::string> want = {"CONTEST CANADA-DAY"};
    want.insert(want.end(), canadaDayQsos.begin(), canadaDayQsos.end());
    want.push_back("END 9");
    EXPECT_EQ(readBack(d, "cabrillo", "VE3ABC.log"), want);
    // Told where the worked call stands (field 8, as RAC's template has it), tqsl reads the same.
    EXPECT_EQ(readBack(d, "cabrillo", "VE3ABC.log", "8"), want);
}

TEST(Tqsl, ReadsTheWinterContestsName) {
    TempDir d;
    contestLogs(d);
    Answers a;
    a.contest = "W";
    a.day = "12";
    ASSERT_NO_FATAL_FAILURE(writeMailInFiles(d, a));
    const std::vector<std::string> got = readBack(d, "cabrillo", "VE3ABC.log");
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.front(), "CONTEST CANADA-WINTER");
    EXPECT_EQ(got.back(), "END 9");
}

// The Cabrillo 2.0 file stays as it was but for 6 m and 2 m, which tqsl now reads as those
// bands. Its contest name is cut at the blank, which is why the 3.0 log is the one to upload.
TEST(Tqsl, ReadsTheCabrillo2FileWithSixAndTwoMetres) {
    TempDir d;
    contestLogs(d);
    ASSERT_NO_FATAL_FAILURE(writeMailInFiles(d, Answers{}));
    const std::vector<std::string> got = readBack(d, "cabrillo", "VE3ABC.cbr");
    ASSERT_EQ(got.size(), 11u) << ::testing::PrintToString(got);
    EXPECT_EQ(got.front(), "CONTEST Canada");
    EXPECT_EQ(got[7], qso("VE0ABC/MM", "10M", "CW", "1406", "28.000000"));
    EXPECT_EQ(got[8], qso("VE3AAA", "6M", "CW", "1407", "50.000000"));
    EXPECT_EQ(got[9], qso("VE2BBB", "2M", "SSB", "1408", "144.000000"));
    EXPECT_EQ(got.back(), "END 9");
}

std::string adifRecord(const std::string& call, const std::string& time, const std::string& band,
                       const std::string& mode, const std::string& freq, const std::string& rst,
                       const std::string& received) {
    return "RECORD\tCALL=" + call + "\tQSO_DATE=19990701\tTIME_ON=" + time + "\tBAND=" + band + "\tMODE=" + mode +
           (freq.empty() ? "" : "\tFREQ=" + freq) + "\tRST_SENT=" + rst + "\tRST_RCVD=" + rst +
           "\tSTX_STRING=ON\t" + received +
           "\tCONTEST_ID=RAC-CANADA-DAY\tSTATION_CALLSIGN=VE3ABC\tOPERATOR=VE3ABC\tMY_STATE=ON";
}

TEST(Tqsl, ReadsEveryRecordOfTheAdifFile) {
    TempDir d;
    contestLogs(d);
    ASSERT_NO_FATAL_FAILURE(writeMailInFiles(d, Answers{}));
    const std::vector<std::string> want = {
        "HEADER\tADIF_VER=3.1.4\tPROGRAMID=Kestrel Tally-Up\tPROGRAMVERSION=011122\tCREATED_TIMESTAMP=20260702 093000",
        adifRecord("VE3RAC", "1400", "20m", "SSB", "", "59", "SRX_STRING=ON\tSTATE=ON"),
        adifRecord("VE3XYZ", "1402", "40m", "CW", "", "599", "SRX_STRING=ON\tSTATE=ON"),
        adifRecord("VO1AA", "1403", "40m", "CW", "", "599", "SRX_STRING=NL\tSTATE=NL"),
        adifRecord("VE7ABC/VE3", "1404", "40m", "SSB", "", "59", "SRX_STRING=ON\tSTATE=ON"),
        adifRecord("CK2ABC", "1405", "40m", "SSB", "", "59", "SRX_STRING=QC\tSTATE=QC"),
        adifRecord("VE0ABC/MM", "1406", "10m", "CW", "", "599", "SRX=3"),
        adifRecord("VE3AAA", "1407", "6m", "CW", "50.125", "599", "SRX_STRING=ON\tSTATE=ON"),
        adifRecord("VE2BBB", "1408", "2m", "SSB", "", "59", "SRX_STRING=QC\tSTATE=QC"),
        adifRecord("K1ABC", "1410", "20m", "SSB", "14.250", "59", "SRX=12"),
        "END 9",
    };
    EXPECT_EQ(readBack(d, "adif", "VE3ABC.adi"), want);
}

// A station outside Canada, and a maritime mobile one, sent serial numbers: tqsl reads every
// contact of their Cabrillo 3.0 log and ADIF file, the serial number as ADIF's STX, and finds
// the worked call after the "599 001" of the exchange sent.
TEST(Tqsl, ReadsTheSerialNumbersOfAStationThatSendsThem) {
    struct Entrant {
        std::string call, province;
    } entrants[] = {{"W1AW", "CT"}, {"VE0ABC", "NS"}};
    for (const Entrant& who : entrants) {
        SCOPED_TRACE(who.call);
        TempDir d;
        d.write("BandList.Dat", bandList({"20PH.BND", "40CW.BND"}));
        d.write("20PH.PNT", pointLine("10,0,0,0,0,0,1,0,0,0,0,0,0,0,1,1,0,1,0,0"));
        d.write("40CW.PNT", pointLine("12,0,0,0,0,0,1,0,0,0,0,0,0,0,1,2,0,1,0,0"));
        d.write("20PH.BND", record("VE7ABC", "59-ONT/VE3", "59", "14:02", 10));
        d.write("40CW.BND", record("VE3XYZ", "599-ONT", "599", "14:00", 10) + record("K1ABC", "599-#7", "599", "14:01", 2));
        // The numbers as the logger gave them, in the order of the saves.
        d.write("40CW.QSD", sideFile({{"VE3XYZ", 1}, {"K1ABC", 2}}));
        d.write("20PH.QSD", sideFile({{"VE7ABC", 3}}));
        Answers a;
        a.call = who.call;
        a.province = who.province;
        a.club = "";
        ASSERT_NO_FATAL_FAILURE(writeMailInFiles(d, a));

        const std::string log = d.read(who.call + ".log");
        EXPECT_NE(log.find("\r\nLOCATION: DX\r\n"), std::string::npos) << log;
        EXPECT_NE(log.find(" 599 001    VE3XYZ "), std::string::npos) << log;
        EXPECT_NE(log.find(" 59  003    VE7ABC/VE3 "), std::string::npos) << log;
        auto line = [&](const std::string& call, const std::string& band, const std::string& mode,
                        const std::string& time, const std::string& mhz) {
            return "QSO\tCALL=" + call + "\tBAND=" + band + "\tMODE=" + mode + "\tQSO_DATE=1999-07-01\tTIME_ON=" + time +
                   "\tFREQ=" + mhz + "\tMYCALL=" + who.call;
        };
        const std::vector<std::string> cabrillo = {
            "CONTEST CANADA-DAY", line("VE3XYZ", "40M", "CW", "1400", "7.000000"),
            line("K1ABC", "40M", "CW", "1401", "7.000000"), line("VE7ABC/VE3", "20M", "SSB", "1402", "14.000000"),
            "END 3"};
        EXPECT_EQ(readBack(d, "cabrillo", who.call + ".log"), cabrillo);
        EXPECT_EQ(readBack(d, "cabrillo", who.call + ".log", "8"), cabrillo);

        auto adif = [&](const std::string& call, const std::string& time, const std::string& band,
                        const std::string& mode, const std::string& rst, const std::string& stx,
                        const std::string& received) {
            return "RECORD\tCALL=" + call + "\tQSO_DATE=19990701\tTIME_ON=" + time + "\tBAND=" + band + "\tMODE=" + mode +
                   "\tRST_SENT=" + rst + "\tRST_RCVD=" + rst + "\tSTX=" + stx + "\t" + received +
                   "\tCONTEST_ID=RAC-CANADA-DAY\tSTATION_CALLSIGN=" + who.call + "\tOPERATOR=" + who.call;
        };
        EXPECT_EQ(readBack(d, "adif", who.call + ".adi"),
                  (std::vector<std::string>{
                      "HEADER\tADIF_VER=3.1.4\tPROGRAMID=Kestrel Tally-Up\tPROGRAMVERSION=011122\tCREATED_TIMESTAMP=20260702 "
                      "093000",
                      adif("VE3XYZ", "1400", "40m", "CW", "599", "1", "SRX_STRING=ON\tSTATE=ON"),
                      adif("K1ABC", "1401", "40m", "CW", "599", "2", "SRX=7"),
                      adif("VE7ABC/VE3", "1402", "20m", "SSB", "59", "3", "SRX_STRING=ON\tSTATE=ON"),
                      "END 3",
                  }));
    }
}

// The reader is strict enough to matter. A portable station in a province of two letters
// ("599-BC/VE7") keeps its prefix in the Cabrillo 2.0 file's exchange, which then holds a
// second call, and tqsl refuses the file; the 3.0 log puts the prefix with the call.
TEST(Tqsl, RefusesThePortableExchangeOfTheCabrillo2File) {
    TempDir d;
    d.write("BandList.Dat", bandList({"20CW.BND"}));
    d.write("20CW.PNT", pointLine("10,0,0,0,0,0,0,0,0,0,1,0,0,0,1,1,0,1,0,0"));
    d.write("20CW.BND", record("VE3XYZ", "599-BC/VE7", "599", "15:00", 10));
    ASSERT_NO_FATAL_FAILURE(writeMailInFiles(d, Answers{}));
    const std::vector<std::string> cbr = readBack(d, "cabrillo", "VE3ABC.cbr");
    ASSERT_GE(cbr.size(), 2u);
    EXPECT_EQ(cbr.back(), "exit status 256");
    EXPECT_TRUE(cbr[cbr.size() - 2].starts_with("ERROR cabrillo line 14: ")) << cbr[cbr.size() - 2];
    EXPECT_NE(cbr[cbr.size() - 2].find("Unable to find a unique call-worked field"), std::string::npos);
    EXPECT_EQ(readBack(d, "cabrillo", "VE3ABC.log"),
              (std::vector<std::string>{"CONTEST CANADA-DAY", qso("VE3XYZ/VE7", "20M", "CW", "1500", "14.000000"),
                                        "END 1"}));
}

// So is its band check: the 2 m frequency the Cabrillo 2.0 file used to write, "14400", is
// no frequency of any band.
TEST(Tqsl, RefusesTheOldTwoMetreFrequency) {
    TempDir d;
    d.write("2m.cbr", "START-OF-LOG: 2.0\r\nCONTEST: CANADA-DAY\r\nCALLSIGN: VE3ABC\r\n"
                      "QSO: 14400 PH 1999-07-01 0200 VE3ABC        59  ON     VE2BBB        59  QC     \r\n"
                      "END-OF-LOG:\r\n");
    const std::vector<std::string> got = readBack(d, "cabrillo", "2m.cbr");
    ASSERT_GE(got.size(), 2u);
    EXPECT_EQ(got.back(), "exit status 256");
    EXPECT_NE(got[got.size() - 2].find("Cabrillo field data error in BAND field"), std::string::npos) << got[got.size() - 2];
}

}  // namespace
