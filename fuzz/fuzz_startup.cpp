// A contest directory laid out from the input: BandList, Presband.dat, the contact, point and
// side files of the logs they name, Operator.dat and Bonus.Dat, each missing, well formed from
// the input's values (so that the readers accept it and the repair gets to work) or raw bytes.
// The logger starts on it in-process and is told to leave (ALT Q, Y). It must end with a
// status the screen shows, keep its screen model inside 80 x 25, and after a start that
// worked every listed log whose contact file was there must have a point file that counts
// what its records give (the DX serial counter too) and a side file with one line for each of
// its records that describes it, and a second start must change nothing.
// That holds whatever the files said before: the start-up check counts each such log again
// from its records by the rules the saves use (fuzz_scoring checks that a save counts what its
// record counts again), so a point file that disagrees is either rewritten or the start fails.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "common/logfiles.h"
#include "common/rules.h"
#include "common/sidefile.h"
#include "common/strings.h"
#include "common/textfile.h"
#include "fuzz/fuzzdir.h"
#include "logger/startup.h"
#include "platform/scripted.h"

using fuzzing::check;
using logfiles::ContactRecord;
using logfiles::PointTally;

namespace {

// Calls and reports of every kind the rules tell apart: Canadian call areas, the Maritimes
// with and without their province, RAC stations, maritime mobile, DX, special prefixes,
// portable stations, serial numbers.
constexpr std::string_view sampleCalls[] = {
    "VE3ABC", "VA3XYZ", "VE1AA", "VE9ZZ", "VY2PEI", "VO1AA", "VE8NT", "VY0NU", "CY0SI", "VE3RAC",
    "VA7RAC", "VE0MM",  "W1AW",  "DL1ABC", "XM3AA", "CG3AA", "VE1RAC", "K1RAC", "VE"};
constexpr std::string_view sampleReports[] = {
    "599-ONT", "59-NS", "599-NB", "59-PEI", "599-NFLD", "599-#012", "59-#1", "599-QUE",
    "59-ONT/VE3", "599-NS/VE1", "599-BC/VE7", "59", "", "599-", "-NB"};
constexpr std::string_view pointValueTexts[] = {"2,10,10", "10,10,0", "0,0,0", "2,10,-10"};

// The input decides every choice below; once it runs out each choice is 0, so 0 always picks
// the common case and a short input still lays out a directory the logger starts on.
bool rarely(FuzzedDataProvider& in, int oneIn) { return in.ConsumeIntegralInRange(0, oneIn - 1) == oneIn - 1; }

std::string pick(FuzzedDataProvider& in, std::span<const std::string_view> from, size_t rawLength) {
    if (rarely(in, 8)) return in.ConsumeRandomLengthString(rawLength);
    return std::string(from[in.ConsumeIntegralInRange<size_t>(0, from.size() - 1)]);
}

std::string line(std::initializer_list<std::string_view> strings) {
    textfile::LineWriter w;
    for (std::string_view s : strings) w.str(s);
    return w.line();
}

// ---- The directory -------------------------------------------------------------------------

struct Layout {
    std::vector<std::string> bandList;  // as written, when BandList was written from names
    std::string currentFile;
    rules::PointValues values;  // the point values the records are scored with
};

std::string logName(FuzzedDataProvider& in) {
    const std::string base(logfiles::standardBases[in.ConsumeIntegralInRange<size_t>(0, 15)]);
    switch (in.ConsumeIntegralInRange(0, 7)) {
        case 5: {
            std::string lower = base + ".bnd";
            for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            return lower;
        }
        case 6: return in.ConsumeRandomLengthString(8) + ".BND";
        case 7: return in.ConsumeRandomLengthString(16);
        default: return base + ".BND";
    }
}

void writeBandList(FuzzedDataProvider& in, Layout& l) {
    const int kind = in.ConsumeIntegralInRange(0, 9);
    if (kind <= 4) {
        for (std::string_view b : logfiles::standardBases) l.bandList.push_back(std::string(b) + ".BND");
    } else if (kind <= 7) {
        const int count = in.ConsumeIntegralInRange(1, 27);
        for (int i = 0; i < count; ++i) {
            // Now and then a log named again, in the letter case of its first mention or another.
            if (i > 0 && rarely(in, 6)) {
                std::string again = l.bandList[in.ConsumeIntegralInRange(0, i - 1)];
                if (in.ConsumeBool()) again = strings::upper(again);
                l.bandList.push_back(again);
            } else {
                l.bandList.push_back(logName(in));
            }
        }
    }
    if (kind == 8) return fuzzing::putFile("BandList.dat", in.ConsumeRandomLengthString(400));
    if (kind == 9) return;
    std::string bytes;
    for (const std::string& name : l.bandList) bytes += line({name});
    fuzzing::putFile("BandList.dat", bytes);
}

// Line 2's values: mostly ones a record can hold, now and then beyond them or no whole number.
std::string pointValuesText(FuzzedDataProvider& in) {
    const size_t kind = in.ConsumeIntegralInRange<size_t>(0, std::size(pointValueTexts));
    if (kind < std::size(pointValueTexts)) return std::string(pointValueTexts[kind]);
    std::string values;
    for (int i = 0; i < 3; ++i) {
        std::string v;
        if (rarely(in, 16)) {
            v = textfile::LineWriter().num(in.ConsumeFloatingPoint<double>()).line();
            v.resize(v.size() - 2);
        } else {
            const int raw = in.ConsumeIntegralInRange(0, 66000);
            v = std::to_string(raw % 2 ? -(raw + 1) / 2 : raw / 2);
        }
        values += (i ? "," : "") + v;
    }
    return values;
}

void writePresentBand(FuzzedDataProvider& in, Layout& l) {
    const int kind = in.ConsumeIntegralInRange(0, 9);
    switch (in.ConsumeIntegralInRange(0, 2)) {
        case 0:
            if (!l.bandList.empty()) {
                l.currentFile = l.bandList[in.ConsumeIntegralInRange<size_t>(0, l.bandList.size() - 1)];
                break;
            }
            [[fallthrough]];
        case 1: l.currentFile = "40PH.BND"; break;
        default: l.currentFile = logName(in);
    }
    if (kind == 8) return fuzzing::putFile("Presband.dat", in.ConsumeRandomLengthString(200));
    if (kind == 9) return;

    const std::string values = pointValuesText(in);
    const int serial = in.ConsumeIntegralInRange(0, 42);
    std::string op;
    switch (in.ConsumeIntegralInRange(0, 2)) {
        case 0: op = "VE3OP"; break;
        case 1: break;
        default: op = in.ConsumeRandomLengthString(12);
    }
    std::string text = line({l.currentFile, op});
    text.insert(text.size() - 2, "," + std::to_string(serial == 0 ? 1 : serial - 2));
    text += values + "\r\n0,0,0,0,0\r\n" + line({"", "", "", "", ""});
    fuzzing::putFile("Presband.dat", text);

    // The values the logger will score with, when it accepts the file.
    textfile::ItemReader r(values);
    double v[3];
    for (double& x : v)
        if (r.nextNumber(x) != FileError::none) x = 0;
    l.values = rules::PointValues{v[0], v[1], v[2]};
}

// A point value as a record holds it; one that does not fit (Presband.dat is then refused) as 0.
int16_t asPoints(double v) { return v >= INT16_MIN && v <= INT16_MAX ? static_cast<int16_t>(v) : 0; }

int16_t pointsOf(FuzzedDataProvider& in, const rules::PointValues& v) {
    switch (in.ConsumeIntegralInRange(0, 5)) {
        case 0: return asPoints(v.dx);
        case 1: return asPoints(v.canadian);
        case 2: return asPoints(v.canadian + v.racBonus);
        case 3: return static_cast<int16_t>(in.ConsumeIntegralInRange(0, 3) * 2 + 2);  // older values
        default: return in.ConsumeIntegral<int16_t>();
    }
}

std::vector<ContactRecord> records(FuzzedDataProvider& in, const rules::PointValues& v) {
    std::vector<ContactRecord> out;
    const int count = in.ConsumeIntegralInRange(0, 12);
    for (int i = 0; i < count; ++i) {
        if (rarely(in, 10)) {
            out.push_back(logfiles::decodeContact(logfiles::RecordBytes{}));  // erased
            continue;
        }
        ContactRecord r;
        r.call = pick(in, sampleCalls, 9);
        r.report = pick(in, sampleReports, 11);
        r.sent = rarely(in, 4) ? in.ConsumeRandomLengthString(3) : "599";
        r.time = rarely(in, 4) ? in.ConsumeRandomLengthString(8) : "14:05";
        r.frequency = rarely(in, 4) ? in.ConsumeRandomLengthString(8) : "";
        r.points = pointsOf(in, v);
        out.push_back(logfiles::decodeContact(logfiles::encodeContact(r)));
    }
    return out;
}

// A point file: counting the records, new, one contact short (a save cut short), one value
// off, raw bytes or missing.
void writePointFile(FuzzedDataProvider& in, const std::string& name, const std::vector<ContactRecord>& recs,
                    const rules::PointValues& v) {
    const int kind = in.ConsumeIntegralInRange(0, 15);
    if (kind == 14) return;
    if (kind == 13) return fuzzing::putFile(name, in.ConsumeRandomLengthString(120));
    PointTally t = rules::recountTally(recs, v);
    if (kind == 9) t = logfiles::newPointTally();
    if (kind == 10 && !recs.empty()) t = rules::recountTally({recs.begin(), recs.end() - 1}, v);
    if (kind == 11) {
        t.province[in.ConsumeIntegralInRange(0, logfiles::provinceCount - 1)] += 1;
        t.points += in.ConsumeIntegralInRange(-20, 20);
    }
    if (kind == 12) t.contacts += 1;
    fuzzing::putFile(name, logfiles::encodePointTally(t));
}

// A side file: missing, a line for each record, one of them lost or another call's, lines
// beyond the log or no longer in force, a part line, or raw bytes.
void writeSideFile(FuzzedDataProvider& in, const std::string& name, const std::vector<ContactRecord>& recs) {
    const int kind = in.ConsumeIntegralInRange(0, 7);
    if (kind == 0) return;
    if (kind == 7) return fuzzing::putFile(name, in.ConsumeRandomLengthString(200));
    std::string bytes = std::string(sidefile::firstLine) + "\n";
    for (size_t i = 0; i < recs.size(); ++i) {
        sidefile::Entry e;
        e.call = recs[i].call;
        e.utc = "2026-07-01T14:05:00Z";
        e.rev = std::to_string(1 + i);
        e.id = std::string(32, static_cast<char>('a' + i % 6));
        e.state = std::string(logfiles::isErased(recs[i]) ? sidefile::deleted : sidefile::live);
        if (kind >= 2 && rarely(in, 3)) {
            if (in.ConsumeBool()) continue;  // lost
            e.call = pick(in, sampleCalls, 9);
        }
        bytes += sidefile::encodeLine(static_cast<int>(i) + 1, e);
    }
    if (kind == 3) bytes += "99 call=K1A state=live\n";
    if (kind == 4 && !recs.empty()) bytes += "1 call=" + sidefile::escape(recs[0].call) + " state=deleted\n";
    if (kind == 5) bytes += "3 call=VE";
    fuzzing::putFile(name, bytes);
}

// The contact and point files of every log BandList or Presband.dat names, one file per
// name whatever its letter case, since the programs match names loosely.
void writeLogs(FuzzedDataProvider& in, const Layout& l) {
    std::vector<std::string> logs = l.bandList;
    logs.push_back(l.currentFile);
    std::set<std::string> done;
    for (const std::string& name : logs) {
        if (!logfiles::isPlainName(name) || !done.insert(strings::upper(name)).second) continue;
        std::vector<ContactRecord> recs;
        const int kind = in.ConsumeIntegralInRange(0, 7);
        if (kind <= 6) {
            recs = records(in, l.values);
            std::string bytes;
            for (const ContactRecord& r : recs) {
                logfiles::RecordBytes b = logfiles::encodeContact(r);
                bytes.append(b.begin(), b.end());
            }
            if (kind == 6) bytes += in.ConsumeRandomLengthString(40);  // a record cut short
            // A log without contacts has mostly never been opened: no contact file yet.
            if (!bytes.empty() || kind == 5) fuzzing::putFile(name, bytes);
        } else {
            fuzzing::putFile(name, in.ConsumeRandomLengthString(200));
        }
        const std::string pointFile = logfiles::pointFileName(name);
        if (logfiles::isPlainName(pointFile) && done.insert(strings::upper(pointFile)).second)
            writePointFile(in, pointFile, recs, l.values);
        const std::string sideFile = logfiles::sideFileName(name);
        if (logfiles::isPlainName(sideFile) && done.insert(strings::upper(sideFile)).second)
            writeSideFile(in, sideFile, recs);
    }
}

void writeOthers(FuzzedDataProvider& in) {
    const std::string first = line({"17:00:00", "OPERATOR", "FIRST-OP"});
    switch (in.ConsumeIntegralInRange(0, 3)) {
        case 0: fuzzing::putFile("Operator.dat", first); break;
        case 1: fuzzing::putFile("Operator.dat", first + line({"17:05:00", "VE3OP", "40PH.BND"})); break;
        case 2: break;
        default: fuzzing::putFile("Operator.dat", in.ConsumeRandomLengthString(120));
    }
    switch (in.ConsumeIntegralInRange(0, 3)) {
        case 0: fuzzing::putFile("Bonus.Dat", ""); break;
        case 1: fuzzing::putFile("Bonus.Dat", line({"RAC"})); break;
        case 2: break;
        default: fuzzing::putFile("Bonus.Dat", in.ConsumeRandomLengthString(20));
    }
}

// ---- The checks ------------------------------------------------------------------------------

void checkScreen(const text::Screen& s) {
    check(s.row >= 1 && s.row <= text::rows && s.col >= 1 && s.col <= text::cols + 1, "cursor inside the screen");
    check(s.windowTop >= 1 && s.windowTop <= s.windowBottom && s.windowBottom <= text::rows, "text window inside the screen");
    check(s.fg < 32 && s.bg < 16, "colours in range");
    for (const text::Cell& c : s.cells) check(c.fg < 32 && c.bg < 16, "cell colours in range");
}

std::map<std::string, std::string> snapshot() {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(fuzzing::dataDir())) {
        const std::string name = entry.path().filename().string();
        Result<std::string> bytes = logfiles::readFile(fuzzing::dataDir(), name);
        files[name] = bytes.ok() ? bytes.value : "(unreadable)";
    }
    return files;
}

