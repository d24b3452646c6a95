// The side file of a log: what a contact needs beyond its 41-byte record, beside the contact
// file ("40PH.BND" has "40PH.QSD"). A text file: the line "kestrel-qsd 1", then one line per
// change, "<record number> key=value key=value ...", the last line of a record number being
// the one in force. A change appends one line, so its cost never grows with the log; the
// start-up repair rewrites the file whole (all or nothing) when it holds lines no longer in
// force. docs/design.md describes every key. Nothing here prints.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/fileerror.h"
#include "common/logfiles.h"

namespace sidefile {

inline constexpr std::string_view firstLine = "kestrel-qsd 1";

// The keys of a side line in the order they are written. Each is a text member of Entry, empty
// when the line does not hold it. A new field is one more line here.
#define SIDEFILE_FIELDS(FIELD)                                                                  \
    FIELD(call)     /* the record's call sign, so that a slot used again without its line shows */ \
    FIELD(utc)      /* YYYY-MM-DDTHH:MM:SSZ, the clock's UTC at the save; empty: not known */      \
    FIELD(typed)    /* 1: the record's time was typed, not the clock's at the save */              \
    FIELD(rev)      /* the revision, larger in every line of the record number than before */     \
    FIELD(id)       /* 32 lowercase hex digits, the contact's from its save on */                 \
    FIELD(state)    /* live, erased (the edit's erase) or deleted (the last contact deleted) */  \
    FIELD(serial)   /* the serial number sent with it (common/serials.h); kept when it goes */     \
    FIELD(repaired) /* 1: made at start-up from the record alone */                           \
    FIELD(mode)     /* the radio's mode at the save, in hamlib's name (USB, FM, CW); empty: none */

struct Entry {
#define SIDEFILE_MEMBER(key) std::string key;
    SIDEFILE_FIELDS(SIDEFILE_MEMBER)
#undef SIDEFILE_MEMBER
    // Keys this program does not know (a newer one's), as read; written back after the others.
    std::vector<std::pair<std::string, std::string>> others;
    bool operator==(const Entry&) const = default;
};

inline constexpr std::string_view live = "live";
inline constexpr std::string_view erased = "erased";
inline constexpr std::string_view deleted = "deleted";

// ---- Lines ------------------------------------------------------------------------------------

// Bytes a value never holds raw: blank, "=", "%", control bytes and bytes beyond ASCII, written
// as %XX (hex).
std::string escape(std::string_view raw);
std::optional<std::string> unescape(std::string_view text);

// "<n> key=value ...\n"; empty values are left out.
std::string encodeLine(int n, const Entry& e);
struct Line {
    int n = 0;
    Entry entry;
};
// A line without its line end; none when it is no side line (a record number from 1 to
// logfiles::maxRecords, then key=value items).
std::optional<Line> decodeLine(std::string_view line);

// ---- The lines in force -----------------------------------------------------------------------

struct Reading;

// The lines in force of a log, held as their text (a hundred bytes or so each, where an Entry
// takes three times that), so that the logger can hold a large log's. A log read from a file
// keeps the file's bytes and points into them: reading costs one pass over the bytes.
class SideLog {
public:
    // The line in force for record n; none when there is none.
    std::optional<Entry> at(int n) const;
    // For the checks that pass over every line without decoding each: the values of keys on
    // record n's line as written (escaped; empty where the line has none) into values, in the
    // order of keys. False when there is no line, or one whose keys are escaped, which only
    // at() reads right.
    bool written(int n, std::initializer_list<std::string_view> keys, std::string_view* values) const;
    void put(int n, const Entry& e);
    // Record n takes the line in force of record from in log, as it is written.
    void copy(int n, const SideLog& log, int from);
    void drop(int n);
    // One past the highest record number that has a line.
    int end() const { return static_cast<int>(spans_.size()); }
    bool operator==(const SideLog& o) const;

private:
    friend Result<Reading> parse(std::string bytes);
    friend std::string encode(const SideLog& log);
    static constexpr uint32_t none = UINT32_MAX;
    struct Span {
        uint32_t at = 0;
        uint32_t size = none;
    };
    std::string_view textOf(int n) const;
    void putText(int n, std::string_view items);
    // The items of each line put, one after another; a line put again leaves its old text
    // behind, which a reading of the file does not hold.
    std::string text_;
    // The items of each line put since, apart from a file's bytes, so that a line put after a
    // large file was read never moves the file's bytes.
    std::string added_;
    static constexpr uint32_t addedBit = 0x80000000u;
    std::vector<Span> spans_;  // by record number; [0] unused
};

struct Reading {
    SideLog log;
    // False when the file holds lines no longer in force, lines that are no side lines, or a
    // last line cut short: a rewrite would make it smaller.
    bool compact = true;
};

// The bytes of a side file. A last line without its line end is passed over, as are lines that
// are no side lines; badData when the first whole line is not firstLine.
Result<Reading> parse(std::string bytes);
// firstLine, then one line per record number in order: the file a rewrite leaves.
std::string encode(const SideLog& log);

// The side file of contactFile; a missing one holds no lines.
Result<Reading> read(const std::string& dir, std::string_view contactFile);
// The file's bytes as they are (notFound when it is missing), for an undo to put back.
Result<std::string> readBytes(const std::string& dir, std::string_view contactFile);
// The line of record n appended and synced; sizeBefore, the size that cutBack() restores (a
// file cut back to nothing is deleted).
FileError append(const std::string& dir, std::string_view contactFile, int n, const Entry& e,
                 uint64_t& sizeBefore);
FileError cutBack(const std::string& dir, std::string_view contactFile, uint64_t size);
// The whole file replaced by encode(log), all or nothing.
FileError rewrite(const std::string& dir, std::string_view contactFile, const SideLog& log);

// ---- The values -------------------------------------------------------------------------------

// "YYYY-MM-DDTHH:MM:SSZ".
std::string utcText(int year, int month, int day, int hour, int minute, int second);
// A text of that form with a month, day, hour, minute and second in range.
bool validUtc(std::string_view utc);
// 32 lowercase hex digits from the system's random source.
std::string newId();
bool validId(std::string_view id);
// The revision of a line; 0 when it holds none that can be read, or there is no line.
int64_t revisionOf(const Entry& e);
int64_t revisionOf(const std::optional<Entry>& e);
// A revision larger than the revisions given (of the record number's line in force, of the
// contact's own line): the larger of theirs + 1 and nowMs, the clock's milliseconds since 1970.
std::string nextRevision(std::initializer_list<int64_t> before, int64_t nowMs);

// The call as a record holds it: its first nine characters, trailing blanks removed.
std::string storedCall(std::string_view call);
// True when the line is the record's: live with the record's call for a contact, anything but
// live for an erased record.
bool describes(const Entry& e, const logfiles::ContactRecord& r);
// True when a value as written (escaped) is value.
bool writtenAs(std::string_view written, std::string_view value);

// ---- The changes ------------------------------------------------------------------------------

// A contact saved into record n, whose line in force (a deleted contact's) was before;
// timeTyped: its record's time was typed rather than read with utc.
Entry saved(std::string_view call, std::string utc, bool timeTyped, const std::optional<Entry>& before,
            int64_t nowMs);
// The line a contact's record has: the log's for record n when it describes r, else the one a
// repair makes of the record alone.
Entry lineOf(const SideLog& log, int n, const logfiles::ContactRecord& r, int64_t nowMs);
// The contact of line now under call, its id and save time kept.
Entry changed(const Entry& line, std::string_view call, const std::optional<Entry>& slotBefore, int64_t nowMs);
// The contact of line gone from the log (state erased or deleted), its id kept.
Entry gone(const Entry& line, std::string_view state, const std::optional<Entry>& slotBefore, int64_t nowMs);
// The lines after the edit's erase of record n of last from records (the log before it): the
// later contacts a place down with their lines, the erased one's line at the former last place.
SideLog afterErase(const SideLog& log, const std::vector<logfiles::ContactRecord>& records, int n, int last,
                   int64_t nowMs);

// The start-up repair against the log's records (all of them, erased ones too): a contact
// without a line that describes it gets a new one marked repaired, an erased record's live
// line becomes a deleted one, and lines beyond the last record go. True when a line changed.
bool repair(SideLog& log, const std::vector<logfiles::ContactRecord>& records, int64_t nowMs);

}  // namespace sidefile
