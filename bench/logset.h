// A contest's worth of data for the benchmarks: the sixteen band/mode logs with their records,
// point files that agree with them (recounted by the logger's own rules), side files with a
// line per contact as the saves leave them, BandList, PresentBandState with the DX counter of
// the records, Operator.dat and Bonus.Dat.
#pragma once

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "common/logfiles.h"
#include "common/rules.h"
#include "common/sidefile.h"
#include "logger/bandmode.h"
#include "logger/displays.h"
#include "logger/screen.h"
#include "logger/tables.h"
#include "platform/scripted.h"

namespace benchset {

struct SetShape {
    int contactsPerLog = 1000;
    std::string currentFile = "40CW.BND";
    // The current log may be kept one short, so that a contact can still be saved to it.
    int currentLogContacts = 1000;
    std::string operatorCall = "VE3OP";
    // Calls of a made-up call database (MASTER.SCP) written beside the logs; 0: none.
    int databaseCalls = 0;
};


// Three letters from n (four from 17 576 on), so that every contact of a log has a call of its
// own up to the 100 000 a log holds.
inline std::string suffix(int n) {
    const int letters = n < 26 * 26 * 26 ? 3 : 4;
    std::string s(static_cast<size_t>(letters), 'A');
    for (int i = letters - 1; i >= 0; --i, n /= 26) s[static_cast<size_t>(i)] = static_cast<char>('A' + n % 26);
    return s;
}

// A made-up call database of n calls in the plain one-call-a-line form, shaped like the common
// one: most calls North American and Canadian, a few prefixes holding thousands of calls.
inline std::string madeUpDatabase(int n) {
    static constexpr std::string_view prefixes[] = {"K", "W", "N", "AA", "KA", "VE3", "VE7", "VA3", "VE2",
                                                    "VE1", "DL", "G", "JA", "I", "F", "EA", "OK", "SP"};
    std::string text = "# made up for the benchmarks\n";
    std::unordered_set<std::string> seen;
    for (int i = 0; static_cast<int>(seen.size()) < n; ++i) {
        std::string_view p = prefixes[static_cast<size_t>(i * 7919 % 97) % std::size(prefixes)];
        std::string call(p);
        if (p.back() < '0' || p.back() > '9') call += static_cast<char>('0' + i / 7 % 10);
        call += suffix(i % 17576);
        if (i % 3 == 0) call.pop_back();  // two-letter suffixes too
        if (seen.insert(call).second) text += call + "\n";
    }
    return text;
}

struct AreaText {
    std::string_view prefix;
    std::string_view text;  // the province text contact entry puts in the report
};
inline constexpr std::array<AreaText, 15> areas = {{
    {"VO1", "NFLD"}, {"VE1", "NS"}, {"VE9", "NB"}, {"VY2", "PEI"}, {"VE2", "PQ"},
    {"VE3", "ONT"},  {"VA3", "ONT"}, {"VE4", "MAN"}, {"VE5", "SASK"}, {"VE6", "ALB"},
    {"VE7", "BC"},   {"VA7", "BC"}, {"VE8", "NT"},  {"VY1", "YU"},   {"VY0", "NU"},
}};

// Contact i of a log: a few RAC stations, a quarter DX with serial numbers, Canadians otherwise.
inline logfiles::ContactRecord contact(int i, bool phone, int& dxSerial) {
    std::string rst = phone ? "59" : "599";
    int minute = static_cast<int>(static_cast<long>(i) * 1440 / 1000);  // 1000 over the 24 hours
    char time[8];
    std::snprintf(time, sizeof time, "%02d:%02d", (minute / 60) % 24, minute % 60);
    logfiles::ContactRecord r;
    r.sent = rst;
    r.time = time;
    if (i < static_cast<int>(areas.size())) {
        r.call = std::string(areas[i].prefix) + "RAC";
        r.report = rst + "-" + std::string(areas[i].text);
        r.points = 20;
    } else if (i % 4 == 0) {
        r.call = "W" + std::to_string(i % 10) + suffix(i);
        r.report = rst + "-#" + std::to_string(dxSerial++);
        r.points = 2;
    } else {
        const AreaText& a = areas[i % areas.size()];
        r.call = std::string(a.prefix) + suffix(i);
        r.report = rst + "-" + std::string(a.text);
        r.points = 10;
    }
    return r;
}

// Writes the set into dir (which must exist). Returns false and prints why on failure.
inline bool writeContestSet(const std::string& dir, const SetShape& shape = {}) {
    auto fail = [](const char* what, FileError e) {
        std::fprintf(stderr, "logset: %s failed, error %d\n", what, errorCode(e));
        return false;
    };
    std::vector<std::string> names;
    for (std::string_view b : logfiles::standardBases) names.push_back(std::string(b) + ".BND");
    if (FileError e = logfiles::writeBandList(dir, names); e != FileError::none) return fail("BandList", e);

    logfiles::PresentBandState pb;
    pb.currentFile = shape.currentFile;
    pb.operatorCall = shape.operatorCall;
    int dxSerial = 1;
    for (const std::string& name : names) {
        int count = name == shape.currentFile ? shape.currentLogContacts : shape.contactsPerLog;
        std::vector<logfiles::ContactRecord> records;
        std::string bytes;
        for (int i = 0; i < count; ++i) {
            records.push_back(contact(i, logfiles::isPhoneLog(name), dxSerial));
            logfiles::RecordBytes b = logfiles::encodeContact(records.back());
            bytes.append(reinterpret_cast<const char*>(b.data()), b.size());
        }
        // One write per file: a record at a time would cost an fsync per record.
        if (FileError e = logfiles::replaceFile(dir, name, bytes); e != FileError::none) return fail("a contact file", e);
        sidefile::SideLog side;
        for (size_t k = 0; k < records.size(); ++k)
            side.put(static_cast<int>(k) + 1,
                     sidefile::saved(records[k].call, "2026-07-01T" + records[k].time + ":00Z", false, std::nullopt,
                                     1782900000000 + static_cast<int64_t>(k)));
        if (FileError e = sidefile::rewrite(dir, name, side); e != FileError::none) return fail("a side file", e);
        logfiles::PointTally t = rules::recountTally(records, rules::pointValues(pb));
        if (FileError e = logfiles::writePointTally(dir, logfiles::pointFileName(name), t); e != FileError::none)
            return fail("a point file", e);
    }
    pb.dxSerial = dxSerial;
    if (FileError e = logfiles::writePresentBand(dir, pb); e != FileError::none) return fail("Presband.dat", e);
    if (FileError e = logfiles::writeFirstSignIn(dir, "17:00:00"); e != FileError::none) return fail("Operator.dat", e);
    if (FileError e = logfiles::ensureBonusFile(dir); e != FileError::none) return fail("Bonus.Dat", e);
    if (shape.databaseCalls > 0)
        if (FileError e = logfiles::replaceFile(dir, "MASTER.SCP", madeUpDatabase(shape.databaseCalls)); e != FileError::none)
            return fail("MASTER.SCP", e);
    return true;
}

// A fresh directory under the system's temporary directory, removed when it goes.
class ScratchDir {
public:
    ScratchDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "kestrel-bench-XXXXXX").string();
        if (mkdtemp(tmpl.data()) != nullptr) path_ = tmpl;
    }
    ~ScratchDir() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// The drawing of one pass of the entry loop at its next-contact point, in the loop's order.
inline void mainScreenPass(logger::LoggerState& st) {
    logger::refreshMainScreen(st);
    logger::drawScorePanel(st);
    logger::drawMultiplierGrid(st);
    logger::drawProvinceTable(st);
    logger::drawBox(st, logger::BoxParams{9, 1, 52, 6});
    logger::drawFrameJunctions(st);
    text::blank(st.io.screen, 10, 2, 51);
    text::blank(st.io.screen, 11, 11, 42);
}

// A data directory with the full set, and a logger state loaded on it as start-up leaves it.
struct LoadedSet {
    ScratchDir dir;
    plat::ScriptedPlatform io{dir.path()};
    std::unique_ptr<logger::LoggerState> st;

    explicit LoadedSet(const SetShape& shape = {}) {
        if (!writeContestSet(dir.path(), shape)) return;
        st = std::make_unique<logger::LoggerState>(io);
        st->bonusText = logfiles::readBonusText(st->dir);
        logger::applyColourPalette(st->palette);
        if (logger::loadBandMode(*st) != FileError::none) st.reset();
    }
};

}  // namespace benchset
