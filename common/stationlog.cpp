/*
 * Turns contacts and position statuses into broker topics and JSON documents and back, and keeps
 * the newest revision of each slot in memory. Incoming data is narrowed in steps: slotOf reads the
 * topic, decodeFor checks the document against that slot, and the resulting Contact is fit for
 * Table::apply. In the other direction contactOf lifts a log record into a Contact and encode
 * writes it. Cache files reuse the same documents, one to a line, so decode checks them too. Table
 * is the one piece with lasting state, and its two maps have to change together.
 */
#include "common/stationlog.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <ctime>

#include "common/rules.h"

namespace stationlog {
namespace {

using nlohmann::json;

bool nameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
}

// Bytes of 0x80 and up fail whether char is signed or not: as negatives they miss the lower bound,
// as positives the upper. Line breaks fail too; an empty text passes.
bool printable(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= 0x20 && c < 0x7f; });
}

bool lowerHex(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// "YYYY-MM-DDTHH:MM:SSZ" with each part in range.
bool utcForm(std::string_view s) {
    // The length is tested first, so the fixed positions read here and by the number parser all
    // exist.
    if (s.size() != 20 || s[4] != '-' || s[7] != '-' || s[10] != 'T' || s[13] != ':' || s[16] != ':' || s[19] != 'Z')
        return false;
    // from_chars stops at the first character it cannot use, so the end pointer is compared as
    // well: a part "7Z" yields 7 but stops one short and fails.
    auto number = [&](size_t at, size_t len, int low, int high) {
        int v = 0;
        auto r = std::from_chars(s.data() + at, s.data() + at + len, v);
        return r.ec == std::errc() && r.ptr == s.data() + at + len && v >= low && v <= high;
    };
    // Second 60 is let through for a leap second.
    return number(0, 4, 1900, 9999) && number(5, 2, 1, 12) && number(8, 2, 1, 31) && number(11, 2, 0, 23) &&
           number(14, 2, 0, 59) && number(17, 2, 0, 60);
}

// Empty parts are kept and there is at least one part: "a//b" gives "a", "", "b", and a trailing
// separator gives a last empty part. The parts are views into the caller's bytes and must not
// outlive them.
std::vector<std::string_view> split(std::string_view s, char sep) {
    std::vector<std::string_view> parts;
    while (true) {
        size_t at = s.find(sep);
        // On the last part at is npos, and substr then takes all that is left.
        parts.push_back(s.substr(0, at));
        if (at == std::string_view::npos) return parts;
        s.remove_prefix(at + 1);
    }
}

std::optional<int> recordNumber(std::string_view s) {
    int v = 0;
    // Refusing a leading zero leaves each record one spelling, the one Tree::slot writes: "7" is
    // record 7, "07" is nothing.
    if (s.empty() || s.size() > 6 || s[0] == '0') return std::nullopt;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size() || v < 1 || v > logfiles::maxRecords) return std::nullopt;
    return v;
}

// A text member of the document: a string of printable ASCII within width bytes.
bool text(const json& j, const char* key, size_t width, std::string& out, std::string& problem, bool required = true) {
    auto it = j.find(key);
    if (it == j.end()) {
        // A missing optional member counts as success and leaves out as the caller set it, so an
        // empty default means "not given".
        if (required) problem = std::string("no ") + key;
        return !required;
    }
    if (!it->is_string()) {
        problem = std::string(key) + " is not a text";
        return false;
    }
    const std::string& s = it->get_ref<const std::string&>();
    if (s.size() > width || !printable(s)) {
        problem = std::string(key) + " too long or not plain text";
        return false;
    }
    out = s;
    return true;
}

// Checks one whole-number member against low..high, both included. out is written only on success,
// and problem gets the reason otherwise. A value written as 5.0 is refused, since the parser holds
// it as a floating-point number.
bool integer(const json& j, const char* key, int64_t low, int64_t high, int64_t& out, std::string& problem) {
    auto it = j.find(key);
    if (it == j.end()) {
        problem = std::string("no ") + key;
        return false;
    }
    if (!it->is_number_integer()) {
        problem = std::string(key) + " is not a whole number";
        return false;
    }
    // The parser keeps non-negative numbers as unsigned 64-bit. Without this test
    // 18446744073709551615 would turn into -1 below and pass a range that allows negatives, such
    // as that of points.
    if (it->is_number_unsigned() && it->get<uint64_t>() > static_cast<uint64_t>(INT64_MAX)) {
        problem = std::string(key) + " out of range";
        return false;
    }
    const int64_t v = it->get<int64_t>();
    if (v < low || v > high) {
        problem = std::string(key) + " out of range";
        return false;
    }
    out = v;
    return true;
}

