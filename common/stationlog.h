// The station log that several positions share: the names and topics of the broker's tree, the
// JSON document of one contact (docs/station-payload.md), the rule that a newer revision replaces
// an older one, and the cache file in which a position keeps another's contacts. Functions of
// their inputs; the link (platform/stationlink.h) moves the documents, the programs use them.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "common/fileerror.h"
#include "common/logfiles.h"

namespace stationlog {

inline constexpr int payloadVersion = 1;
// A document longer than this is refused unread.
inline constexpr size_t maxPayloadBytes = 1024;
inline constexpr size_t maxNameLength = 24;
inline constexpr std::string_view topicPrefix = "kestrel";

// ---- Names and topics ---------------------------------------------------------------------------

// Why a station, position or contest name cannot be used ("" when it can): letters, digits and
// "-" only, since "#", "+" and "/" would change what a subscription matches. what names the
// setting for the operator ("position").
std::string nameProblem(std::string_view what, std::string_view name);

// The contest a date belongs to, as the topic names it: the next contest on or after that UTC
// date, "canada-day-YYYY" (1 July; January to 1 July) or "winter-YYYY" (December; from 2 July on).
std::string contestOfDate(int year, int month, int day);

// The broker's tree of one station's contest: kestrel/STATION/CONTEST/POSITION/LOG/RECORD holds
// a contact (LOG is the log's base name, "20CW"), kestrel/STATION/CONTEST/POSITION/status what
// the position is doing.
struct Tree {
    std::string station;
    std::string contest;

    std::string root() const;  // "kestrel/VE3ABC/canada-day-2027"
    std::string slot(std::string_view position, std::string_view log, int record) const;
    std::string status(std::string_view position) const;
    // Answered by the broker to the position alone, after the retained messages it was sent.
    std::string sync(std::string_view position) const;
    std::string slotFilter() const;    // every contact of the station's contest
    std::string statusFilter() const;  // every position's status
};

struct SlotTopic {
    std::string position;
    std::string log;
    int record = 0;
};
// The slot a topic of this tree names; none for any other topic.
std::optional<SlotTopic> slotOf(const Tree& tree, std::string_view topic);
// The position whose status a topic is; none for any other topic.
std::optional<std::string> statusOf(const Tree& tree, std::string_view topic);

// A log's base name as the topics and documents carry it: a band number and PH or CW.
bool isLogName(std::string_view log);

// ---- One contact ---------------------------------------------------------------------------

// A slot of a position's log: its contact as the record holds it, or a tombstone (deleted) once
// the contact left the log. rev only grows for a slot; the newer revision wins.
struct Contact {
    std::string position;
    std::string log;  // "20CW"
    int record = 0;
    int64_t rev = 0;
    std::string utc;  // the save's, "2027-07-01T18:00:05Z"; empty when not known
    std::string id;   // 32 lowercase hex digits; empty when not known
    bool deleted = false;
    // The record's texts, trailing blanks removed (empty in a tombstone).
    std::string call;
    std::string received;
    std::string sent;
    std::string time;  // "HH:MM"
    std::string frequency;  // kHz, "14025.0"; empty without a radio
    int points = 0;
    std::string operatorCall;

    std::string mode() const;  // "CW" or "PH", from the log
    // Equal apart from the revision: a copy the broker holds needs no new message.
    bool sameAs(const Contact& o) const;
    // The same slot holding the same record (or both tombstones), whatever else was learnt of it.
    bool sameRecord(const Contact& o) const;
    bool operator==(const Contact&) const = default;
};

std::string encode(const Contact& c);

struct Decoded {
    std::optional<Contact> contact;
    std::string problem;  // why the document was refused, in a few words; nothing of its bytes
};
// A document as it came from the broker. Refused: not JSON, another version, a field missing or
// of the wrong kind, a text that is not printable ASCII or longer than its record field, a call
// that is no call sign, a mode that is not the log's.
Decoded decode(std::string_view bytes);
// The same, and the document must be the slot its topic names.
Decoded decodeFor(std::string_view bytes, const SlotTopic& slot);

// The record a contact puts in its log (a tombstone gives an erased record).
logfiles::ContactRecord recordOf(const Contact& c);
// Record n of a position's log as a contact.
Contact contactOf(std::string_view position, std::string_view log, int n, const logfiles::ContactRecord& r);

// ---- A position at work ----------------------------------------------------------------------

struct Status {
    std::string position;
    std::string log;      // the log it is on, "20CW"; empty when it left
    int contacts = 0;     // its contacts in all logs
    bool online = true;   // false: the broker's word that its link went away
    std::string utc;      // when it was said, "2027-07-01T18:00:05Z"
    bool operator==(const Status&) const = default;
};
std::string encode(const Status& s);
std::optional<Status> decodeStatus(std::string_view bytes, std::string_view position);

// Milliseconds since 1970 of a "YYYY-MM-DDTHH:MM:SSZ" text; 0 for any other text.
int64_t utcMillis(std::string_view utc);
// The text of such a time.
std::string utcText(int64_t ms);

// ---- What is known of the slots -----------------------------------------------------------------

// Slots by position, log and record, each with the newest revision seen.
class Table {
public:
    // Takes c when its slot holds nothing or an older revision; false (nothing changes) otherwise.
    bool apply(const Contact& c);
    const Contact* find(std::string_view position, std::string_view log, int record) const;
    // The first live contact (by position, then record) of call in log, the call compared as a
    // record holds it; null when none. A lookup in an index by call, whatever the table holds.
    const Contact* firstWithCall(std::string_view log, std::string_view call) const;
    // Every slot of a position, in log then record order.
    std::vector<Contact> slotsOf(std::string_view position) const;
    std::vector<std::string> positions() const;
    // A position's contacts that are in its logs now (tombstones left out).
    int liveCount(std::string_view position) const;
    void clear(std::string_view position);
    size_t size() const;

private:
    using Key = std::pair<std::string, int>;  // log, record
    void index(const Contact& c, bool add);
    std::map<std::string, std::map<Key, Contact>, std::less<>> byPosition_;
    // The live contacts by log and call: (position, record) in order.
    std::map<std::pair<std::string, std::string>, std::set<std::pair<std::string, int>>, std::less<>> byCall_;
};

// ---- The cache file of another position --------------------------------------------------------

// "mult.STN": the contacts of position mult as this position last learnt them, in the contest
// directory, so that its dupes and totals hold without the broker.
std::string cacheFileName(std::string_view position);
inline constexpr std::string_view cacheExtension = ".STN";

// The first line names the file, the tree and the position; then one document a line.
std::string encodeCache(const Tree& tree, std::string_view position, const std::vector<Contact>& slots);
struct CacheReading {
    std::vector<Contact> slots;
    int refused = 0;  // lines that were no document of the position's
};
// badData when the first line is not that of this tree and position (a cache of last year's
// contest, say): nothing of it is used.
Result<CacheReading> parseCache(std::string_view bytes, const Tree& tree, std::string_view position);
// Every cache file in dir whatever its tree: position name and contacts, for tallyup, which
// takes the tree from the first line.
struct Cache {
    Tree tree;
    std::string position;
    std::vector<Contact> slots;
};
std::optional<Cache> parseAnyCache(std::string_view bytes);

}  // namespace stationlog
