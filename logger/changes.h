// The one way out for every change of a contact that reached the disk: saved, edited, erased
// (the edit's DELETE, which moves the later contacts down a place), the last one deleted (ALT K)
// and ERASEALL. The places that write records call contactChanged once the files hold the
// change; whatever follows the log from outside (the station link, a contact feed) listens here.
#pragma once

#include <string>
#include <vector>

#include "common/logfiles.h"
#include "logger/state.h"

namespace logger {

enum class ChangeKind { saved, edited, erased, deleted, erasedAll };

// A record as the contact file now holds it; an erased record is a contact gone from the slot.
struct ChangedSlot {
    int record = 0;
    logfiles::ContactRecord contact;
};

struct ContactChange {
    ChangeKind kind = ChangeKind::saved;
    std::string log;  // the contact file, "20CW.BND"; empty for ERASEALL, which empties every log
    std::vector<ChangedSlot> slots;
};

void contactChanged(LoggerState& st, const ContactChange& change);

}  // namespace logger