// With KESTREL_FUZZ_SHOW set, the directory is printed before and after each start, so that
// a failing input can be read.
void show(const char* when) {
    if (!std::getenv("KESTREL_FUZZ_SHOW")) return;
    std::fprintf(stderr, "---- %s\n", when);
    for (const auto& [name, bytes] : snapshot()) {
        std::string shown;
        for (unsigned char c : bytes) {
            char buf[8];
            std::snprintf(buf, sizeof buf, c >= 32 && c < 127 ? "%c" : "\\x%02x", c);
            shown += buf;
        }
        std::fprintf(stderr, "%s: %s\n", name.c_str(), shown.c_str());
    }
}

logger::ExitStatus start() {
    show("before the start");
    plat::ScriptedPlatform io(fuzzing::dataDir());
    io.check([](plat::ScriptedPlatform& p) { checkScreen(p.screen); });
    io.press(kb::altQ);
    io.check([](plat::ScriptedPlatform& p) { checkScreen(p.screen); });
    io.type("Y");
    logger::ExitStatus status = logger::startLogger(io);
    checkScreen(io.screen);
    show(status.message.c_str());
    if (status.code != 0) {
        // A failed start says which error ended it, on the screen too.
        check(status.code == 1 && status.message.starts_with("Error "), "a failed start says its error");
        // A long message runs on from row 1 to the rows below it.
        std::string shown;
        for (int r = 1; r <= text::rows; ++r) shown += io.row(r);
        check(shown.starts_with(status.message), "the error on the screen");
    }
    return status;
}