std::string trimmed(std::string_view s) { return logfiles::trimRight(s); }

}  // namespace

// ---- Names and topics ---------------------------------------------------------------------------

std::string nameProblem(std::string_view what, std::string_view name) {
    const std::string w(what);
    // Emptiness needs its own test, because all_of is true for an empty name.
    if (name.empty()) return w + ": no name given";
    if (name.size() > maxNameLength) return w + ": longer than " + std::to_string(maxNameLength) + " characters";
    if (!std::all_of(name.begin(), name.end(), nameChar))
        return w + ": letters, digits and - only (a # + or / would change what the broker matches)";
    return {};
}

// The year is taken over unchanged: 1 July 2027 gives "canada-day-2027", 2 July and 31 December
// 2027 give "winter-2027", and 1 January 2028 gives "canada-day-2028". Month and day are not
// checked here.
std::string contestOfDate(int year, int month, int day) {
    const bool canadaDay = month < 7 || (month == 7 && day <= 1);
    return (canadaDay ? "canada-day-" : "winter-") + std::to_string(year);
}

// The names are joined as they are, so they should have passed nameProblem before: a "/" in one
// would add a level and shift the parts slotOf and statusOf count.
std::string Tree::root() const { return std::string(topicPrefix) + "/" + station + "/" + contest; }

std::string Tree::slot(std::string_view position, std::string_view log, int record) const {
    return root() + "/" + std::string(position) + "/" + std::string(log) + "/" + std::to_string(record);
}

std::string Tree::status(std::string_view position) const { return root() + "/" + std::string(position) + "/status"; }
std::string Tree::sync(std::string_view position) const { return root() + "/" + std::string(position) + "/sync"; }
// Each + stands for exactly one level, so this takes position/log/record and leaves out the status
// and sync topics, which are a level shorter.
std::string Tree::slotFilter() const { return root() + "/+/+/+"; }
std::string Tree::statusFilter() const { return root() + "/+/status"; }

// One to three digits and the mode, so "6PH" and "160CW" are the shortest and longest forms. The
// length test comes first to keep size() - 2 from wrapping.
bool isLogName(std::string_view log) {
    if (log.size() < 3 || log.size() > 5) return false;
    std::string_view digits = log.substr(0, log.size() - 2);
    std::string_view mode = log.substr(log.size() - 2);
    return std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
           (mode == "PH" || mode == "CW");
}

std::optional<SlotTopic> slotOf(const Tree& tree, std::string_view topic) {
    // The closing "/" is part of the comparison, so a contest whose name merely begins with this
    // one's does not match.
    const std::string root = tree.root() + "/";
    if (!topic.starts_with(root)) return std::nullopt;
    std::vector<std::string_view> parts = split(topic.substr(root.size()), '/');
    // nameProblem is used as a yes or no here, hence the empty what. A status topic has two parts
    // and drops out by the count.
    if (parts.size() != 3 || !nameProblem("", parts[0]).empty() || !isLogName(parts[1])) return std::nullopt;
    std::optional<int> n = recordNumber(parts[2]);
    if (!n) return std::nullopt;
    return SlotTopic{std::string(parts[0]), std::string(parts[1]), *n};
}

std::optional<std::string> statusOf(const Tree& tree, std::string_view topic) {
    const std::string root = tree.root() + "/";
    if (!topic.starts_with(root)) return std::nullopt;
    std::vector<std::string_view> parts = split(topic.substr(root.size()), '/');
    if (parts.size() != 2 || parts[1] != "status" || !nameProblem("", parts[0]).empty()) return std::nullopt;
    return std::string(parts[0]);
}

// ---- One contact ---------------------------------------------------------------------------

std::string Contact::mode() const { return log.size() >= 2 ? log.substr(log.size() - 2) : std::string(); }

