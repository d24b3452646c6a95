// Helpers for logger tests: a prepared data directory and a loaded logger state.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "common/logfiles.h"
#include "common/rules.h"
#include "logger/state.h"
#include "platform/scripted.h"
#include "tests/support/tempdir.h"

namespace testing_support {

// The file set a first start creates (BandList, sixteen new point files, Presband.dat) plus
// Operator.dat and Bonus.Dat, without the title screen. current: the current contact file.
void writeFreshFileSet(const TempDir& dir, const std::string& current = "40PH.BND",
                       const std::string& operatorCall = "VE3OP");

// A contact record as contact entry would write it.
logfiles::ContactRecord record(const std::string& call, const std::string& report, const std::string& sent,
                               const std::string& time, int points);

// Writes the records of a log and a point file that agrees with them (the standard point values).
void writeLog(const TempDir& dir, const std::string& contactFile,
              const std::vector<logfiles::ContactRecord>& records);

// The side file a start of the logger leaves beside a log's records: a line for each contact,
// marked repaired as for records an older run wrote.
void writeSideFile(const TempDir& dir, const std::string& contactFile);

// The DX serial counter a log's records give: 1 + the contacts that advanced it.
double dxSerialOf(const std::vector<logfiles::ContactRecord>& records);

// Start-up without the entry loop: tables, state and the current band/mode loaded.
std::unique_ptr<logger::LoggerState> loadState(plat::ScriptedPlatform& io);

// A scripted platform whose clock reads 2026-07-01 18:00:00 UTC. Its logger takes contacts
// field by field (the classic flow), the keys most tests were written in; the quick flow's
// tests set entry.flow themselves.
struct LoggerRig {
    LoggerRig() { io.settings.set("entry.flow", "classic"); }
    TempDir dir;
    plat::ScriptedPlatform io{dir.path()};
};

// The colours of columns from..to of a row, as (fg, bg) per cell, and n cells of one pair.
std::vector<std::pair<int, int>> coloursOf(const plat::ScriptedPlatform& io, int row, int from, int to);
std::vector<std::pair<int, int>> sameColours(int n, int fg, int bg);

// The text of one PC screen row with character 255 and NULs shown as blanks.
std::string screenRow(const plat::ScriptedPlatform& io, int row, int from = 1, int to = 80);

}  // namespace testing_support
