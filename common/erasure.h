// ERASEALL, all or nothing across a kill. Every data file of the contest is moved by rename into
// a holding directory inside the contest directory, then the holding directory is emptied and
// removed. A start that finds the holding directory finishes the erase the operator confirmed:
// the data files still in place go the same way, then the holding directory. What survives a
// kill is therefore the whole old contest (killed before the holding directory was made) or,
// once the next start has run, none of it.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace erasure {

// Never the name of a data file; the programs look into it for nothing but this.
inline constexpr std::string_view holdingDirectory = ".kestrel-erasing";

// The data files ERASEALL deletes, as they are spelt in dir: Presband, BandList, Operator,
// ClubName and EntryInfo, every log's contact, point and side file, and the caches of a
// station's other positions. Bonus.Dat, read.me, kestrel.lock, kestrel.conf and the mail-in
// files stay.
std::vector<std::string> dataFiles(const std::string& dir);

// Called once the holding directory is made and after each file moved or deleted; false stops
// the erase there, as a kill would (the tests' seam).
using Step = std::function<bool()>;

// Erases the contest; the names of the data files that could not be deleted (none when all went).
std::vector<std::string> eraseAll(const std::string& dir, const Step& step = {});

// An erase cut short: the holding directory is there.
bool interrupted(const std::string& dir);
// Finishes it; the names of the data files that could not be deleted.
std::vector<std::string> finish(const std::string& dir, const Step& step = {});

}  // namespace erasure
