#include "logger/repair.h"

#include "logger/scoring.h"

namespace logger {
namespace {

bool endsWithRac(std::string_view call) {
    std::string c = logfiles::trimRight(call);
    return c.size() >= 3 && c.compare(c.size() - 3, 3, "RAC") == 0;
}

// Whether a point file counts what its records give. An edit cut short between the record and
// the point file leaves the number of contacts as it was and changes the rest.
bool countsItsRecords(const logfiles::PointTally& file, const logfiles::PointTally& recount) {
    return file.points == recount.points && file.province == recount.province &&
           file.multipliers == recount.multipliers && file.contacts == recount.contacts &&
           file.racStations == recount.racStations && file.canadianNoRac == recount.canadianNoRac;
}

}  // namespace

logfiles::PointTally recountTally(const std::vector<logfiles::ContactRecord>& records,
                                  const logfiles::PresentBandState& values) {
    logfiles::PointTally t;
    t.frequency = t.reserved22 = t.reserved23 = "";
    const double rac = values.canadianPoints + values.racBonus;
    for (const auto& r : records) {
        if (logfiles::isErased(r)) continue;
        t.points += r.points;
        t.contacts += 1;
        if (r.points == rac) t.racStations += 1;
        if (r.points == values.canadianPoints && !endsWithRac(r.call)) t.canadianNoRac += 1;
        if (int p = storedProvince(r); p >= 0) t.province[p] += 1;
    }
    for (double v : t.province) t.multipliers += v > 0;
    return t;
}

RepairReport repairInterruptedSaves(LoggerState& st) {
    RepairReport report;
    // A rewrite killed before its rename leaves its temporary file; the data file is whole.
    logfiles::removeStaleTemporaries(st.dir);
    int dxRecords = 0;
    for (const std::string& name : st.bandList) {
        // A log never opened has no contact file yet; reading would create one.
        if (!logfiles::exists(st.dir, name)) continue;
        auto records = logfiles::readAllContacts(st.dir, name);
        if (!records.ok()) continue;  // loading reports what it cannot read
        for (const auto& r : records.value)
            if (!logfiles::isErased(r) && r.points == st.presband.dxPoints && r.call.rfind("VE0", 0) != 0)
                ++dxRecords;
        std::string pointFile = logfiles::pointFileName(name);
        auto tally = logfiles::readPointTally(st.dir, pointFile);
        logfiles::PointTally fixed = recountTally(records.value, st.presband);
        if (!tally.ok() || countsItsRecords(tally.value, fixed)) continue;
        if (FileError e = logfiles::writePointTally(st.dir, pointFile, fixed); e != FileError::none) {
            report.error = e;
            continue;
        }
        report.pointFiles.push_back(pointFile);
    }
    double serial = 1 + dxRecords;
    if (st.presband.dxPoints == 2 && st.presband.dxSerial != serial) {
        logfiles::PresentBandState pb = st.presband;
        pb.dxSerial = serial;
        if (FileError e = logfiles::writePresentBand(st.dir, pb); e != FileError::none) {
            report.error = e;
        } else {
            st.presband = pb;
            report.dxSerial = true;
        }
    }
    return report;
}

}  // namespace logger
