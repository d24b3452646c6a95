// The station's outward face while it logs: every contact saved, edited, erased or deleted goes
// out on the UDP contact feed, the radio's frequency and mode with it; the running score is
// posted to the live scoreboard at most every two minutes while contacts are logged, and once at
// ALT Q. The platform owns the feed and the poster (platform/outward.h); this module decides
// what they are given and when, and never waits for them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/logfiles.h"
#include "common/sidefile.h"
#include "logger/state.h"

namespace logger {

// The scoreboard is posted at most this often, and only after something changed.
inline constexpr int64_t scoreboardIntervalMs = 120'000;
// The radio's datagram goes out on every change and at least this often.
inline constexpr int64_t radioInfoIntervalMs = 10'000;
// A resend of the whole log puts no more than this many datagrams in the queue at a time.
inline constexpr size_t resendBatch = 200;

// A contact as the feed tells of it: its log ("40CW"), its record and what the record cannot
// hold (when the save was, its identifier).
struct FedContact {
    std::string logName;
    logfiles::ContactRecord record;
    std::string timestamp;  // "YYYY-MM-DD HH:MM:SS" UTC; empty: the record's time on today's date
    std::string id;         // 32 hex digits; empty: none kept
    bool newMultiplier = false;
    std::string sentNumber;  // the serial number it was sent; empty: none
    std::string mode;        // the radio's mode as worked; empty: not known
};

// The contact of a record with its side line: the save's UTC time (unless the time was typed),
// its identifier and the serial number it was sent.
FedContact fedContact(std::string logName, const logfiles::ContactRecord& r, const std::optional<sidefile::Entry>& line,
                      bool newMultiplier = false);

// A contact saved, edited (before gives the call and time it had) or taken out of the log.
void contactSent(LoggerState& st, const FedContact& c);
void contactReplaced(LoggerState& st, const FedContact& c, const FedContact& before);
void contactDeleted(LoggerState& st, const FedContact& c);

// Each pass of the entry line: the scoreboard when it is due, the radio's datagram, the next
// batch of a resend.
void outwardPass(LoggerState& st);
// "RESEND": every contact of every log again, for a dashboard that started late.
void resendLog(LoggerState& st);
// ALT Q: the score posted once more, waited for a moment.
void outwardQuit(LoggerState& st);

// The scoreboard document of the station's score now.
std::string scoreboardDocument(LoggerState& st);

}  // namespace logger