// Compares whole copies with the revision levelled, so a field added to Contact is taken in
// through the defaulted ==. Unlike sameRecord, a different utc, id or operator makes the contacts
// differ.
bool Contact::sameAs(const Contact& o) const {
    Contact a = *this, b = o;
    a.rev = b.rev = 0;
    return a == b;
}

bool Contact::sameRecord(const Contact& o) const {
    if (position != o.position || log != o.log || record != o.record || deleted != o.deleted) return false;
    // Two tombstones of a slot are equal whatever texts they carry; live contacts are compared
    // only in what the log record stores.
    return deleted || (call == o.call && received == o.received && sent == o.sent && time == o.time &&
                       frequency == o.frequency && points == o.points);
}

std::string encode(const Contact& c) {
    json j = {{"version", payloadVersion}, {"position", c.position}, {"log", c.log},  {"record", c.record},
              {"rev", c.rev},              {"utc", c.utc},           {"id", c.id},    {"deleted", c.deleted}};
    // A tombstone goes out without the contact's fields, and decode does not look for them when
    // deleted is true.
    if (!c.deleted) {
        j["call"] = c.call;
        j["received"] = c.received;
        j["sent"] = c.sent;
        j["time"] = c.time;
        j["frequency"] = c.frequency;
        j["mode"] = c.mode();
        j["points"] = c.points;
        j["operator"] = c.operatorCall;
    }
    // dump() without an indent writes no line breaks and escapes those inside texts, so a document
    // is always one line. The cache file depends on that.
    return j.dump();
}

// Checks run from cheap to detailed and the first failure ends them, with its reason in problem.
// contact is set only at the very end, so a caller that finds it set has a fully checked one.
// Members not asked for are ignored.
Decoded decode(std::string_view bytes) {
    Decoded out;
    std::string& problem = out.problem;
    if (bytes.size() > maxPayloadBytes) {
        problem = "larger than " + std::to_string(maxPayloadBytes) + " bytes";
        return out;
    }
    // The last argument turns exceptions off: broken JSON comes back as a discarded value, tested
    // next.
    json j = json::parse(bytes, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        problem = "not a JSON object";
        return out;
    }
    int64_t version = 0, record = 0, rev = 0, points = 0;
    // The range is wider than the one known version so that a document of version 2 is reported as
    // "version 2 unknown", and before any field that version may lack.
    if (!integer(j, "version", 1, 1000, version, problem)) return out;
    if (version != payloadVersion) {
        problem = "version " + std::to_string(version) + " unknown";
        return out;
    }
    Contact c;
    // The || chain stops at the first refusal, which keeps problem on the first bad field. utc and
    // id may be missing; the rest may not.
    if (!text(j, "position", maxNameLength, c.position, problem) || !text(j, "log", 5, c.log, problem) ||
        !integer(j, "record", 1, logfiles::maxRecords, record, problem) ||
        !integer(j, "rev", 1, INT64_MAX, rev, problem) || !text(j, "utc", 20, c.utc, problem, false) ||
        !text(j, "id", 32, c.id, problem, false))
        return out;
    if (!nameProblem("", c.position).empty()) {
        problem = "bad position";
        return out;
    }
    if (!isLogName(c.log)) {
        problem = "bad log";
        return out;
    }
    if (!c.utc.empty() && !utcForm(c.utc)) {
        problem = "bad utc";
        return out;
    }
    // text() only capped the length at 32, so an id of 31 digits is caught here.
    if (!c.id.empty() && (c.id.size() != 32 || !lowerHex(c.id))) {
        problem = "bad id";
        return out;
    }
    auto deleted = j.find("deleted");
    if (deleted == j.end() || !deleted->is_boolean()) {
        problem = "no deleted flag";
        return out;
    }
    // The cast cannot lose anything, since integer() has held record within 1 to maxRecords.
    c.record = static_cast<int>(record);
    c.rev = rev;
    c.deleted = deleted->get<bool>();
    // For a tombstone these members are not read even if present, which keeps its texts empty and
    // its points 0.
    if (!c.deleted) {
        std::string mode;
        if (!text(j, "call", logfiles::callField.width, c.call, problem) ||
            !text(j, "received", logfiles::reportField.width, c.received, problem) ||
            !text(j, "sent", logfiles::sentField.width, c.sent, problem) ||
            !text(j, "time", logfiles::timeField.width, c.time, problem) ||
            !text(j, "frequency", logfiles::frequencyField.width, c.frequency, problem, false) ||
            !text(j, "mode", 2, mode, problem) || !integer(j, "points", -32768, 32767, points, problem) ||
            !text(j, "operator", 16, c.operatorCall, problem, false))
            return out;
        if (!rules::isCallSign(c.call)) {
            problem = "call is no call sign";
            return out;
        }
        // The mode repeats the end of the log name. A document that says "PH" in log "20CW"
        // contradicts itself and is refused.
        if (mode != c.mode()) {
            problem = "mode is not the log's";
            return out;
        }
        c.points = static_cast<int>(points);
    }
    out.contact = std::move(c);
    return out;
}

