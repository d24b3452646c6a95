// The call-sign help's files, which other programs write and the operator copies in: a call
// database in the widely used plain form (MASTER.SCP: one call a line, "#" lines are comments)
// and a call history in the common CSV form (history.csv: a first line naming the columns,
// "!!Order!!,Call,Name,State,UserText,..."; commas or semicolons). Each is read from the contest
// directory and from the user's data directory ($XDG_DATA_HOME/kestrel). The parsers are
// functions of the text; a bad line is left out and counted, never guessed at. tallyup merges
// a contest's calls and provinces into the user's history.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace callfiles {

inline constexpr std::string_view databaseFileName = "MASTER.SCP";
inline constexpr std::string_view historyFileName = "history.csv";
// Larger files than this are refused: the common database is under 1 MiB.
inline constexpr size_t maxFileBytes = size_t(16) << 20;

// ---- The call database ---------------------------------------------------------------------

struct Database {
    std::vector<std::string> calls;  // in capitals, sorted, each once
    int badLines = 0;                // lines that hold no call sign (blank lines are no lines)
};
Database parseDatabase(std::string_view text);

// ---- The call history ----------------------------------------------------------------------

// The columns the province may be in, by the names the common form uses, in the order they
// are looked at: on each line the first of them that names a province gives it.
inline constexpr std::string_view provinceColumns[] = {"State", "Sect", "Exch1"};

struct HistoryEntry {
    std::string call;      // in capitals
    std::string name;      // as the file has it, printable ASCII only
    std::string userText;  // the same
    int province = -1;     // rules' province number; -1: the line names none (a serial, "DX")
};

struct History {
    std::vector<HistoryEntry> entries;  // sorted by call; a call on several lines: the last one
    int badLines = 0;                   // lines with no call sign in the Call column
    std::string problem;                // why none of the file could be used; empty when it could
    const HistoryEntry* find(std::string_view call) const;
};
History parseHistory(std::string_view text);

// The entries of over, and those of under that over has no line for.
History overlay(History over, const History& under);

// A call worked in the contest and the province it gave, in the order worked.
struct WorkedProvince {
    std::string call;
    int province = -1;
};
struct Merged {
    std::string text;
    std::string problem;  // why the file was left as it was
    int added = 0;        // calls new to the file
    int updated = 0;      // lines whose province changed
};
// existing (empty for a new file) with each worked call's newest province in its province
// column: the lines of calls worked get it, calls not in the file get a line of their own at
// the end. Every other line and column stays as it was, byte for byte; a file without a
// province column gets a State column. A file whose first line names no Call column is left.
Merged mergeHistory(std::string_view existing, const std::vector<WorkedProvince>& worked);

// ---- Reading them ------------------------------------------------------------------------------

struct FileRead {
    enum class Status { read, missing, refused };
    Status status = Status::missing;
    std::string text;
    std::string why;  // for refused: the reason in words ("a directory, not a file")
};
// name in dir, in any letter case. A symbolic link to a plain file is followed, since the
// file is only read; a directory, a FIFO, a device or a file larger than maxFileBytes is refused.
FileRead readFile(const std::string& dir, std::string_view name);

}  // namespace callfiles
