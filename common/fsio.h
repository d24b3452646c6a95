// The POSIX layer under the data files: names looked up in one directory without regard to
// letter case, whole and partial reads with size caps, and writes that report every failure.
// A symbolic link in a data file's place is never followed.
// Each call opens what it needs and closes it before returning.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/fileerror.h"

namespace fsio {

// The prefix of the temporary files of replace(); no data file name starts with it.
inline constexpr std::string_view tempPrefix = ".kestrel-tmp-";

FileError errorOf(int err);

// dir + "/" + name (no second "/" when dir already ends in one).
std::string join(std::string_view dir, std::string_view name);

// ASCII letters compared without case; other bytes exactly.
bool sameNameIgnoringCase(std::string_view a, std::string_view b);

// The entry of dir called name in any letter case: the exact spelling when it exists, else the
// alphabetically first other spelling. False when there is none.
bool findEntry(const std::string& dir, std::string_view name, std::string& found);

// The path that name stands for in dir: an existing entry in any letter case, else name as given.
std::string existingPath(const std::string& dir, std::string_view name);

// A file that is the user's or another program's, not a data file: read whole through any
// symbolic link, refused when it is no plain file or holds more than maxBytes. A FIFO or a
// device is refused at once instead of holding the program up. The caller words the refusal.
struct FollowedRead {
    enum class Refusal { none, missing, denied, directory, fifo, notPlain, tooLarge, failed };
    Refusal refusal = Refusal::none;
    std::string text;   // empty when refused
    std::string error;  // the system's words, for failed
    uint32_t mode = 0;  // of the file opened (st_mode)
    uint32_t owner = 0;
};
FollowedRead readFollowing(const std::string& path, size_t maxBytes);

// The whole file, refused with overflow when longer than maxBytes. A missing file is notFound,
// unless createMissing: then an empty file is created and the result is empty.
FileError readWhole(const std::string& dir, std::string_view name, size_t maxBytes,
                    bool createMissing, std::string& out);

// The file's first maxBytes bytes, or all of a shorter one. A missing file is notFound.
FileError readStart(const std::string& dir, std::string_view name, size_t maxBytes, std::string& out);

// length bytes at offset; past the end of the file the bytes are NUL. A missing file is created
// empty first.
FileError readAt(const std::string& dir, std::string_view name, uint64_t offset, size_t length,
                 char* out);

// The writes in place below (writeAt, append, appendLine, truncate) refuse a file with more than one link
// with accessDenied, as they refuse a symbolic link: the other name may be outside the directory.

// Writes bytes at offset (the file is created when missing) and syncs before returning.
FileError writeAt(const std::string& dir, std::string_view name, uint64_t offset,
                  std::string_view bytes);

// Appends bytes (the file is created when missing) and syncs before returning.
FileError append(const std::string& dir, std::string_view name, std::string_view bytes);

// Appends one whole line (the file is created when missing) and syncs before returning. A last
// line the file holds without its line end, a write cut short that readers pass over, is cut
// off first, so that the new line never runs on from it; a file that is new or holds no whole
// line gets start before the line. sizeBefore: where the line begins, the size truncate() takes
// the file back to.
FileError appendLine(const std::string& dir, std::string_view name, std::string_view start,
                     std::string_view line, uint64_t& sizeBefore);

// Cuts the existing file back to size bytes (a shorter file stays as it is) and syncs.
FileError truncate(const std::string& dir, std::string_view name, uint64_t size);

// Replaces the file with bytes through a synced temporary file renamed over it, so a crash
// leaves the old file or the new one.
FileError replace(const std::string& dir, std::string_view name, std::string_view bytes);

// The file's length in bytes; a missing file is notFound.
FileError sizeOf(const std::string& dir, std::string_view name, uint64_t& size);

FileError remove(const std::string& dir, std::string_view name);

// Deletes every entry whose name ends in suffix (any letter case) and is longer than it.
void removeBySuffix(const std::string& dir, std::string_view suffix);

bool exists(const std::string& dir, std::string_view name);

// True when the entry called name (any letter case) is a symbolic link, which no call here
// follows: reads, writes and rewrites refuse it with accessDenied.
bool isSymlink(const std::string& dir, std::string_view name);
// When the plain file called name (any letter case) was last written, in seconds since 1970;
// nothing for none, or for a link or anything but a plain file.
std::optional<int64_t> modifiedSeconds(const std::string& dir, std::string_view name);

// Why an access to the entry called name (any letter case) was denied, as the file system
// tells it afterwards: a link or no plain file in its place, a file with a second name (a hard
// link, which in-place writes refuse), a read-only file system or file (for this user), or no
// permission for the directory.
enum class Denial { symlink, notPlainFile, hardLink, readOnly, permission };
Denial whyDenied(const std::string& dir, std::string_view name);

// Deletes the temporary files of replace() left by a writer that died before its rename; the
// files of a process still running are kept.
void removeStaleTemporaries(const std::string& dir);

}  // namespace fsio
