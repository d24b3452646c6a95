// Helpers of the preparation-program tests: logger files written byte by byte, and the keys
// that walk the entry screens.
#pragma once

#include <cstdint>
#include <ctime>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>

#include "common/serials.h"
#include "common/sidefile.h"

#include "common/logfiles.h"
#include "common/rules.h"
#include "platform/keys.h"
#include "platform/scripted.h"
#include "tests/support/tempdir.h"

namespace prep_test {

// One 41-byte contact record as the logger stores it: texts padded with blanks, eight blanks
// of frequency, the points as a little-endian 16-bit number.
inline std::string record(std::string_view call, std::string_view report, std::string_view sent,
                          std::string_view time, int points) {
    auto pad = [](std::string_view s, size_t w) {
        std::string out(s.substr(0, w));
        out.resize(w, ' ');
        return out;
    };
    std::string r = pad(call, 9) + pad(report, 11) + pad(sent, 3) + pad(time, 8) + std::string(8, ' ');
    r.push_back(static_cast<char>(points & 0xff));
    r.push_back(static_cast<char>((points >> 8) & 0xff));
    return r;
}

// An erased record: all NUL bytes, as the logger leaves one.
inline std::string erased() { return std::string(41, '\0'); }

// A side file whose lines are the logger's for its records 1, 2, ...: each the live line of a
// call with the serial number it was sent (0: none).
inline std::string sideFile(const std::vector<std::pair<std::string, int>>& lines) {
    std::string out = std::string(sidefile::firstLine) + "\n";
    int n = 0;
    for (const auto& [call, serial] : lines) {
        sidefile::Entry e;
        e.call = call;
        e.state = std::string(sidefile::live);
        e.serial = serials::serialValue(serial);
        out += sidefile::encodeLine(++n, e);
    }
    return out;
}

inline std::string bandList(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& n : names) out += "\"" + n + "\"\r\n";
    return out;
}

// A point-file line with the logger's three strings after the twenty numbers.
inline std::string pointLine(std::string_view numbers) {
    return std::string(numbers) + ",\"\",\"\",\"\"\r\n";
}

// The records of a log that the logger's recount gives exactly this point line's figures
// (points, the 13 province counts, multipliers, contacts, RAC, Canadian other than RAC):
// RAC stations and Canadians in the provinces counted, then DX stations for the rest.
inline std::string recordsFor(std::string_view numbers) {
    std::vector<double> v;
    std::string item;
    for (char c : std::string(numbers) + ",") {
        if (c != ',') {
            item.push_back(c);
            continue;
        }
        v.push_back(std::stod(item));
        item.clear();
    }
    if (v.size() < 18) throw std::invalid_argument("a point line of 18 numbers or more");
    struct Area {
        const char* prefix;
        const char* report;
    };
    constexpr Area areas[13] = {{"VO1", "599-NFLD"}, {"VE1", "599-NS"}, {"VE9", "599-NB"}, {"VY2", "599-PEI"},
                                {"VE2", "599-PQ"},   {"VE3", "599-ONT"}, {"VE4", "599-MAN"}, {"VE5", "599-SASK"},
                                {"VE6", "599-ALB"},  {"VE7", "599-BC"}, {"VE8", "599-NT"}, {"VY1", "599-YU"},
                                {"VY0", "599-NU"}};
    const int rac = static_cast<int>(v[16]), canadian = static_cast<int>(v[17]);
    const int dx = static_cast<int>(v[15]) - rac - canadian;
    std::string out;
    int n = 0;
    auto suffix = [](int k) { return std::string{static_cast<char>('A' + k / 26 % 26), static_cast<char>('A' + k % 26)}; };
    for (int p = 0; p < 13; ++p)
        for (int k = 0; k < static_cast<int>(v[1 + p]); ++k, ++n) {
            const bool isRac = n < rac;
            out += record(std::string(areas[p].prefix) + (isRac ? suffix(n).substr(1) + "RAC" : suffix(n)),
                          areas[p].report, "599", "14:05", isRac ? 20 : 10);
        }
    for (int k = 0; k < dx; ++k) out += record("DL1" + suffix(k), "599-#" + std::to_string(k + 1), "599", "14:06", 2);
    if (n != rac + canadian || 20 * rac + 10 * canadian + 2 * dx != v[0])
        throw std::invalid_argument("no records give the point line " + std::string(numbers));
    return out;
}

