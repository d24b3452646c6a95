/*
 * Passes one finished contact change to the contact feed, the station link and the call-sign help,
 * in that order. The feed gets a message chosen by the kind of change, while the other two receive
 * the whole change.
 */
#include "logger/changes.h"

#include "logger/callhelp.h"
#include "logger/outward.h"
#include "logger/station.h"

namespace logger {
namespace {

// The contact feed tells of a contact saved, replaced or taken out.
void feedChange(LoggerState& st, const ContactChange& c) {
    const std::string base = logfiles::baseName(c.log);
    auto fed = [&](const ChangedSlot& s, bool newMultiplier = false) {
        return fedContact(base, s.contact, s.line, newMultiplier);
    };
    switch (c.kind) {
        case ChangeKind::saved:
            if (!c.slots.empty()) contactSent(st, fed(c.slots.front(), c.newMultiplier));
            break;
        case ChangeKind::edited:
            if (!c.slots.empty() && c.before) contactReplaced(st, fed(c.slots.front()), fed(*c.before));
            break;
        // Only the contact taken out is reported: the slots of an erase hold the later contacts
        // that moved down, which the feed is not told about.
        case ChangeKind::erased:
        case ChangeKind::deleted:
            if (c.before) contactDeleted(st, fed(*c.before));
            break;
        case ChangeKind::erasedAll: break;
    }
}

}  // namespace

void contactChanged(LoggerState& st, const ContactChange& change) {
    feedChange(st, change);
    stationContactChanged(st, change);
    callHelpFollowsChange(st, change);
}

}  // namespace logger
