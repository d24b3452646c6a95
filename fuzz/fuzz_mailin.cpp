// The mail-in writers on entry information, score figures and contacts from the input: the
// records hold any bytes a contact file may hold, with a serial number sent or none, the entry
// any text. Each of the four texts is
// CR LF lines of printable ASCII (the summary ends its page with a form feed); a Cabrillo 2.0
// QSO line has its 80 columns; the Cabrillo files hold one QSO line per contact between their
// first and last lines; the ADIF file reads back field by field, each value as long as its
// length says, one record per contact. And over a contest directory from the input: tallyup's
// claimed score is the recount of the records it exports, whatever the point files say, a log
// BandList names twice is counted once, and the point files carry the recount afterwards.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include <algorithm>
#include <cctype>
#include <map>

#include "common/logfiles.h"
#include "common/rules.h"
#include "common/serials.h"
#include "fuzz/fuzzdir.h"
#include "prep/cabrillo3.h"
#include "prep/display.h"
#include "prep/exportdata.h"
#include "prep/mailin.h"
#include "prep/score.h"
#include "prep/summary.h"

using fuzzing::check;

namespace {

bool rarely(FuzzedDataProvider& in, int oneIn) { return in.ConsumeIntegralInRange(0, oneIn - 1) == oneIn - 1; }

// Mostly the text the entry screens would give, now and then any bytes.
std::string text(FuzzedDataProvider& in, std::string_view usual, size_t length = 40) {
    return rarely(in, 3) ? in.ConsumeRandomLengthString(length) : std::string(usual);
}

prep::EntryInfo entry(FuzzedDataProvider& in) {
    prep::EntryInfo e;
    e.contest = text(in, "C");
    e.year = text(in, "2026");
    e.month = in.ConsumeBool() ? "07" : text(in, "12");
    e.day = text(in, "01");
    e.contestDate = e.year + "-" + e.month + "-" + e.day;
    e.clubName = text(in, "Maple Leaf Contest Club");
    e.categoryText = text(in, "Single Operator All Bands High Power");
    e.operatorClass = text(in, in.ConsumeBool() ? "S" : "M");
    e.bandClass = text(in, in.ConsumeBool() ? "A" : "S");
    e.transmitterClass = text(in, in.ConsumeBool() ? "S" : "M");
    e.singleBand = text(in, "20");
    e.powerAnswer = text(in, "H");
    e.powerWord = text(in, in.ConsumeBool() ? "HIGH" : "LOW");
    e.categoryCode = static_cast<prep::CategoryCode>(in.ConsumeIntegralInRange(0, 8));
    e.chiefCall = text(in, "VE3ABC", 14);
    e.chiefName = text(in, "Jane Operator");
    for (std::string& o : e.otherOperators)
        if (rarely(in, 4)) o = text(in, "VE3XYZ", 14);
    for (const std::string& o : e.otherOperators)
        if (!o.empty()) e.operatorList += (e.operatorList.empty() ? "" : ", ") + o;
    e.street = text(in, "123 Main Street");
    e.city = text(in, "Ottawa");
    e.province = text(in, in.ConsumeBool() ? "ON" : "ONT", 8);
    e.postalCode = text(in, "K1A 0A1", 10);
    e.sendsSerials = in.ConsumeBool();
    return e;
}

// A number as a point file may give it.
double fileNumber(FuzzedDataProvider& in) {
    if (rarely(in, 8)) return in.ConsumeFloatingPointInRange(-logfiles::maxFileNumber, logfiles::maxFileNumber);
    return static_cast<double>(in.ConsumeIntegralInRange(0, 2000));
}

prep::ScoreFigures score(FuzzedDataProvider& in) {
    prep::ScoreFigures f;
    const int logs = in.ConsumeIntegralInRange(0, 20);
    for (int i = 0; i < logs; ++i) {
        prep::LogFigures lf;
        lf.name = text(in, logfiles::standardBases[in.ConsumeIntegralInRange<size_t>(0, 15)], 16);
        lf.entry = lf.name + ".BND";
        for (double& p : lf.tally.province) p = fileNumber(in);
        lf.tally.points = fileNumber(in);
        lf.tally.multipliers = fileNumber(in);
        lf.tally.contacts = fileNumber(in);
        lf.tally.racStations = fileNumber(in);
        lf.tally.canadianNoRac = fileNumber(in);
        f.points += lf.tally.points;
        f.multipliers += lf.tally.multipliers;
        f.contacts += lf.tally.contacts;
        f.rac += lf.tally.racStations;
        f.canadian += lf.tally.canadianNoRac;
        f.logs.push_back(lf);
    }
    return f;
}

std::vector<prep::LoggedContact> contacts(FuzzedDataProvider& in) {
    std::vector<prep::LoggedContact> out;
    const int count = in.ConsumeIntegralInRange(0, 40);
    for (int i = 0; i < count; ++i) {
        prep::LoggedContact c;
        c.logName = text(in, logfiles::standardBases[in.ConsumeIntegralInRange<size_t>(0, 15)], 12);
        // Any 41 bytes, as a contact file may hold them.
        logfiles::RecordBytes b{};
        const std::string bytes = in.ConsumeBytesAsString(b.size());
        std::copy(bytes.begin(), bytes.end(), b.begin());
        c.record = logfiles::decodeContact(b);
        if (logfiles::isErased(c.record)) continue;
        if (in.ConsumeBool()) {
            sidefile::Entry line;
            line.serial = std::to_string(in.ConsumeIntegralInRange(1, serials::maxSerial));
            c.side = line;
        }
        out.push_back(c);
    }
    return out;
}

// The lines of a text, each of printable ASCII and ended by CR LF; formFeedLast: the last line
// is the form feed that ends the summary's page.
std::vector<std::string_view> linesOf(std::string_view t, bool formFeedLast) {
    check(t.size() >= 2 && t.ends_with("\r\n"), "a text ends with CR LF");
    std::vector<std::string_view> lines;
    size_t from = 0;
    while (from < t.size()) {
        const size_t cr = t.find("\r\n", from);
        check(cr != std::string_view::npos, "every line ends with CR LF");
        lines.push_back(t.substr(from, cr - from));
        from = cr + 2;
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        if (formFeedLast && i + 1 == lines.size()) {
            check(lines[i] == "\f", "the summary ends with a form feed");
            continue;
        }
        for (unsigned char c : lines[i]) check(c >= 0x20 && c <= 0x7e, "no control byte in a line");
    }
    return lines;
}

size_t qsoLines(const std::vector<std::string_view>& lines) {
    size_t n = 0;
    for (std::string_view l : lines) n += l.starts_with("QSO:");
    return n;
}

void checkCabrillo2(std::string_view t, size_t contacts) {
    std::vector<std::string_view> lines = linesOf(t, false);
    check(lines.front() == "START-OF-LOG: 2.0" && lines.back() == "END-OF-LOG:", "Cabrillo 2.0 begins and ends");
    check(qsoLines(lines) == contacts, "one Cabrillo 2.0 QSO line per contact");
    for (std::string_view l : lines) {
        if (!l.starts_with("QSO:") || l.size() == 80) continue;
        std::fprintf(stderr, "%.*s\n", static_cast<int>(l.size()), l.data());
        check(false, "a Cabrillo 2.0 QSO line has its 80 columns");
    }
}

void checkCabrillo3(std::string_view t, size_t contacts) {
    std::vector<std::string_view> lines = linesOf(t, false);
    check(lines.front() == "START-OF-LOG: 3.0" && lines.back() == "END-OF-LOG:", "Cabrillo 3.0 begins and ends");
    check(qsoLines(lines) == contacts, "one Cabrillo 3.0 QSO line per contact");
}

// Reads the ADIF file as a reader does: after <EOH>, data specifiers <NAME:length> each
// followed by exactly length characters, records ended by <EOR>.
void checkAdif(std::string_view t, size_t contacts) {
    linesOf(t, false);
    const size_t eoh = t.find("<EOH>");
    check(eoh != std::string_view::npos, "an ADIF header");
    size_t p = eoh + 5, records = 0, fields = 0;
    while (true) {
        while (p < t.size() && (t[p] == ' ' || t[p] == '\r' || t[p] == '\n')) ++p;
        if (p == t.size()) break;
        check(t[p] == '<', "an ADIF data specifier");
        const size_t close = t.find('>', p);
        check(close != std::string_view::npos, "an ADIF data specifier ends");
        const std::string_view tag = t.substr(p + 1, close - p - 1);
        p = close + 1;
        if (tag == "EOR") {
            ++records;
            fields = 0;
            continue;
        }
        const size_t colon = tag.find(':');
        check(colon != std::string_view::npos && colon > 0, "an ADIF field has a name and a length");
        size_t length = 0;
        for (char c : tag.substr(colon + 1)) {
            check(c >= '0' && c <= '9', "an ADIF length is digits");
            length = length * 10 + static_cast<size_t>(c - '0');
        }
        check(length > 0 && p + length <= t.size(), "an ADIF value within the file");
        p += length;
        check(p < t.size() && t[p] == ' ', "a blank after each ADIF value");
        ++fields;
    }
    check(fields == 0, "the last ADIF record is ended");
    check(records == contacts, "one ADIF record per contact");
}

// Contacts as saves write them, of every class, and now and then with other points.
const logfiles::ContactRecord savedContacts[] = {
    {"VE3ABC", "599-ONT", "599", "14:05", "", 10},   {"W1AW", "599-#1", "599", "14:06", "14025.0", 2},
    {"VE7RAC", "599-BC", "599", "14:07", "", 20},    {"VE1XYZ", "599-NS", "599", "14:08", "", 10},
    {"CK2ABC", "59-PQ", "59", "14:09", "", 10},      {"VE3XYZ", "599-#12/W4", "599", "14:10", "", 2},
    {"VE0ABC/MM", "599-#3", "599", "14:11", "", 10}, {"W1AW", "599-ONT/VE3", "599", "14:12", "", 10},
    {"VO1AA", "599-NFLD", "599", "14:13", "", 10},   {"K1RAC", "599-ONT/VE3", "599", "14:14", "", 20},
};

// A contest directory from the input; the logs BandList names, as it names them.
std::vector<std::string> contestDirectory(FuzzedDataProvider& in) {
    fuzzing::clearDir();
    std::vector<std::string> listed;
    const int logs = in.ConsumeIntegralInRange(0, 6);
    for (int i = 0; i < logs; ++i) {
        const std::string name = std::string(logfiles::standardBases[in.ConsumeIntegralInRange<size_t>(0, 15)]) + ".BND";
        if (std::find(listed.begin(), listed.end(), name) != listed.end()) continue;
        listed.push_back(name);
        std::string records;
        const int count = in.ConsumeIntegralInRange(0, 12);
        for (int k = 0; k < count; ++k) {
            logfiles::ContactRecord r = savedContacts[in.ConsumeIntegralInRange<size_t>(0, std::size(savedContacts) - 1)];
            if (rarely(in, 6)) r.points = in.ConsumeIntegral<int16_t>();
            logfiles::RecordBytes b = logfiles::encodeContact(r);
            if (rarely(in, 6)) {
                const std::string bytes = in.ConsumeBytesAsString(b.size());
                std::copy(bytes.begin(), bytes.end(), b.begin());
            }
            records.append(reinterpret_cast<const char*>(b.data()), b.size());
        }
        if (rarely(in, 8)) records += in.ConsumeRandomLengthString(40);  // a part-record after them
        if (!rarely(in, 8)) fuzzing::putFile(name, records);
        // The point file counts the records, or says anything, or is not there.
        const std::string pointFile = logfiles::pointFileName(name);
        switch (in.ConsumeIntegralInRange(0, 3)) {
            case 0: break;
            case 1: fuzzing::putFile(pointFile, in.ConsumeRandomLengthString(120)); break;
            default: {
                logfiles::PointTally t;
                t.points = fileNumber(in);
                t.contacts = fileNumber(in);
                for (double& p : t.province) p = rarely(in, 3) ? fileNumber(in) : 0;
                t.multipliers = rules::multipliersOf(t);
                fuzzing::putFile(pointFile, logfiles::encodePointTally(t));
            }
        }
    }
    std::vector<std::string> entries = listed;
    if (!listed.empty() && rarely(in, 3)) {
        std::string again = listed[in.ConsumeIntegralInRange<size_t>(0, listed.size() - 1)];
        for (char& c : again) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        entries.push_back(again);  // the same log in another letter case
    }
    std::string bandList;
    for (const std::string& e : entries) bandList += "\"" + e + "\"\r\n";
    fuzzing::putFile(std::string(logfiles::bandListFile), bandList);
    return listed;
}

void checkClaim(FuzzedDataProvider& in) {
    const std::vector<std::string> logs = contestDirectory(in);
    const std::string& dir = fuzzing::dataDir();
    const std::string band = !logs.empty() && rarely(in, 3) ? std::to_string(logfiles::bandNumber(logs.front())) : "";
    const Result<prep::ScoreReading> reading = prep::readScoreFigures(dir, band);
    check(reading.ok(), "the score of a readable directory");
    const prep::ContactListReading list = prep::readLoggedContacts(dir);
    check(list.error == FileError::none, "the contacts of a readable directory");

    std::map<std::string, std::vector<logfiles::ContactRecord>> exported;
    for (const prep::LoggedContact& c : list.contacts) exported[c.logName].push_back(c.record);
    double points = 0, multipliers = 0, contacts = 0;
    for (const auto& [name, records] : exported) {
        check(rules::recount(records, {}).setAside.empty(), "no record set aside is exported");
        if (!rules::countsForEntry(name + ".BND", band)) continue;
        const logfiles::PointTally t = rules::recountTally(records, {});
        points += t.points;
        multipliers += t.multipliers;
        contacts += t.contacts;
    }
    const prep::ScoreFigures& f = reading.value.figures;
    check(f.logs.size() == logs.size(), "each log once");
    check(f.contacts == contacts, "the claimed contacts are the exported ones");
    check(f.claimed() == rules::claimedScore(points, multipliers), "the claimed score is the recount of the exported records");
    const std::string cabrillo = prep::cabrillo3Text(prep::EntryInfo{}, f.claimed(), list.contacts);
    char claimed[64];
    std::snprintf(claimed, sizeof claimed, "%.0f", f.claimed());
    check(cabrillo.find("\r\nCLAIMED-SCORE: " + std::string(claimed) + "\r\n") != std::string::npos,
          "CLAIMED-SCORE is the claimed score");

    // The point files carry the recount afterwards: the logger shows what tallyup claims.
    prep::keepRecounts(dir, reading.value);
    for (const std::string& name : logs) {
        if (!logfiles::exists(dir, name)) continue;
        const Result<std::vector<logfiles::ContactRecord>> records = logfiles::readAllContacts(dir, name);
        const Result<logfiles::PointTally> t = logfiles::readPointTally(dir, logfiles::pointFileName(name));
        check(t.ok() && rules::sameCount(t.value, rules::recountTally(records.value, {})), "the point file holds the recount");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const prep::EntryInfo e = entry(in);
    const prep::ScoreFigures f = score(in);
    const std::vector<prep::LoggedContact> list = contacts(in);
    const prep::MailIn m{e, f, list, "07-01-2026", "20260701 180000"};

    for (const prep::MailInFormat& format : prep::mailInFormats) {
        const std::string t = format.text(m);
        if (format.extension == ".sum") linesOf(t, true);
        if (format.extension == ".cbr") checkCabrillo2(t, list.size());
        if (format.extension == ".log") checkCabrillo3(t, list.size());
        if (format.extension == ".adi") checkAdif(t, list.size());
    }

    // The file names and the messages that name them.
    if (std::optional<std::string> base = prep::outputBase(e.chiefCall))
        check(logfiles::isPlainName(*base + ".sum"), "an output base is a plain name");
    for (const prep::LoggedContact& c : list) {
        const std::string msg = prep::fileFailureMessage(fuzzing::dataDir(), "NOT WRITTEN, cannot read ", c.logName + ".BND",
                                                         FileError::accessDenied, ".") +
                                std::string(prep::pressAnyKey);
        check(msg.size() <= 79, "a failure message fits row 25");
    }
    checkClaim(in);
    return 0;
}