bool sameCounts(const PointTally& a, const PointTally& b) {
    return a.points == b.points && a.province == b.province && a.multipliers == b.multipliers &&
           a.contacts == b.contacts && a.racStations == b.racStations && a.canadianNoRac == b.canadianNoRac;
}

// After a start that worked: every listed log whose contact file was there before the start
// has a point file that counts its records, and the DX serial counter counts their DX
// contacts. A log that shares its point file with another is left out: no count can be right
// for both.
void checkCounts(const std::set<std::string>& before) {
    const std::string& dir = fuzzing::dataDir();
    Result<logfiles::PresentBandState> pb = logfiles::readPresentBand(dir);
    Result<std::vector<std::string>> list = logfiles::readBandList(dir);
    check(pb.ok() && list.ok(), "Presband.dat and BandList read after a start");
    const rules::PointValues values = rules::pointValues(pb.value);
    const std::string bonus = logfiles::readBonusText(dir);

    std::map<std::string, std::set<std::string>> logsOfPointFile;
    for (const std::string& name : list.value)
        if (before.count(strings::upper(name)))
            logsOfPointFile[strings::upper(logfiles::pointFileName(name))].insert(strings::upper(name));

    double serial = 1;
    std::set<std::string> counted;
    for (const std::string& name : list.value) {
        if (!before.count(strings::upper(name)) || !counted.insert(strings::upper(name)).second) continue;
        Result<std::vector<ContactRecord>> recs = logfiles::readAllContacts(dir, name);
        check(recs.ok(), "a contact file reads after a start");
        serial += rules::recount(recs.value, values, bonus).dxContacts;
        Result<sidefile::Reading> side = sidefile::read(dir, name);
        check(side.ok() && side.value.compact, "a listed log's side file reads whole after a start");
        for (size_t i = 0; i < recs.value.size(); ++i) {
            const std::optional<sidefile::Entry> e = side.value.log.at(static_cast<int>(i) + 1);
            check(logfiles::isErased(recs.value[i]) ? !e || sidefile::describes(*e, recs.value[i])
                                                    : e && sidefile::describes(*e, recs.value[i]),
                  "every record has a side line of its own after a start");
        }
        const std::string pointFile = logfiles::pointFileName(name);
        Result<PointTally> tally = logfiles::readPointTally(dir, pointFile);
        check(tally.ok(), "a listed point file reads after a start");
        if (logsOfPointFile[strings::upper(pointFile)].size() > 1) continue;
        if (!sameCounts(tally.value, rules::recountTally(recs.value, values, bonus))) {
            std::fprintf(stderr, "%s: %s counted as %s", name.c_str(), logfiles::encodePointTally(tally.value).c_str(),
                         logfiles::encodePointTally(rules::recountTally(recs.value, values, bonus)).c_str());
            check(false, "a point file counts its records after a start");
        }
    }
    // A file's 0 is a counter never set, which loading takes as 1.
    const double stored = pb.value.dxSerial == 0 ? 1 : pb.value.dxSerial;
    // The class of a record comes from its call and report: whatever the point values.
    check(stored == serial, "the DX serial counter counts the DX records");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::clearDir();
    FuzzedDataProvider in(data, size);
    Layout layout;
    writeBandList(in, layout);
    writePresentBand(in, layout);
    writeLogs(in, layout);
    writeOthers(in);

    std::set<std::string> before;
    for (const auto& [name, bytes] : snapshot()) before.insert(strings::upper(name));

    if (start().code != 0) return 0;
    checkCounts(before);

    // What the first start left is whole: a second one starts, repairs nothing and changes
    // no file.
    const std::map<std::string, std::string> first = snapshot();
    check(start().code == 0, "a second start works");
    check(snapshot() == first, "a second start changes no file");
    return 0;
}
