// The one way out for every change of a contact that reached the disk: saved, edited, erased
// (the edit's DELETE, which moves the later contacts down a place), the last one deleted (ALT K)
// and ERASEALL. The places that write records call contactChanged once the files and the side
// lines in memory hold the change; what follows the log from outside (the station link, the
// contact feed) listens here.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/logfiles.h"
#include "common/sidefile.h"
#include "logger/state.h"

namespace logger {

enum class ChangeKind { saved, edited, erased, deleted, erasedAll };

// A record of the log with its side line; an erased record is a slot whose contact is gone.
struct ChangedSlot {
    int record = 0;
    logfiles::ContactRecord contact;
    std::optional<sidefile::Entry> line;
};

struct ContactChange {
    ChangeKind kind = ChangeKind::saved;
    std::string log;  // the contact file, "20CW.BND"; empty for ERASEALL, which empties every log
    // The slots as they are now: the one saved, edited or deleted; for the edit's erase every
    // slot from the erased one to the former last.
    std::vector<ChangedSlot> slots;
    // What the edit replaced, or the contact an erase or a delete took out.
    std::optional<ChangedSlot> before;
    bool newMultiplier = false;  // a save that raised the multipliers
};

void contactChanged(LoggerState& st, const ContactChange& change);

}  // namespace logger
