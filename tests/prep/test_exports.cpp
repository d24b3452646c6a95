// The Cabrillo 3.0 and ADIF writers on their own: a stored record of every kind the logger
// writes to its QSO line and its ADIF record, the header for each category code, and the time
// order across bands. The files as menu item 3 writes them are in test_mailin.cpp.
#include <gtest/gtest.h>

#include <algorithm>

#include "common/sidefile.h"
#include "prep/adif.h"
#include "prep/cabrillo.h"
#include "prep/cabrillo3.h"
#include "prep/score.h"
#include "prep/summary.h"
#include "tests/prep/prep_support.h"

namespace {

using namespace prep_test;
using testing_support::TempDir;

// The base entry for the tests below, which take a copy and change only the fields their case is
// about. Its province and call turn up in nearly every expected line, so a change here means
// changing the expected texts too.
prep::EntryInfo station() {
    prep::EntryInfo e;
    e.month = "07";
    // Contacts without a usable UTC in a side line are dated with this, which is why the expected
    // lines carry 1999 while other tests give saves of 2026.
    e.contestDate = "1999-07-01";
    e.chiefCall = "VE3ABC";
    e.province = "ON";
    e.operatorClass = "S";
    e.bandClass = "A";
    e.powerWord = "HIGH";
    e.categoryCode = prep::singleAllHigh;
    return e;
}

// Builds a contact by hand, without reading a log. `report` is the received text with the exchange
// after a dash, as in "599-ONT", and `sent` is the bare report given. No side line is set, so the
// writers have neither a mode, a serial number nor a save date to go by.
prep::LoggedContact contact(std::string_view log, std::string call, std::string report, std::string sent,
                            std::string time, std::string frequency = "") {
    // The record's frequency is eight characters wide. "50125.0" has seven and gets one blank
    // behind it, " 14025.6" has eight and stays as it is, and the default "" becomes eight blanks,
    // a contact without a frequency. A longer text would be cut.
    frequency.resize(8, ' ');
    return {std::string(log), logfiles::ContactRecord{call, report, sent, time, frequency, 10}};
}

// The same with the radio's mode at the save in its side line.
prep::LoggedContact worked(prep::LoggedContact c, std::string mode) {
    // The side line carries the contact's own call and the live state, as a line must for the
    // reader to attach it. Its `utc` stays empty, so these contacts keep the entry's contest date.
    sidefile::Entry line;
    line.call = c.record.call;
    line.state = sidefile::live;
    line.mode = std::move(mode);
    c.side = line;
    return c;
}

// The fields of an ADIF record as NAME=value, blank-separated, each length checked against
// its data; the fields every record of the station shares are left out.
std::string adifFields(const std::string& record) {
    // Walks the record tag by tag. A malformed tag doesn't stop the test here but adds a remark to
    // the result, so that the comparison in the caller fails and shows where. Of the tags without
    // a colon, `<EOR>` alone passes without a remark.
    std::string out;
    size_t p = 0;
    while ((p = record.find('<', p)) != std::string::npos) {
        size_t colon = record.find(':', p), close = record.find('>', p);
        if (close == std::string::npos) return out + " (no '>')";
        // A colon behind the '>' belongs to a later tag, so this tag has no length of its own.
        if (colon == std::string::npos || colon > close) {
            if (record.compare(p, close - p + 1, "<EOR>") != 0) out += " (a field without length)";
            p = close + 1;
            continue;
        }
        const std::string name = record.substr(p + 1, colon - p - 1);
        const size_t length = std::stoul(record.substr(colon + 1, close - colon - 1));
        // The value is cut by its stated length, not at the next '<'. For "<CALL:6>VE3XYZ " the
        // colon is at 5 and the '>' at 7, so the name is the 4 characters from 1, the value the 6
        // from 8, and a blank must stand at 14.
        const std::string value = record.substr(close + 1, length);
        // The size is compared first because `substr` silently shortens a value that runs past the
        // end of the record. The second test then can't start beyond the end, where `compare`
        // would throw.
        if (value.size() != length || record.compare(close + 1 + length, 1, " ") != 0) out += " (bad length)";
        // Going on behind the value keeps a '<' inside the data from being read as a tag.
        p = close + 1 + length;
        // The jump to `next` leaves this inner loop and skips the append in one go; a `continue`
        // here would merely try the next shared name. Fields dropped here are invisible to
        // comparisons of the result, so tests that care about them search the raw record.
        for (const char* shared : {"QSO_DATE", "CONTEST_ID", "STATION_CALLSIGN", "OPERATOR", "MY_STATE", "STX_STRING"})
            if (name == shared) goto next;
        out += (out.empty() ? "" : " ") + name + "=" + value;
    // The empty statement gives the label something to stand on before the closing brace.
    next:;
    }
    return out;
}

// One stored contact with the texts expected from both writers, so that a new kind of record needs
// just a new row.
struct RecordCase {
    const char* what;
    prep::LoggedContact c;
    // The whole line, without trailing blanks. The frequency column falls back to a fixed figure
    // for the log's band, such as 7000 for 40 m. A radio's frequency on HF is rounded to whole
    // kHz, 14025.6 to 14026, but 7025.0 in a 20 m log is passed over for 14000. On 6 m and 2 m the
    // column stays 50 and 144 even when the radio gave a frequency.
    const char* qsoLine;
    // The record as `adifFields` returns it, in the writer's order. FREQ is in MHz, so 50125.0
    // becomes 50.125 and 14025.6 becomes 14.0256; it is absent when the record has no frequency or
    // one outside the log's band.
    const char* adif;
};

TEST(Exports, EachStoredRecordToItsQsoLineAndAdifRecord) {
    // The exchange decides the received fields. "599-#123" is a serial number and gives SRX=123;
    // "599-ONT" is a province and gives ON as both SRX_STRING and STATE; "59-XPE" matches no
    // province, so it is passed on as SRX_STRING without a STATE. What follows a slash belongs to
    // the call: VE3XYZ with "599-#12/W4" becomes VE3XYZ/W4 with serial 12. Old abbreviations come
    // out in today's form, PQ as QC and YU as YT.
    const RecordCase cases[] = {
        {"Canadian", contact("40CW", "VE3XYZ", "599-ONT", "599", "14:05"),
         "QSO:  7000 CW 1999-07-01 1405 VE3ABC        599 ON     VE3XYZ        599 ON",
         "CALL=VE3XYZ TIME_ON=1405 BAND=40m MODE=CW RST_SENT=599 RST_RCVD=599 SRX_STRING=ON STATE=ON"},
        {"RAC station", contact("20PH", "VE3RAC", "59-ONT", "59", "14:06"),
         "QSO: 14000 PH 1999-07-01 1406 VE3ABC        59  ON     VE3RAC        59  ON",
         "CALL=VE3RAC TIME_ON=1406 BAND=20m MODE=SSB RST_SENT=59 RST_RCVD=59 SRX_STRING=ON STATE=ON"},
        {"DX serial", contact("15CW", "DL1ABC", "599-#123", "599", "14:07"),
         "QSO: 21000 CW 1999-07-01 1407 VE3ABC        599 ON     DL1ABC        599 123",
         "CALL=DL1ABC TIME_ON=1407 BAND=15m MODE=CW RST_SENT=599 RST_RCVD=599 SRX=123"},
        {"portable in Canada", contact("80PH", "VE7ABC", "59-ONT/VE3", "59", "14:08"),
         "QSO:  3500 PH 1999-07-01 1408 VE3ABC        59  ON     VE7ABC/VE3    59  ON",
         "CALL=VE7ABC/VE3 TIME_ON=1408 BAND=80m MODE=SSB RST_SENT=59 RST_RCVD=59 SRX_STRING=ON STATE=ON"},
        {"portable outside Canada", contact("20CW", "VE3XYZ", "599-#12/W4", "599", "14:09"),
         "QSO: 14000 CW 1999-07-01 1409 VE3ABC        599 ON     VE3XYZ/W4     599 12",
         "CALL=VE3XYZ/W4 TIME_ON=1409 BAND=20m MODE=CW RST_SENT=599 RST_RCVD=599 SRX=12"},
        {"VE0 maritime mobile", contact("10CW", "VE0ABC/MM", "599-#5", "599", "14:10"),
         "QSO: 28000 CW 1999-07-01 1410 VE3ABC        599 ON     VE0ABC/MM     599 5",
         "CALL=VE0ABC/MM TIME_ON=1410 BAND=10m MODE=CW RST_SENT=599 RST_RCVD=599 SRX=5"},
        {"special prefix", contact("40PH", "CK2ABC", "59-PQ", "59", "14:11"),
         "QSO:  7000 PH 1999-07-01 1411 VE3ABC        59  ON     CK2ABC        59  QC",
         "CALL=CK2ABC TIME_ON=1411 BAND=40m MODE=SSB RST_SENT=59 RST_RCVD=59 SRX_STRING=QC STATE=QC"},
        {"6 m with a radio's frequency", contact("6CW", "VE3AAA", "599-ONT", "599", "14:12", "50125.0"),
         "QSO:    50 CW 1999-07-01 1412 VE3ABC        599 ON     VE3AAA        599 ON",
         "CALL=VE3AAA TIME_ON=1412 BAND=6m MODE=CW FREQ=50.125 RST_SENT=599 RST_RCVD=599 SRX_STRING=ON STATE=ON"},
        {"2 m", contact("2PH", "VE2BBB", "59-PQ", "59", "14:13"),
         "QSO:   144 PH 1999-07-01 1413 VE3ABC        59  ON     VE2BBB        59  QC",
         "CALL=VE2BBB TIME_ON=1413 BAND=2m MODE=SSB RST_SENT=59 RST_RCVD=59 SRX_STRING=QC STATE=QC"},
        {"HF with a radio's frequency", contact("20CW", "K1ABC", "599-#7", "599", "14:14", " 14025.6"),
         "QSO: 14026 CW 1999-07-01 1414 VE3ABC        599 ON     K1ABC         599 7",
         "CALL=K1ABC TIME_ON=1414 BAND=20m MODE=CW FREQ=14.0256 RST_SENT=599 RST_RCVD=599 SRX=7"},
        {"a frequency outside the log's band", contact("20CW", "K2ABC", "599-#8", "599", "14:15", "7025.0"),
         "QSO: 14000 CW 1999-07-01 1415 VE3ABC        599 ON     K2ABC         599 8",
         "CALL=K2ABC TIME_ON=1415 BAND=20m MODE=CW RST_SENT=599 RST_RCVD=599 SRX=8"},
        {"Newfoundland", contact("160CW", "VO1AA", "599-NFLD", "599", "14:16"),
         "QSO:  1800 CW 1999-07-01 1416 VE3ABC        599 ON     VO1AA         599 NL",
         "CALL=VO1AA TIME_ON=1416 BAND=160m MODE=CW RST_SENT=599 RST_RCVD=599 SRX_STRING=NL STATE=NL"},
        {"a typed old abbreviation", contact("40CW", "VE1XX", "599-NF", "599", "14:17"),
         "QSO:  7000 CW 1999-07-01 1417 VE3ABC        599 ON     VE1XX         599 NL",
         "CALL=VE1XX TIME_ON=1417 BAND=40m MODE=CW RST_SENT=599 RST_RCVD=599 SRX_STRING=NL STATE=NL"},
        {"Yukon", contact("20PH", "VY1AB", "59-YU", "59", "14:18"),
         "QSO: 14000 PH 1999-07-01 1418 VE3ABC        59  ON     VY1AB         59  YT",
         "CALL=VY1AB TIME_ON=1418 BAND=20m MODE=SSB RST_SENT=59 RST_RCVD=59 SRX_STRING=YT STATE=YT"},
        {"a text that names no province", contact("20PH", "VE1ZZ", "59-XPE", "59", "14:19"),
         "QSO: 14000 PH 1999-07-01 1419 VE3ABC        59  ON     VE1ZZ         59  XPE",
         "CALL=VE1ZZ TIME_ON=1419 BAND=20m MODE=SSB RST_SENT=59 RST_RCVD=59 SRX_STRING=XPE"},
        {"text typed on after the province by an older run", contact("20PH", "VE6XYZ", "59-ALBVE1", "59", "14:19"),
         "QSO: 14000 PH 1999-07-01 1419 VE3ABC        59  ON     VE6XYZ        59  AB",
         "CALL=VE6XYZ TIME_ON=1419 BAND=20m MODE=SSB RST_SENT=59 RST_RCVD=59 SRX_STRING=AB STATE=AB"},
        {"a report without exchange", contact("40CW", "DL2ABC", "599", "599", "14:20"),
         "QSO:  7000 CW 1999-07-01 1420 VE3ABC        599 ON     DL2ABC        599",
         "CALL=DL2ABC TIME_ON=1420 BAND=40m MODE=CW RST_SENT=599 RST_RCVD=599"},
        // The mode as worked, from the radio's at the save: phone in the Cabrillo log, FM, AM or
        // SSB in the ADIF file; a mode of the other kind, or a data mode, leaves the log's.
        {"FM", worked(contact("2PH", "VE3FM", "59-ONT", "59", "14:21", "146520.0"), "FM"),
         "QSO:   144 PH 1999-07-01 1421 VE3ABC        59  ON     VE3FM         59  ON",
         "CALL=VE3FM TIME_ON=1421 BAND=2m MODE=FM FREQ=146.520 RST_SENT=59 RST_RCVD=59 SRX_STRING=ON STATE=ON"},
        {"AM", worked(contact("80PH", "VE3AM", "59-ONT", "59", "14:22"), "AM"),
         "QSO:  3500 PH 1999-07-01 1422 VE3ABC        59  ON     VE3AM         59  ON",
         "CALL=VE3AM TIME_ON=1422 BAND=80m MODE=AM RST_SENT=59 RST_RCVD=59 SRX_STRING=ON STATE=ON"},
        {"LSB", worked(contact("40PH", "VE3SB", "59-ONT", "59", "14:23"), "LSB"),
         "QSO:  7000 PH 1999-07-01 1423 VE3ABC        59  ON     VE3SB         59  ON",
         "CALL=VE3SB TIME_ON=1423 BAND=40m MODE=SSB RST_SENT=59 RST_RCVD=59 SRX_STRING=ON STATE=ON"},
        {"CW reversed", worked(contact("40CW", "VE3CR", "599-ONT", "599", "14:24"), "CWR"),
         "QSO:  7000 CW 1999-07-01 1424 VE3ABC        599 ON     VE3CR         599 ON",
         "CALL=VE3CR TIME_ON=1424 BAND=40m MODE=CW RST_SENT=599 RST_RCVD=599 SRX_STRING=ON STATE=ON"},
        {"a phone mode in a CW log", worked(contact("20CW", "VE3UC", "599-ONT", "599", "14:25"), "USB"),
         "QSO: 14000 CW 1999-07-01 1425 VE3ABC        599 ON     VE3UC         599 ON",
         "CALL=VE3UC TIME_ON=1425 BAND=20m MODE=CW RST_SENT=599 RST_RCVD=599 SRX_STRING=ON STATE=ON"},
        {"a data mode", worked(contact("20PH", "VE3PK", "59-ONT", "59", "14:26"), "PKTUSB"),
         "QSO: 14000 PH 1999-07-01 1426 VE3ABC        59  ON     VE3PK         59  ON",
         "CALL=VE3PK TIME_ON=1426 BAND=20m MODE=SSB RST_SENT=59 RST_RCVD=59 SRX_STRING=ON STATE=ON"},
    };
    const prep::EntryInfo e = station();
    for (const RecordCase& c : cases) {
        // Names the row in the failure message, since the same expectations run for each of them.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(prep::cabrillo3QsoLine(e, c.c), c.qsoLine);
        const std::string record = prep::adifRecord(e, c.c);
        // `adifFields` checks the lengths as well: a field whose length is off adds a remark to
        // the text and breaks this equality.
        EXPECT_EQ(adifFields(record), c.adif);
        // The fields every record of the station shares.
        EXPECT_NE(record.find(" <QSO_DATE:8>19990701 <TIME_ON:4>"), std::string::npos) << record;
        EXPECT_NE(record.find(" <STX_STRING:2>ON "), std::string::npos) << record;
        // Pins the order of the closing fields and the CR LF after `<EOR>`, which the flattened
        // text above can't show.
        EXPECT_TRUE(record.ends_with(" <CONTEST_ID:14>RAC-CANADA-DAY <STATION_CALLSIGN:6>VE3ABC <OPERATOR:6>VE3ABC "
                                     "<MY_STATE:2>ON <EOR>\r\n"))
            << record;
    }
}

// A station outside Canada, and a maritime mobile one, sent each contact its serial number:
// that is the exchange sent in both Cabrillo logs and ADIF's STX, with no province of the
// station's anywhere; the header says DX, the summary outside Canada. A contact the logger gave
// no number (logged under another setting) keeps the province column.
TEST(Exports, AStationThatSendsSerialNumbers) {
    // The province is filled in although the station sends serials, so that the checks below can
    // tell whether it leaks into the exchange or the header.
    prep::EntryInfo w1 = station();
    w1.chiefCall = "W1AW";
    w1.province = "CT";
    w1.sendsSerials = true;
    prep::EntryInfo ve0 = station();
    ve0.chiefCall = "VE0ABC";
    ve0.province = "NS";
    ve0.sendsSerials = true;

    auto sent = [](prep::LoggedContact c, int serial) {
        // An empty side line has to be put in place first, because the assignments after it write
        // through `c.side`.
        c.side = sidefile::Entry{};
        c.side->call = c.record.call;
        c.side->state = std::string(sidefile::live);
        // The number is stored in the side line's own text form, and each writer shapes it again:
        // serial 1 is expected as 001 in the Cabrillo exchange and as 1 in STX.
        c.side->serial = serials::serialValue(serial);
        return c;
    };
    const prep::LoggedContact first = sent(contact("40CW", "VE3XYZ", "599-ONT", "599", "14:05"), 1);
    // Serial 1234 shows that three digits are a minimum width: the fourth is kept, and the worked
    // call stays in its column.
    const prep::LoggedContact later = sent(contact("20PH", "K1ABC", "59-#12", "59", "14:06"), 1234);
    const prep::LoggedContact none = contact("40CW", "VE3AAA", "599-ONT", "599", "14:07");

    EXPECT_EQ(prep::cabrillo3QsoLine(w1, first), "QSO:  7000 CW 1999-07-01 1405 W1AW          599 001    VE3XYZ        599 ON");
    EXPECT_EQ(prep::cabrillo3QsoLine(w1, later), "QSO: 14000 PH 1999-07-01 1406 W1AW          59  1234   K1ABC         59  12");
    EXPECT_EQ(prep::cabrillo3QsoLine(w1, none), "QSO:  7000 CW 1999-07-01 1407 W1AW          599 CT     VE3AAA        599 ON");
    // This writer takes the log's name, the record and the serial as separate arguments, so the
    // number is passed in and not taken from the side line. Its line also keeps the blanks behind
    // the received exchange, which the 3.0 line drops.
    EXPECT_EQ(prep::cabrilloQsoLine(w1, "40CW", first.record, 1),
              "QSO:  7000 CW 1999-07-01 1405 W1AW          599 001    VE3XYZ        599 ON     ");
    EXPECT_EQ(prep::cabrillo3QsoLine(ve0, first), "QSO:  7000 CW 1999-07-01 1405 VE0ABC        599 001    VE3XYZ        599 ON");

    for (const prep::EntryInfo* e : {&w1, &ve0}) {
        SCOPED_TRACE(e->chiefCall);
        const std::string record = prep::adifRecord(*e, first);
        EXPECT_EQ(adifFields(record), "CALL=VE3XYZ TIME_ON=1405 BAND=40m MODE=CW RST_SENT=599 RST_RCVD=599 STX=1 "
                                      "SRX_STRING=ON STATE=ON");
        // `adifFields` leaves out STX_STRING and MY_STATE as shared fields, so the equality above
        // would hold even if they were written. Searching the raw record is what proves them
        // absent.
        EXPECT_EQ(record.find("STX_STRING"), std::string::npos) << record;
        EXPECT_EQ(record.find("MY_STATE"), std::string::npos) << record;
        // "STX" is also the start of STX_STRING, so one search rules out both. A contact without a
        // number thus sends no exchange field in ADIF, though its QSO line shows the province.
        EXPECT_EQ(prep::adifRecord(*e, none).find("STX"), std::string::npos);

        const std::string header = prep::cabrillo3Header(*e, 0, {first});
        EXPECT_NE(header.find("\r\nLOCATION: DX\r\n"), std::string::npos) << header;
        EXPECT_EQ(header.find("CLUB:"), std::string::npos) << header;  // no club named
        EXPECT_EQ(prep::cabrilloHeader(*e, 0).find("CLUB:"), std::string::npos);
        const std::string summary = prep::summaryText(*e, prep::ScoreFigures{}, "07-02-1999");
        EXPECT_NE(summary.find("\r\nOperating as  : an individual entry\r\n"), std::string::npos) << summary;
        // The line end is left out of the searched text, unlike in the check before it, because
        // the VE0 station's summary has further words about its location, checked below.
        EXPECT_NE(summary.find("\r\nLocation      : outside Canada"), std::string::npos) << summary;
    }
    // The VE0 station's address stays in its province; the W1AW one's is outside Canada.
    EXPECT_NE(prep::cabrillo3Header(ve0, 0, {}).find("\r\nADDRESS-STATE-PROVINCE: NS\r\nADDRESS-POSTALCODE: \r\n"
                                                     "ADDRESS-COUNTRY: Canada\r\n"),
              std::string::npos);
    EXPECT_NE(prep::cabrillo3Header(w1, 0, {}).find("\r\nADDRESS-COUNTRY: \r\n"), std::string::npos);
    EXPECT_NE(prep::summaryText(ve0, prep::ScoreFigures{}, "07-02-1999").find("(VE0, maritime mobile)"),
              std::string::npos);

    // A station in Canada says where it is and names no serial; a club is named when there is one.
    prep::EntryInfo ve3 = station();
    // `station` names no club, so this is the one entry here whose headers may hold a CLUB line.
    ve3.clubName = "Radio Club";
    EXPECT_NE(prep::cabrillo3Header(ve3, 0, {}).find("\r\nLOCATION: ON\r\n"), std::string::npos);
    EXPECT_NE(prep::cabrillo3Header(ve3, 0, {}).find("\r\nCLUB: Radio Club\r\n"), std::string::npos);
    EXPECT_NE(prep::cabrilloHeader(ve3, 0).find("\r\nCLUB: Radio Club\r\n"), std::string::npos);
    EXPECT_EQ(prep::summaryText(ve3, prep::ScoreFigures{}, "07-02-1999").find("Location"), std::string::npos);
}

// Erased records and records set aside are no contacts; the logs come in BandList order, each
// once whatever the spelling of its entries; a missing one is empty and stays missing.
TEST(Exports, TheContactListSkipsErasedRecordsAndRecordsSetAside) {
    // 2CW.BND is listed but never written, and 40CW.BND is listed twice in different case, so the
    // list must yield two logs from four entries.
    TempDir d;
    d.write("BandList.Dat", bandList({"20PH.BND", "2CW.BND", "40CW.BND", "40cw.bnd"}));
    // Two erased records stand between good ones, so reading must go on past them. The last two
    // records are the ones set aside: one ends in the figure 30000, the other has an escape
    // sequence for a call.
    d.write("20PH.BND", record("VE3AAA", "59-ONT", "59", "14:00", 10) + erased() +
                            record("VE3BBB", "59-ONT", "59", "14:02", 10) + erased() +
                            record("VE3CCC", "59-ONT", "59", "14:03", 30000) + record("\x1b[2J", "59-ONT", "59", "14:04", 10));
    // This contact is earlier than those on 20 m and still comes last in the expected list.
    // Reading keeps BandList order; sorting by time is left to the writers.
    d.write("40CW.BND", erased() + record("K1ABC", "599-#1", "599", "13:00", 2));
    prep::ContactListReading list = prep::readLoggedContacts(d.path());
    ASSERT_EQ(list.error, FileError::none);
    std::string seen;
    // Joining log and call into one text checks the number of contacts, their order and the log
    // each came from in a single comparison.
    for (const prep::LoggedContact& c : list.contacts) seen += c.logName + ":" + c.record.call + " ";
    EXPECT_EQ(seen, "20PH:VE3AAA 20PH:VE3BBB 40CW:K1ABC ");
    // Reading must not create the log that is missing.
    EXPECT_FALSE(d.has("2CW.BND"));
}

// A contact's date is the UTC date of its save where its side line gives one for the time the
// record holds; else the contest's date of the entry answers, as before there were side lines.
TEST(Exports, TheDateOfTheSaveComesFromTheSideLine) {
    TempDir d;
    d.write("BandList.Dat", bandList({"40CW.BND"}));
    struct Case {
        const char* call;
        const char* time;
        const char* lineCall;  // the side line's call; null: no line
        const char* utc;
        std::string_view state;
        const char* typed;
        const char* date;  // the date the files give the contact
    };
    // The save's date counts when the side line is attached, its time wasn't typed, and its UTC
    // shows the record's hour and minute. 14:05 with a save at 14:05:09 matches, as seconds don't
    // matter; 14:12 with a save at 14:13 doesn't, and the contact falls back to 1999-07-01. A
    // typed time falls back even when the minutes agree.
    const Case cases[] = {
        {"VE3AAA", "14:05", "VE3AAA", "2026-07-01T14:05:09Z", sidefile::live, "", "2026-07-01"},
        {"VE3BBB", "23:58", "VE3BBB", "2026-07-02T00:03:00Z", sidefile::live, "1", "1999-07-01"},  // typed later
        {"VE3GGG", "14:11", "VE3GGG", "2026-07-01T14:11:00Z", sidefile::live, "1", "1999-07-01"},  // typed, same minute
        {"VE3HHH", "14:12", "VE3HHH", "2026-07-01T14:13:00Z", sidefile::live, "", "1999-07-01"},  // another minute
        {"VE3CCC", "14:07", "VE3ZZZ", "2026-07-01T14:07:00Z", sidefile::live, "", "1999-07-01"},  // another call's line
        {"VE3DDD", "14:08", nullptr, "", sidefile::live, "", "1999-07-01"},
        {"VE3EEE", "14:09", "VE3EEE", "2026-07-01T14:09:00Z", sidefile::deleted, "", "1999-07-01"},
        {"VE3FFF", "14:10", "VE3FFF", "2026-7-1T14:10:00Z", sidefile::live, "", "1999-07-01"},  // no UTC of that form
    };
    std::string log, side = std::string(sidefile::firstLine) + "\n";
    int n = 0;
    for (const Case& c : cases) {
        log += record(c.call, "599-ONT", "599", c.time, 10);
        // Counted before the test for a missing line, because a side line refers to its record by
        // number, starting at 1. VE3DDD is record 6 and has no line, and VE3EEE's must still say
        // 7.
        ++n;
        if (!c.lineCall) continue;
        sidefile::Entry e;
        e.call = c.lineCall;
        e.utc = c.utc;
        e.state = std::string(c.state);
        e.typed = c.typed;
        side += sidefile::encodeLine(n, e);
    }
    d.write("40CW.BND", log);
    d.write("40CW.QSD", side);
    prep::ContactListReading list = prep::readLoggedContacts(d.path());
    ASSERT_EQ(list.error, FileError::none);
    // Fatal on a mismatch, since the next lines index into the list by case.
    ASSERT_EQ(list.contacts.size(), std::size(cases));
    // VE3BBB's line is attached although its time doesn't match the record's. A differing time
    // affects just the date that the writers choose.
    EXPECT_TRUE(list.contacts[0].side && list.contacts[1].side);
    // These are VE3CCC, VE3DDD and VE3EEE: a line for another call, no line, and a deleted line.
    // The reader leaves the contact without a side line in each case.
    EXPECT_FALSE(list.contacts[4].side || list.contacts[5].side || list.contacts[6].side);

    const prep::EntryInfo e = station();
    const std::string cabrillo3 = prep::cabrillo3Text(e, 0, list.contacts);
    const std::string cabrillo2 = prep::cabrilloText(e, 0, list.contacts);
    const std::string adif = prep::adifText(e, list.contacts, "20260702 120000");
    // Returns the line around the first occurrence of the call, which is enough because each call
    // is worked once. On the first line `rfind` finds nothing and adding 1 wraps to 0, the start
    // of the text. A call that isn't there gives an empty line, so the expectation on it fails.
    auto lineOf = [](const std::string& text, const std::string& call) {
        const size_t at = text.find(call);
        if (at == std::string::npos) return std::string();
        const size_t start = text.rfind('\n', at) + 1;
        return text.substr(start, text.find('\n', at) - start);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        // ADIF writes dates without dashes: "1999-07-01" becomes 19990701, the eight characters
        // its tag announces.
        std::string digits = c.date;
        digits.erase(std::remove(digits.begin(), digits.end(), '-'), digits.end());
        EXPECT_NE(lineOf(cabrillo3, c.call).find(std::string(" CW ") + c.date + " "), std::string::npos) << lineOf(cabrillo3, c.call);
        EXPECT_NE(lineOf(cabrillo2, c.call).find(std::string(" CW ") + c.date + " "), std::string::npos) << lineOf(cabrillo2, c.call);
        EXPECT_NE(lineOf(adif, c.call).find("<QSO_DATE:8>" + digits + " "), std::string::npos) << lineOf(adif, c.call);
    }
}

// `second` is the band class of a single operator but the transmitter class of a multi-operator
// entry, so "S" means a different field depending on `op`. A multi-operator entry keeps the band
// class "A" from `station`.
prep::EntryInfo category(const char* op, const char* second, const char* band, const char* power, prep::CategoryCode code) {
    prep::EntryInfo e = station();
    e.operatorClass = op;
    if (std::string(op) == "S") e.bandClass = second;
    else e.transmitterClass = second;
    e.singleBand = band;
    e.powerWord = power;
    e.categoryCode = code;
    // Set for single operators too, whose OPERATORS line must still name the chief operator alone.
    // Slot 1 stays empty so that the multi-operator cases show the gap being skipped: VE3ABC VE3XX
    // VA3YY.
    e.otherOperators[0] = "VE3XX";
    e.otherOperators[2] = "VA3YY";
    return e;
}

// The category lines between CATEGORY-OPERATOR and CATEGORY-TRANSMITTER, and OPERATORS.
std::string categoryLines(const std::string& header) {
    std::string out;
    // Takes the header one CR LF at a time; text after the last line end is not looked at.
    for (size_t p = 0, end; (end = header.find("\r\n", p)) != std::string::npos; p = end + 2) {
        std::string line = header.substr(p, end - p);
        // The lines are kept in the order of the header, so the expected texts fix that order
        // along with the values.
        if (line.starts_with("CATEGORY-") || line.starts_with("OPERATORS:")) out += line + "|";
    }
    return out;
}

TEST(Exports, TheHeaderForEachCategoryCode) {
    // One phone and one CW contact, which makes the mode MIXED in each case of the table.
    const std::vector<prep::LoggedContact> mixed = {contact("20PH", "VE3AAA", "59-ONT", "59", "14:00"),
                                                    contact("20CW", "VE3AAA", "599-ONT", "599", "14:01")};
    // Two codes don't settle the power by themselves. For the single band the entry's own word is
    // written, here QRP, while the multi-transmitter entry's "ANY" comes out as HIGH. A single
    // band "20" is written as 20M, and an entry without one as ALL.
    const std::pair<prep::EntryInfo, const char*> cases[] = {
        {category("S", "A", "", "HIGH", prep::singleAllHigh),
         "CATEGORY-OPERATOR: SINGLE-OP|CATEGORY-BAND: ALL|CATEGORY-POWER: HIGH|CATEGORY-MODE: MIXED|"
         "CATEGORY-TRANSMITTER: ONE|OPERATORS: VE3ABC|"},
        {category("S", "A", "", "LOW", prep::singleAllLow),
         "CATEGORY-OPERATOR: SINGLE-OP|CATEGORY-BAND: ALL|CATEGORY-POWER: LOW|CATEGORY-MODE: MIXED|"
         "CATEGORY-TRANSMITTER: ONE|OPERATORS: VE3ABC|"},
        {category("S", "A", "", "QRP", prep::singleAllQrp),
         "CATEGORY-OPERATOR: SINGLE-OP|CATEGORY-BAND: ALL|CATEGORY-POWER: QRP|CATEGORY-MODE: MIXED|"
         "CATEGORY-TRANSMITTER: ONE|OPERATORS: VE3ABC|"},
        {category("S", "S", "20", "QRP", prep::singleBandAny),
         "CATEGORY-OPERATOR: SINGLE-OP|CATEGORY-BAND: 20M|CATEGORY-POWER: QRP|CATEGORY-MODE: MIXED|"
         "CATEGORY-TRANSMITTER: ONE|OPERATORS: VE3ABC|"},
        {category("M", "S", "", "LOW", prep::multiSingleLow),
         "CATEGORY-OPERATOR: MULTI-OP|CATEGORY-BAND: ALL|CATEGORY-POWER: LOW|CATEGORY-MODE: MIXED|"
         "CATEGORY-TRANSMITTER: ONE|OPERATORS: VE3ABC VE3XX VA3YY|"},
        {category("M", "S", "", "HIGH", prep::multiSingleHigh),
         "CATEGORY-OPERATOR: MULTI-OP|CATEGORY-BAND: ALL|CATEGORY-POWER: HIGH|CATEGORY-MODE: MIXED|"
         "CATEGORY-TRANSMITTER: ONE|OPERATORS: VE3ABC VE3XX VA3YY|"},
        {category("M", "M", "", "ANY", prep::multiMultiAny),
         "CATEGORY-OPERATOR: MULTI-OP|CATEGORY-BAND: ALL|CATEGORY-POWER: HIGH|CATEGORY-MODE: MIXED|"
         "CATEGORY-TRANSMITTER: UNLIMITED|OPERATORS: VE3ABC VE3XX VA3YY|"},
    };
    for (const auto& [e, want] : cases) {
        SCOPED_TRACE(e.categoryCode);
        EXPECT_EQ(categoryLines(prep::cabrillo3Header(e, 952, mixed)), want);
    }
    // The mode follows the logs that hold contacts.
    const prep::EntryInfo e = station();
    EXPECT_NE(prep::cabrillo3Header(e, 0, {mixed[0]}).find("\r\nCATEGORY-MODE: SSB\r\n"), std::string::npos);
    EXPECT_NE(prep::cabrillo3Header(e, 0, {mixed[1]}).find("\r\nCATEGORY-MODE: CW\r\n"), std::string::npos);

    // The contest from the month, the location and the score as RAC's robot reads them.
    prep::EntryInfo winter = station();
    winter.month = "12";
    // The old abbreviation must come out as QC both in LOCATION and in the address.
    winter.province = "PQ";
    const std::string header = prep::cabrillo3Header(winter, 1234567, mixed);
    // The line ends are part of the searched texts, so a longer value or a tag that merely ends
    // alike doesn't match. START-OF-LOG has none in front, as it opens the log.
    for (const char* line : {"START-OF-LOG: 3.0\r\n", "\r\nCONTEST: CANADA-WINTER\r\n", "\r\nLOCATION: QC\r\n",
                             "\r\nCLAIMED-SCORE: 1234567\r\n", "\r\nADDRESS-STATE-PROVINCE: QC\r\n",
                             "\r\nADDRESS-COUNTRY: Canada\r\n"})
        EXPECT_NE(header.find(line), std::string::npos) << line;
    EXPECT_NE(prep::cabrillo3Header(station(), 0, {}).find("\r\nCONTEST: CANADA-DAY\r\n"), std::string::npos);
}

// Contacts of every band in the order they were made; the same minute keeps BandList order.
TEST(Exports, TimeOrderAcrossBands) {
    // Listed in BandList order, with the earliest contact in the last log and 14:10 in both 20PH
    // and 40CW. None has a side line, so they share one date and the time alone decides.
    const std::vector<prep::LoggedContact> logs = {
        contact("20PH", "VE3AAA", "59-ONT", "59", "14:10"), contact("20PH", "VE3BBB", "59-ONT", "59", "15:00"),
        contact("40CW", "VE3CCC", "599-ONT", "599", "14:05"), contact("40CW", "VE3DDD", "599-ONT", "599", "14:10"),
        contact("2PH", "VE3EEE", "59-ONT", "59", "00:30"),
    };
    const prep::EntryInfo e = station();
    // Collects the six characters behind each occurrence of `before`; the worked calls here are
    // therefore six long.
    auto calls = [](const std::string& text, const std::string& before) {
        std::string out;
        for (size_t p = text.find(before); p != std::string::npos; p = text.find(before, p + 1))
            out += text.substr(p + before.size(), 6) + " ";
        return out;
    };
    // VE3AAA stands before VE3DDD because the sort must be stable: both were made at 14:10, and
    // 20PH comes before 40CW in the list.
    const std::string order = "VE3EEE VE3CCC VE3AAA VE3DDD VE3BBB ";
    // The marker is the sent province padded to its column, directly before the worked call. The
    // received ON ends its line, without the blanks, and so isn't matched.
    EXPECT_EQ(calls(prep::cabrillo3Text(e, 0, logs), "ON     "), order);
    EXPECT_EQ(calls(prep::adifText(e, logs, "20260702 093000"), "<CALL:6>"), order);
}

}  // namespace