Decoded decodeFor(std::string_view bytes, const SlotTopic& slot) {
    Decoded d = decode(bytes);
    // Contents that are valid but sit under the wrong topic are dropped: record 8 arriving under
    // slot 7 must not reach the table. Resetting contact makes this look like any other refusal.
    if (d.contact && (d.contact->position != slot.position || d.contact->log != slot.log ||
                      d.contact->record != slot.record)) {
        d.contact.reset();
        d.problem = "not the slot of its topic";
    }
    return d;
}

// rev, utc, id and operatorCall have no place in the record and are lost here. Points fit 16 bits
// for a contact that came through decode, which limits them to -32768..32767.
logfiles::ContactRecord recordOf(const Contact& c) {
    // The string is built by count because it consists of NUL bytes, which a plain literal would
    // end at.
    if (c.deleted) return logfiles::ContactRecord{std::string(9, '\0'), "", "", "", "", 0};
    return logfiles::ContactRecord{c.call, c.received, c.sent, c.time, c.frequency, static_cast<int16_t>(c.points)};
}

// The record knows no revision, utc, id or operator, so rev stays 0. The caller has to set it to 1
// or more before sending, as decode refuses anything lower.
Contact contactOf(std::string_view position, std::string_view log, int n, const logfiles::ContactRecord& r) {
    Contact c;
    c.position = std::string(position);
    c.log = std::string(log);
    c.record = n;
    if (logfiles::isErased(r)) {
        c.deleted = true;
        return c;
    }
    c.call = trimmed(r.call);
    c.received = trimmed(r.report);
    c.sent = trimmed(r.sent);
    c.time = trimmed(r.time);
    c.frequency = trimmed(r.frequency);
    c.points = r.points;
    return c;
}

// ---- A position at work ----------------------------------------------------------------------

std::string encode(const Status& s) {
    return json{{"version", payloadVersion}, {"position", s.position}, {"log", s.log},
                {"contacts", s.contacts},    {"online", s.online},     {"utc", s.utc}}
        .dump();
}