// A log with the point line and the records that give it (recordsFor).
inline void scoredLog(const testing_support::TempDir& d, std::string_view base, std::string_view numbers) {
    d.write(std::string(base) + ".PNT", pointLine(numbers));
    d.write(std::string(base) + ".BND", recordsFor(numbers));
}

// For tests whose subject is not the score: each log's point file as the logger's recount of
// its records gives it, so that tallyup finds nothing to report before the score.
inline void pointFilesOfTheRecords(const testing_support::TempDir& d, const std::vector<std::string>& logs) {
    for (const std::string& log : logs) {
        const auto records = logfiles::readAllContacts(d.path(), log);
        logfiles::writePointTally(d.path(), logfiles::pointFileName(log), rules::recountTally(records.value, {}));
    }
}

// Sets when a file of d was last written: noon UTC of the date given, the date tallyup takes
// the logs' year and day from.
inline void writtenOn(const testing_support::TempDir& d, const std::string& name, int year, int month, int day) {
    struct tm tm {};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = 12;
    const time_t t = timegm(&tm);
    const struct timespec times[2] = {{t, 0}, {t, 0}};
    utimensat(AT_FDCWD, d.file(name).c_str(), times, 0);
}

// A contest directory with one log, 20PH, of one contact.
inline void oneScoredLog(const testing_support::TempDir& d) {
    d.write("BandList.Dat", bandList({"20PH.BND"}));
    d.write("20PH.PNT", pointLine("10,0,0,0,0,0,1,0,0,0,0,0,0,0,1,1,0,1,0,0"));
    d.write("20PH.BND", record("VE3XYZ", "59-ONT", "59", "14:05", 10));
}

// The entry information as typed on the three entry screens.
struct Answers {
    std::string contest = "C";  // "C", "W" or "" (the field blanked)
    std::string year = "1999";
    std::string day;            // for "W"
    std::string club = "Radio Club";
    std::string op = "S";
    std::string second = "A";   // band class or transmitter class
    std::string third = "H";    // power, or the single band
    std::string power = "H";    // a single-band entry's power, asked after the band
    std::string call = "VE3ABC";
    std::string name = "John Smith";
    std::vector<std::string> others;  // typed into #1, #2, ... (multi-operator only)
    std::string street = "12 Main St";
    std::string city = "Ottawa";
    std::string province = "ON";
    std::string postal = "K1A 0B1";
};

// Keys for entry screen 1 (contest to category); the program then writes ClubName.DAT.
inline void typeContest(plat::ScriptedPlatform& io, const Answers& a) {
    if (a.contest.empty()) io.press(kb::ctrlF3);
    const bool winter = a.contest == "W" || a.contest == "w";
    io.type(a.contest == "C" ? "" : a.contest);
    io.type("\r");
    // Year and day start with the clock's values: blank them before typing.
    io.press(kb::ctrlF3);
    io.type(a.year + "\r");
    if (winter) {
        io.press(kb::ctrlF3);
        io.type(a.day + "\r");
    }
    io.type(a.club + "\r");
    io.type(a.op + "\r" + a.second + "\r");
    if (!(a.op == "M" && a.second == "M")) io.type(a.third + "\r");
    if (a.op == "S" && a.second == "S") io.type(a.power + "\r");
}

// Keys for entry screens 2 and 3, the fields starting empty.
inline void typeChiefAndAddress(plat::ScriptedPlatform& io, const Answers& a, bool multi) {
    io.type(a.call + "\r" + a.name + "\r");
    if (multi) {
        for (const std::string& o : a.others) io.type(o + "\r");
        io.press(kb::ctrlF10);
    }
    io.type(a.street + "\r" + a.city + "\r" + a.province + "\r" + a.postal + "\r");
}

inline void typeEntry(plat::ScriptedPlatform& io, const Answers& a) {
    typeContest(io, a);
    typeChiefAndAddress(io, a, a.op == "M");
}

// A file of tests/prep/fixtures, byte for byte.
inline std::string fixture(std::string_view name) {
    std::ifstream in(std::string(KESTREL_SOURCE_DIR) + "/tests/prep/fixtures/" + std::string(name),
                     std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace prep_test
