// The serial numbers a station outside Canada (or VE0) sends: one sequence for the whole
// station over all its logs, in the order the contacts were saved, each number kept with its
// contact as the "serial" key of its side line (common/sidefile.h). Both programs read them;
// the logger gives them.
//
// What the side files hold decides the next number: one more than the highest number any
// line of any log's side file holds. So a number stays used while a line holds it, also the
// line of a contact deleted or erased, and the next number after a restart is the one the run
// before would have given.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/logfiles.h"
#include "common/sidefile.h"

namespace serials {

// A number beyond this is no serial number of ours (a line edited by hand): it is read as
// none, so that the counter's table stays as small as the contest.
inline constexpr int maxSerial = 16 * logfiles::maxRecords;

// The numbers the side files hold, and the next one to give.
class Counter {
public:
    // A line now holds serial (read at the start, or just written).
    void hold(int serial);
    // A line that held serial holds it no more.
    void release(int serial);
    int highest() const { return highest_; }
    int next() const { return highest_ + 1; }

private:
    std::vector<uint32_t> held_;  // by number: how many lines hold it
    int highest_ = 0;
};

// The setting that says which exchange the station sends: by its call (automatic), or always
// the serial number or the province.
enum class Choice { automatic, serial, province };
// Its name among the settings: kestrel.conf's [exchange] sent.
inline constexpr std::string_view settingName = "exchange.sent";
// "auto", "serial" or "province" in any letter case; none for anything else.
std::optional<Choice> choiceNamed(std::string_view text);
// Whether the station sends serial numbers under choice, its own call deciding when automatic.
bool sendsSerials(Choice choice, std::string_view ownCall);

// The serial number a side line holds; 0 for none, or for a value that is no serial number.
int serialOf(const sidefile::Entry& line);
int serialOf(const std::optional<sidefile::Entry>& line);
// The serial number of record n's line in log, read as written where it can be: the counter's
// pass over every line decodes none of them.
int serialOf(const sidefile::SideLog& log, int n);
// The value of the serial key for a number (0: none, the key left out).
std::string serialValue(int serial);

}  // namespace serials