// position is the one expected, as statusOf reads it from the topic; a document naming another is
// refused. The helpers' reason is dropped, so the caller learns only that there is no status.
std::optional<Status> decodeStatus(std::string_view bytes, std::string_view position) {
    if (bytes.size() > maxPayloadBytes) return std::nullopt;
    json j = json::parse(bytes, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return std::nullopt;
    Status s;
    std::string problem;
    int64_t version = 0, contacts = 0;
    if (!integer(j, "version", payloadVersion, payloadVersion, version, problem) ||
        !text(j, "position", maxNameLength, s.position, problem) || !text(j, "log", 5, s.log, problem) ||
        !integer(j, "contacts", 0, 100 * logfiles::maxRecords, contacts, problem) ||
        !text(j, "utc", 20, s.utc, problem, false))
        return std::nullopt;
    if (!s.utc.empty() && !utcForm(s.utc)) return std::nullopt;
    auto online = j.find("online");
    if (online == j.end() || !online->is_boolean()) return std::nullopt;
    // An empty log is valid here, unlike in a contact: the position has left its log.
    if (s.position != position || (!s.log.empty() && !isLogName(s.log))) return std::nullopt;
    s.contacts = static_cast<int>(contacts);
    s.online = online->get<bool>();
    return s;
}

int64_t utcMillis(std::string_view utc) {
    // This check also guarantees that the fixed offsets below exist.
    if (!utcForm(utc)) return 0;
    std::tm tm{};
    auto number = [&](size_t at, size_t len) {
        int v = 0;
        std::from_chars(utc.data() + at, utc.data() + at + len, v);
        return v;
    };
    // tm counts years from 1900 and months from 0, so 2027-07 becomes 127 and 6.
    tm.tm_year = number(0, 4) - 1900;
    tm.tm_mon = number(5, 2) - 1;
    tm.tm_mday = number(8, 2);
    tm.tm_hour = number(11, 2);
    tm.tm_min = number(14, 2);
    tm.tm_sec = number(17, 2);
    // timegm reads the fields as UTC, where mktime would apply the local time zone. The cast comes
    // before the multiplication to keep it in 64 bits. "1970-01-01T00:01:00Z" gives 60000.
    return static_cast<int64_t>(timegm(&tm)) * 1000;
}

std::string utcText(int64_t ms) {
    // The milliseconds are cut off, not rounded: 60999 gives "1970-01-01T00:01:00Z", which
    // utcMillis reads back as 60000.
    std::time_t t = static_cast<std::time_t>(ms / 1000);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}

// ---- What is known of the slots -----------------------------------------------------------------

namespace {

// Index and lookup both go through this, so a typed call longer than the record field still finds
// the contact stored under its shortened form.
std::string callKey(std::string_view call) { return logfiles::trimRight(call).substr(0, logfiles::callField.width); }

}  // namespace

// Adds or removes the entry of one contact in byCall_. Removal works from the contact's own log,
// call and slot, so it must be given the contact as it was indexed. Tombstones are never indexed,
// and for them this does nothing.
void Table::index(const Contact& c, bool add) {
    if (c.deleted) return;
    const std::pair<std::string, std::string> key{c.log, callKey(c.call)};
    if (add) {
        byCall_[key].emplace(c.position, c.record);
    } else if (auto it = byCall_.find(key); it != byCall_.end()) {
        it->second.erase({c.position, c.record});
        // An emptied set is removed, so calls that are gone leave no keys behind.
        if (it->second.empty()) byCall_.erase(it);
    }
}

bool Table::apply(const Contact& c) {
    auto& slots = byPosition_[c.position];
    // try_emplace leaves an existing slot untouched and reports it through fresh, so one lookup
    // serves both cases.
    auto [it, fresh] = slots.try_emplace(Key{c.log, c.record}, c);
    if (fresh) {
        index(c, true);
        return true;
    }
    // An equal revision is refused too, so a message delivered twice changes nothing: with
    // revision 4 held, 4 returns false and 5 replaces it.
    if (c.rev <= it->second.rev) return false;
    // The old entry must go before the slot is overwritten, while its call can still be read.
    // Otherwise a corrected or deleted contact would still be found under its former call.
    index(it->second, false);
    it->second = c;
    index(c, true);
    return true;
}

const Contact* Table::firstWithCall(std::string_view log, std::string_view call) const {
    auto it = byCall_.find(std::pair<std::string, std::string>{std::string(log), callKey(call)});
    if (it == byCall_.end() || it->second.empty()) return nullptr;
    // The set is ordered by position, then record, so its first element is the answer. The pointer
    // returned leads into the table: a later apply can change what it shows, and clear of that
    // position ends it.
    const auto& [position, record] = *it->second.begin();
    return find(position, log, record);
}

const Contact* Table::find(std::string_view position, std::string_view log, int record) const {
    auto p = byPosition_.find(position);
    if (p == byPosition_.end()) return nullptr;
    auto it = p->second.find(Key{std::string(log), record});
    return it == p->second.end() ? nullptr : &it->second;
}

// Returns copies, tombstones included. Logs sort as text, so "160CW" comes before "20CW"; records
// sort as numbers.
std::vector<Contact> Table::slotsOf(std::string_view position) const {
    std::vector<Contact> out;
    auto p = byPosition_.find(position);
    if (p == byPosition_.end()) return out;
    out.reserve(p->second.size());
    for (const auto& [key, c] : p->second) out.push_back(c);
    return out;
}

std::vector<std::string> Table::positions() const {
    std::vector<std::string> out;
    for (const auto& [name, slots] : byPosition_) out.push_back(name);
    return out;
}

int Table::liveCount(std::string_view position) const {
    auto p = byPosition_.find(position);
    if (p == byPosition_.end()) return 0;
    return static_cast<int>(std::count_if(p->second.begin(), p->second.end(),
                                          [](const auto& kv) { return !kv.second.deleted; }));
}

void Table::clear(std::string_view position) {
    if (auto p = byPosition_.find(position); p != byPosition_.end()) {
        // The index entries are removed while the contacts are still there to name them. Clearing
        // also forgets the revisions, so afterwards apply accepts any revision for these slots.
        for (const auto& [key, c] : p->second) index(c, false);
        byPosition_.erase(p);
    }
}

// Counts tombstones as well, unlike liveCount.
size_t Table::size() const {
    size_t n = 0;
    for (const auto& [name, slots] : byPosition_) n += slots.size();
    return n;
}

// ---- The cache file of another position --------------------------------------------------------

std::string cacheFileName(std::string_view position) { return std::string(position) + std::string(cacheExtension); }

namespace {

std::string cacheHeader(const Tree& tree, std::string_view position) {
    return json{{"kestrel-station-cache", payloadVersion},
                {"station", tree.station},
                {"contest", tree.contest},
                {"position", std::string(position)}}
        .dump();
}

std::optional<Cache> header(std::string_view line) {
    if (line.size() > maxPayloadBytes) return std::nullopt;
    json j = json::parse(line, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return std::nullopt;
    auto v = j.find("kestrel-station-cache");
    // The version must match exactly, so a cache written under another payloadVersion is not read
    // at all.
    if (v == j.end() || !v->is_number_integer() || v->get<int64_t>() != payloadVersion) return std::nullopt;
    Cache c;
    std::string problem;
    if (!text(j, "station", maxNameLength, c.tree.station, problem) ||
        !text(j, "contest", maxNameLength, c.tree.contest, problem) ||
        !text(j, "position", maxNameLength, c.position, problem))
        return std::nullopt;
    // text() lets any printable characters and an empty text through; the stricter rule for names
    // is applied here.
    if (!nameProblem("", c.tree.station).empty() || !nameProblem("", c.tree.contest).empty() ||
        !nameProblem("", c.position).empty())
        return std::nullopt;
    return c;
}

// The documents after the first line that belong to the position.
void readSlots(std::string_view rest, Cache& c, int& refused) {
    for (std::string_view line : split(rest, '\n')) {
        // Each line ends in a line break, so the split leaves an empty last part, which must not
        // count as refused.
        if (line.empty()) continue;
        Decoded d = decode(line);
        // A bad line costs only itself: it is counted and reading goes on with the next.
        if (!d.contact || d.contact->position != c.position) {
            ++refused;
            continue;
        }
        c.slots.push_back(std::move(*d.contact));
    }
}

}  // namespace

std::string encodeCache(const Tree& tree, std::string_view position, const std::vector<Contact>& slots) {
    std::string out = cacheHeader(tree, position) + "\n";
    // The contacts should be the position's own, since readSlots refuses lines that name another.
    for (const Contact& c : slots) out += encode(c) + "\n";
    return out;
}

Result<CacheReading> parseCache(std::string_view bytes, const Tree& tree, std::string_view position) {
    Result<CacheReading> r;
    const size_t end = bytes.find('\n');
    // Without a line break end is npos and the whole input is the header line, giving a valid
    // cache with no contacts.
    std::optional<Cache> c = header(bytes.substr(0, end));
    if (!c || c->tree.station != tree.station || c->tree.contest != tree.contest || c->position != position) {
        r.error = FileError::badData;
        r.problem = cacheFileName(position) + ": another station's, contest's or position's";
        return r;
    }
    if (end != std::string_view::npos) readSlots(bytes.substr(end + 1), *c, r.value.refused);
    r.value.slots = std::move(c->slots);
    return r;
}

std::optional<Cache> parseAnyCache(std::string_view bytes) {
    const size_t end = bytes.find('\n');
    std::optional<Cache> c = header(bytes.substr(0, end));
    if (!c) return std::nullopt;
    // The count is needed for the call only; the caller is not told how many lines were refused.
    int refused = 0;
    if (end != std::string_view::npos) readSlots(bytes.substr(end + 1), *c, refused);
    return c;
}

}  // namespace stationlog
