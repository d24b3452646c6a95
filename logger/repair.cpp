#include "logger/repair.h"

#include <algorithm>

#include "common/logcheck.h"
#include "common/rules.h"
#include "common/sidefile.h"
#include "common/strings.h"
#include "logger/notice.h"
#include "logger/writes.h"

namespace logger {
namespace {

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
    const std::string bonus = logfiles::readBonusText(dir);
    for (const std::string& name : logcheck::distinctLogs(logs).logs) {
        if (!isLogName(name) || !unreadableContents(logfiles::readPointTally(dir, logfiles::pointFileName(name)).error))
            continue;
        const logcheck::LogCheck c = logcheck::checkLog(dir, name, values, bonus);
        if (c.readError != FileError::none) continue;
        if (logcheck::writeRecount(dir, c) == FileError::none) recounted.push_back(c.pointFile);
    }
    return recounted;
}

RepairReport repairInterruptedSaves(LoggerState& st, const SideLogVisitor& eachSideLog) {
    RepairReport report;
    // A rewrite killed before its rename leaves its temporary file; the data file is whole.
    logfiles::removeStaleTemporaries(st.dir);
    const rules::PointValues values = rules::pointValues(st.presband);
    int dxRecords = 0;
    const logcheck::DistinctLogs listed = logcheck::distinctLogs(st.bandList);
    report.repeated = listed.repeated;
    for (const std::string& name : listed.logs) {
        const logcheck::LogCheck c = logcheck::checkLog(st.dir, name, values, st.bonusText);
        if (!c.present) continue;
        if (c.readError != FileError::none) {
            // Loading reports what it cannot read; the side lines are shown as they are.
            if (eachSideLog) {
                sidefile::SideLog lines = sidefile::read(st.dir, name).value.log;
                eachSideLog(name, lines);
            }
            continue;
        }
        repairSideFile(st, name, c.records, report, eachSideLog);
        dxRecords += c.recount.dxContacts;
        if (!c.recount.setAside.empty()) report.setAside.emplace_back(name, c.recount.setAside.size());
        if (!c.pointTally.ok() || c.agrees()) continue;
        if (FileError e = logcheck::writeRecount(st.dir, c); e != FileError::none) {
            report.error = e;
            report.failedFile = c.pointFile;
            continue;
        }
        report.pointFiles.push_back(c.pointFile);
    }
    if (const std::string current = logfiles::resolve(st.dir, st.currentFile);
        logfiles::exists(st.dir, st.currentFile) && std::none_of(listed.logs.begin(), listed.logs.end(), [&](const std::string& l) {
            return logfiles::resolve(st.dir, l) == current;
        }))
        if (auto records = logfiles::readAllContacts(st.dir, st.currentFile); records.ok())
            repairSideFile(st, st.currentFile, records.value, report, eachSideLog);
    // The class of a record comes from its call and report, so the counter is always recounted.
    const double serial = 1 + dxRecords;
    if (st.presband.dxSerial != serial) {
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

void tellRepairs(LoggerState& st, const RepairReport& r) {
    if (r.error != FileError::none) reportUnsaved(st, "NOT REPAIRED", ChangeOutcome{r.error, r.failedFile, true});
    // One notice waits on row 10; the others go up after it, one at a time.
    std::vector<std::string> news;
    if (r.error == FileError::none && r.repaired()) news.emplace_back("Repaired after an interrupted run: score recounted.");
    if (r.rebuiltSideFiles.size() == 1)
        news.push_back(r.rebuiltSideFiles[0] + " was unreadable: rebuilt from its log.");
    else if (!r.rebuiltSideFiles.empty())
        news.push_back(std::to_string(r.rebuiltSideFiles.size()) + " side files were unreadable: rebuilt.");
    for (const auto& [log, count] : r.setAside)
        news.push_back(naming("", log, ": " + std::to_string(count) + (count == 1 ? " record" : " records") +
                                           " set aside, not counted."));
    for (const std::string& entry : r.repeated)
        news.push_back(naming("BandList.dat names ", logfiles::shownName(entry), " again: counted once."));
    for (std::string& n : news) {
        if (!st.notice.waiting()) tell(st, Urgency::warning, n);
        else st.deviceNews.waiting.push_back(std::move(n));
    }
}

}  // namespace logger
