#include "logger/repair.h"

#include <algorithm>

#include "common/rules.h"
#include "common/sidefile.h"
#include "common/strings.h"
#include "logger/writes.h"

namespace logger {
namespace {

// Whether a point file counts what its records give. An edit cut short between the record and
// the point file leaves the number of contacts as it was and changes the rest.
bool countsItsRecords(const logfiles::PointTally& file, const logfiles::PointTally& recount) {
    return file.points == recount.points && file.province == recount.province &&
           file.multipliers == recount.multipliers && file.contacts == recount.contacts &&
           file.racStations == recount.racStations && file.canadianNoRac == recount.canadianNoRac;
}

// What a point file's bytes can be refused for, as against it being missing or no file.
bool unreadableContents(FileError e) {
    return e == FileError::badData || e == FileError::endedEarly || e == FileError::overflow;
}

bool isLogName(std::string_view name) {
    return logfiles::isPlainName(name) && name.size() > 4 && strings::upper(name.substr(name.size() - 4)) == ".BND";
}

// The side file of log in step with its records; written only when that changed a line, when
// it holds lines no longer in force, or when it could not be read.
void repairSideFile(LoggerState& st, const std::string& log, const std::vector<logfiles::ContactRecord>& records,
                    RepairReport& report, const SideLogVisitor& eachSideLog) {
    Result<sidefile::Reading> reading = sidefile::read(st.dir, log);
    const bool unreadable = !reading.ok();
    if (unreadable) reading.value = sidefile::Reading{};
    const bool changed = sidefile::repair(reading.value.log, records, revisionClock(st));
    if (changed || !reading.value.compact || unreadable) {
        const std::string name = logfiles::sideFileName(log);
        if (FileError e = sidefile::rewrite(st.dir, log, reading.value.log); e != FileError::none) {
            report.error = e;
            report.failedFile = name;
        } else {
            report.sideFiles.push_back(name);
            if (unreadable) report.rebuiltSideFiles.push_back(name);
        }
    }
    if (eachSideLog) eachSideLog(log, reading.value.log);
}

}  // namespace

std::vector<std::string> recountUnreadablePointFiles(const std::string& dir) {
    std::vector<std::string> recounted;
    auto pb = logfiles::readPresentBand(dir);
    auto list = logfiles::readBandList(dir);
    if (!pb.ok() || !list.ok()) return recounted;  // loading says what is wrong with them
    std::vector<std::string> logs = list.value;
    logs.insert(logs.begin(), pb.value.currentFile);
    const rules::PointValues values = rules::pointValues(pb.value);
    for (const std::string& name : logs) {
        const std::string pointFile = logfiles::pointFileName(name);
        if (!isLogName(name) || std::find(recounted.begin(), recounted.end(), pointFile) != recounted.end()) continue;
        if (!unreadableContents(logfiles::readPointTally(dir, pointFile).error)) continue;
        // A log never opened has no contact file yet; reading would create one.
        Result<std::vector<logfiles::ContactRecord>> records;
        if (logfiles::exists(dir, name)) records = logfiles::readAllContacts(dir, name);
        if (!records.ok()) continue;
        if (logfiles::writePointTally(dir, pointFile, rules::recountTally(records.value, values)) == FileError::none)
            recounted.push_back(pointFile);
    }
    return recounted;
}

RepairReport repairInterruptedSaves(LoggerState& st, const SideLogVisitor& eachSideLog) {
    RepairReport report;
    // A rewrite killed before its rename leaves its temporary file; the data file is whole.
    logfiles::removeStaleTemporaries(st.dir);
    const rules::PointValues values = rules::pointValues(st.presband);
    int dxRecords = 0;
    std::vector<std::string> seen;
    for (const std::string& name : st.bandList) {
        // A log never opened has no contact file yet; reading would create one.
        if (!logfiles::exists(st.dir, name)) continue;
        // A log BandList names twice (in any letter case) holds its DX contacts once.
        const std::string file = logfiles::resolve(st.dir, name);
        if (std::find(seen.begin(), seen.end(), file) != seen.end()) continue;
        seen.push_back(file);
        auto records = logfiles::readAllContacts(st.dir, name);
        if (!records.ok()) {
            // Loading reports what it cannot read; the side lines are shown as they are.
            if (eachSideLog) {
                sidefile::SideLog lines = sidefile::read(st.dir, name).value.log;
                eachSideLog(name, lines);
            }
            continue;
        }
        repairSideFile(st, name, records.value, report, eachSideLog);
        std::string pointFile = logfiles::pointFileName(name);
        auto tally = logfiles::readPointTally(st.dir, pointFile);
        logfiles::PointTally fixed = rules::recountTally(records.value, values, &dxRecords);
        if (!tally.ok() || countsItsRecords(tally.value, fixed)) continue;
        if (FileError e = logfiles::writePointTally(st.dir, pointFile, fixed); e != FileError::none) {
            report.error = e;
            report.failedFile = pointFile;
            continue;
        }
        report.pointFiles.push_back(pointFile);
    }
    if (const std::string current = logfiles::resolve(st.dir, st.currentFile);
        logfiles::exists(st.dir, st.currentFile) && std::find(seen.begin(), seen.end(), current) == seen.end())
        if (auto records = logfiles::readAllContacts(st.dir, st.currentFile); records.ok())
            repairSideFile(st, st.currentFile, records.value, report, eachSideLog);
    double serial = 1 + dxRecords;
    // The counter is recounted only where the stored points tell a DX contact from the others.
    if (rules::classesDistinct(values) && st.presband.dxSerial != serial) {
        logfiles::PresentBandState pb = st.presband;
        pb.dxSerial = serial;
        if (FileError e = logfiles::writePresentBand(st.dir, pb); e != FileError::none) {
            report.error = e;
            report.failedFile = logfiles::presentBandFile;
        } else {
            st.presband = pb;
            report.dxSerial = true;
        }
    }
    return report;
}

}  // namespace logger
