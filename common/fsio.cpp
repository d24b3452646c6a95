#include "common/fsio.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace fsio {

namespace {

// Closes on every path out; close() reports the error when the caller needs to know it.
class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    Fd& operator=(Fd&& o) noexcept {
        std::swap(fd_, o.fd_);
        return *this;
    }

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    FileError close() {
        int fd = fd_;
        fd_ = -1;
        // Linux frees the descriptor even when close fails with EINTR; the data was synced.
        if (fd >= 0 && ::close(fd) != 0 && errno != EINTR) return errorOf(errno);
        return FileError::none;
    }

private:
    int fd_ = -1;
};

// Keeps the size arithmetic of readWhole far from wrapping around.
constexpr size_t maxReadable = size_t(1) << 30;

// O_NONBLOCK keeps a FIFO planted under a data file's name from hanging the open; O_NOFOLLOW
// keeps a symbolic link planted there from leading a read or a write out of the directory.
constexpr int readFlags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW;
constexpr int writeFlags = O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW;

int openRetry(const std::string& path, int flags, mode_t mode = 0) {
    int fd;
    do {
        fd = ::open(path.c_str(), flags, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// Directories, FIFOs and devices are no data files.
FileError requireRegular(int fd, struct stat& st) {
    if (::fstat(fd, &st) != 0) return errorOf(errno);
    if (!S_ISREG(st.st_mode)) return FileError::accessDenied;
    return FileError::none;
}

// Makes a created, renamed or deleted entry durable. File systems that cannot sync a
// directory say EINVAL; there is nothing more to do on them.
FileError syncDir(const std::string& dir) {
    Fd fd(openRetry(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.valid()) return errorOf(errno);
    if (::fsync(fd.get()) != 0 && errno != EINVAL) return errorOf(errno);
    return fd.close();
}

FileError writeAll(int fd, std::string_view bytes, int64_t offset /* -1: current */) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = offset < 0
                        ? ::write(fd, bytes.data() + done, bytes.size() - done)
                        : ::pwrite(fd, bytes.data() + done, bytes.size() - done,
                                   static_cast<off_t>(offset + static_cast<int64_t>(done)));
        if (n < 0) {
            if (errno == EINTR) continue;
            return errorOf(errno);
        }
        if (n == 0) return FileError::ioError;
        done += static_cast<size_t>(n);
    }
    return FileError::none;
}

FileError syncFile(int fd) {
    // fdatasync covers the data and the file size, which is all a reader depends on.
    if (::fdatasync(fd) != 0) return errorOf(errno);
    return FileError::none;
}

// Opens the file called name (any letter case) for reading. When it is missing and
// createMissing is set, an empty file is created and fd stays invalid.
FileError openForRead(const std::string& dir, std::string_view name, bool createMissing, Fd& fd) {
    std::string path = join(dir, name);
    fd = Fd(openRetry(path, readFlags));
    if (fd.valid()) return FileError::none;
    int err = errno;
    if (err == ENOENT) {
        std::string found;
        if (findEntry(dir, name, found) && found != name) {
            fd = Fd(openRetry(join(dir, found), readFlags));
            if (fd.valid()) return FileError::none;
            err = errno;
        }
    }
    if (err != ENOENT || !createMissing) return errorOf(err);
    // O_EXCL refuses a dangling symbolic link, which would create a file outside dir.
    Fd created(openRetry(path, writeFlags | O_CREAT | O_EXCL, 0666));
    if (!created.valid()) return errno == EEXIST ? FileError::accessDenied : errorOf(errno);
    if (FileError e = created.close(); e != FileError::none) return e;
    return syncDir(dir);
}

// Opens the existing file of any letter case for writing, or creates it with name as given.
FileError openForWrite(const std::string& dir, std::string_view name, int extraFlags, Fd& fd,
                       bool& created, struct stat& st) {
    std::string path = existingPath(dir, name);
    created = false;
    // O_RDWR in extraFlags asks for reading as well.
    const int flags = (extraFlags & O_RDWR) ? (writeFlags & ~O_WRONLY) | extraFlags : writeFlags | extraFlags;
    fd = Fd(openRetry(path, flags));
    if (!fd.valid() && errno == ENOENT) {
        fd = Fd(openRetry(path, flags | O_CREAT | O_EXCL, 0666));
        if (!fd.valid()) return errno == EEXIST ? FileError::accessDenied : errorOf(errno);
        created = true;
    }
    if (!fd.valid()) return errorOf(errno);
    if (FileError e = requireRegular(fd.get(), st); e != FileError::none) return e;
    // A second name of the file (a hard link) may stand outside the directory: a write in place
    // would change that file too, so it is refused as a symbolic link is.
    if (st.st_nlink > 1) return FileError::accessDenied;
    return FileError::none;
}

// Writes, syncs and closes; a write that fails part-way is cut back off the file, so a full
// disk leaves no torn record or line behind.
FileError writeSyncClose(Fd& fd, std::string_view bytes, int64_t offset, off_t oldSize) {
    FileError e = writeAll(fd.get(), bytes, offset);
    if (e == FileError::none) e = syncFile(fd.get());
    if (e != FileError::none) {
        struct stat now;
        if (::fstat(fd.get(), &now) == 0 && now.st_size > oldSize)
            (void)!::ftruncate(fd.get(), oldSize);
        return e;
    }
    return fd.close();
}

std::string tempName() {
    static std::atomic<unsigned> counter{0};
    return std::string(tempPrefix) + std::to_string(::getpid()) + "-" +
           std::to_string(counter.fetch_add(1));
}

}  // namespace

FileError errorOf(int err) {
    switch (err) {
        case 0:
            return FileError::ioError;  // a failure without a reason is still a failure
        case ENOENT:
        case ENOTDIR:
            return FileError::notFound;
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return FileError::diskFull;
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR:
        case ELOOP:
        case ETXTBSY:
        case EEXIST:
        case EBUSY:
            return FileError::accessDenied;
        case ENAMETOOLONG:
            return FileError::badFileName;
        default:
            return FileError::ioError;
    }
}

FollowedRead readFollowing(const std::string& path, size_t maxBytes) {
    FollowedRead r;
    auto refuse = [&r](FollowedRead::Refusal why, int err = 0) {
        r.refusal = why;
        r.text.clear();
        if (err != 0) r.error = std::strerror(err);
        return r;
    };
    Fd fd(openRetry(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!fd.valid()) {
        if (errno == ENOENT) return refuse(FollowedRead::Refusal::missing);
        if (errno == EACCES) return refuse(FollowedRead::Refusal::denied);
        return refuse(FollowedRead::Refusal::failed, errno);
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return refuse(FollowedRead::Refusal::failed, errno);
    r.mode = st.st_mode;
    r.owner = st.st_uid;
    if (S_ISDIR(st.st_mode)) return refuse(FollowedRead::Refusal::directory);
    if (S_ISFIFO(st.st_mode)) return refuse(FollowedRead::Refusal::fifo);
    if (!S_ISREG(st.st_mode)) return refuse(FollowedRead::Refusal::notPlain);
    if (static_cast<uint64_t>(st.st_size) > maxBytes) return refuse(FollowedRead::Refusal::tooLarge);
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd.get(), buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return refuse(FollowedRead::Refusal::failed, errno);
        if (n == 0) break;
        r.text.append(buf, static_cast<size_t>(n));
        if (r.text.size() > maxBytes) return refuse(FollowedRead::Refusal::tooLarge);  // it grew while read
    }
    return r;
}

std::string join(std::string_view dir, std::string_view name) {
    if (dir.empty()) return {};  // never the current directory by accident
    std::string path(dir);
    if (path.back() != '/') path += '/';
    path += name;
    return path;
}

bool sameNameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 'a' + 'A');
        if (x != y) return false;
    }
    return true;
}

bool findEntry(const std::string& dir, std::string_view name, std::string& found) {
    struct stat st;
    if (::lstat(join(dir, name).c_str(), &st) == 0) {
        found = name;
        return true;
    }
    DIR* d = ::opendir(dir.c_str());
    if (!d) return false;
    std::string best;
    while (struct dirent* e = ::readdir(d)) {
        std::string_view entry(e->d_name);
        if (sameNameIgnoringCase(entry, name) && (best.empty() || entry < best)) best = entry;
    }
    ::closedir(d);
    if (best.empty()) return false;
    found = best;
    return true;
}

std::string existingPath(const std::string& dir, std::string_view name) {
    std::string found;
    return join(dir, findEntry(dir, name, found) ? std::string_view(found) : name);
}

FileError readWhole(const std::string& dir, std::string_view name, size_t maxBytes,
                    bool createMissing, std::string& out) {
    out.clear();
    Fd fd;
    if (FileError e = openForRead(dir, name, createMissing, fd); e != FileError::none) return e;
    if (!fd.valid()) return FileError::none;  // just created, empty
    struct stat st;
    if (FileError e = requireRegular(fd.get(), st); e != FileError::none) return e;
    maxBytes = std::min(maxBytes, maxReadable);
    uint64_t expected = static_cast<uint64_t>(st.st_size);
    if (expected > maxBytes) return FileError::overflow;
    // One read normally does it; the loop covers short reads and a file that grew meanwhile.
    out.resize(static_cast<size_t>(expected) + 1);
    size_t got = 0;
    for (;;) {
        if (got == out.size()) {
            if (out.size() > maxBytes) return FileError::overflow;
            out.resize(std::min(out.size() * 2, maxBytes + 1));
        }
        ssize_t n = ::read(fd.get(), out.data() + got, out.size() - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errorOf(errno);
        }
        if (n == 0) break;
        got += static_cast<size_t>(n);
        if (got == expected && got < out.size()) break;
    }
    if (got > maxBytes) return FileError::overflow;
    out.resize(got);
    return fd.close();
}

namespace {

// Reads length bytes at offset into out, fewer where the file ends first; got says how many.
FileError readUpTo(int fd, uint64_t offset, size_t length, char* out, size_t& got) {
    got = 0;
    while (got < length) {
        ssize_t n = ::pread(fd, out + got, length - got, static_cast<off_t>(offset + got));
        if (n < 0) {
            if (errno == EINTR) continue;
            return errorOf(errno);
        }
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    return FileError::none;
}

}  // namespace

FileError readStart(const std::string& dir, std::string_view name, size_t maxBytes, std::string& out) {
    out.clear();
    Fd fd;
    if (FileError e = openForRead(dir, name, false, fd); e != FileError::none) return e;
    struct stat st;
    if (FileError e = requireRegular(fd.get(), st); e != FileError::none) return e;
    out.resize(std::min(maxBytes, maxReadable));
    size_t got = 0;
    FileError e = readUpTo(fd.get(), 0, out.size(), out.data(), got);
    out.resize(got);
    if (e != FileError::none) return e;
    return fd.close();
}

FileError readAt(const std::string& dir, std::string_view name, uint64_t offset, size_t length,
                 char* out) {
    std::fill(out, out + length, '\0');
    Fd fd;
    if (FileError e = openForRead(dir, name, true, fd); e != FileError::none) return e;
    if (!fd.valid()) return FileError::none;
    struct stat st;
    if (FileError e = requireRegular(fd.get(), st); e != FileError::none) return e;
    size_t got = 0;
    if (FileError e = readUpTo(fd.get(), offset, length, out, got); e != FileError::none) return e;
    return fd.close();
}

FileError writeAt(const std::string& dir, std::string_view name, uint64_t offset,
                  std::string_view bytes) {
    Fd fd;
    bool created = false;
    struct stat st;
    if (FileError e = openForWrite(dir, name, O_RDWR, fd, created, st); e != FileError::none) return e;
    // The bytes this write goes over: a write that fails part-way puts them back, so that no
    // record is left half old and half new.
    std::string old;
    if (offset < static_cast<uint64_t>(st.st_size)) {
        old.resize(std::min<uint64_t>(bytes.size(), static_cast<uint64_t>(st.st_size) - offset));
        ssize_t n = ::pread(fd.get(), old.data(), old.size(), static_cast<off_t>(offset));
        old.resize(n > 0 ? static_cast<size_t>(n) : 0);
    }
    if (FileError e = writeSyncClose(fd, bytes, static_cast<int64_t>(offset), st.st_size);
        e != FileError::none) {
        if (!old.empty()) {
            (void)writeAll(fd.get(), old, static_cast<int64_t>(offset));
            (void)syncFile(fd.get());
        }
        return e;
    }
    return created ? syncDir(dir) : FileError::none;
}

FileError append(const std::string& dir, std::string_view name, std::string_view bytes) {
    Fd fd;
    bool created = false;
    struct stat st;
    if (FileError e = openForWrite(dir, name, O_APPEND, fd, created, st); e != FileError::none)
        return e;
    if (FileError e = writeSyncClose(fd, bytes, -1, st.st_size); e != FileError::none) return e;
    return created ? syncDir(dir) : FileError::none;
}

namespace {

// The offset just after the last line end in the first size bytes of the file; 0 when there is
// none. Only a last line cut short is read, from the end backwards.
FileError endOfLastLine(int fd, uint64_t size, uint64_t& out) {
    constexpr size_t chunk = 4096;
    char buf[chunk];
    uint64_t end = size;
    while (end > 0) {
        const size_t length = static_cast<size_t>(std::min<uint64_t>(chunk, end));
        size_t got = 0;
        if (FileError e = readUpTo(fd, end - length, length, buf, got); e != FileError::none) return e;
        if (got != length) return FileError::ioError;
        for (size_t i = length; i-- > 0;)
            if (buf[i] == '\n') {
                out = end - length + i + 1;
                return FileError::none;
            }
        end -= length;
    }
    out = 0;
    return FileError::none;
}

}  // namespace

FileError appendLine(const std::string& dir, std::string_view name, std::string_view start,
                     std::string_view line, uint64_t& sizeBefore) {
    Fd fd;
    bool created = false;
    struct stat st;
    if (FileError e = openForWrite(dir, name, O_RDWR, fd, created, st); e != FileError::none) return e;
    const uint64_t size = static_cast<uint64_t>(st.st_size);
    uint64_t keep = 0;
    if (size > 0) {
        char last = 0;
        ssize_t n = ::pread(fd.get(), &last, 1, static_cast<off_t>(size - 1));
        if (n != 1) return n < 0 ? errorOf(errno) : FileError::ioError;
        keep = size;
        if (last != '\n')
            if (FileError e = endOfLastLine(fd.get(), size, keep); e != FileError::none) return e;
    }
    std::string bytes;
    if (keep == 0) bytes = start;
    bytes += line;
    if (keep < size && ::ftruncate(fd.get(), static_cast<off_t>(keep)) != 0) return errorOf(errno);
    sizeBefore = keep;
    if (FileError e = writeSyncClose(fd, bytes, static_cast<int64_t>(keep), static_cast<off_t>(keep));
        e != FileError::none) {
        // A file this call created goes again: the failed write leaves the directory as it was.
        if (created) ::unlink(existingPath(dir, name).c_str());
        return e;
    }
    return created ? syncDir(dir) : FileError::none;
}

FileError truncate(const std::string& dir, std::string_view name, uint64_t size) {
    Fd fd(openRetry(existingPath(dir, name), writeFlags));
    if (!fd.valid()) return errorOf(errno);
    struct stat st;
    if (FileError e = requireRegular(fd.get(), st); e != FileError::none) return e;
    if (st.st_nlink > 1) return FileError::accessDenied;  // a write in place, as below
    if (static_cast<uint64_t>(st.st_size) > size) {
        if (::ftruncate(fd.get(), static_cast<off_t>(size)) != 0) return errorOf(errno);
        if (FileError e = syncFile(fd.get()); e != FileError::none) return e;
    }
    return fd.close();
}

FileError replace(const std::string& dir, std::string_view name, std::string_view bytes) {
    std::string target = existingPath(dir, name);
    // A directory in the way makes the rename fail, and the temporary file goes again. A
    // symbolic link is refused like the readers refuse it, rather than silently replaced.
    struct stat old;
    bool hadOld = ::lstat(target.c_str(), &old) == 0;
    if (hadOld && S_ISLNK(old.st_mode)) return FileError::accessDenied;
    hadOld = hadOld && S_ISREG(old.st_mode);

    std::string tmp;
    Fd fd;
    for (int attempt = 0; attempt < 100 && !fd.valid(); ++attempt) {
        tmp = join(dir, tempName());
        fd = Fd(openRetry(tmp, writeFlags | O_CREAT | O_EXCL, 0666));
        if (!fd.valid() && errno != EEXIST) return errorOf(errno);
    }
    if (!fd.valid()) return FileError::ioError;

    FileError e = writeAll(fd.get(), bytes, -1);
    // The replacement keeps the permissions the old file had.
    if (e == FileError::none && hadOld && ::fchmod(fd.get(), old.st_mode & 07777) != 0)
        e = errorOf(errno);
    if (e == FileError::none) e = syncFile(fd.get());
    if (e == FileError::none) e = fd.close();
    if (e == FileError::none && ::rename(tmp.c_str(), target.c_str()) != 0) e = errorOf(errno);
    if (e != FileError::none) {
        ::unlink(tmp.c_str());
        return e;
    }
    return syncDir(dir);
}

FileError sizeOf(const std::string& dir, std::string_view name, uint64_t& size) {
    size = 0;
    Fd fd;
    if (FileError e = openForRead(dir, name, false, fd); e != FileError::none) return e;
    struct stat st;
    if (FileError e = requireRegular(fd.get(), st); e != FileError::none) return e;
    size = static_cast<uint64_t>(st.st_size);
    return fd.close();
}


FileError remove(const std::string& dir, std::string_view name) {
    std::string found;
    if (!findEntry(dir, name, found)) return FileError::notFound;
    if (::unlink(join(dir, found).c_str()) != 0) return errorOf(errno);
    return FileError::none;
}

void removeBySuffix(const std::string& dir, std::string_view suffix) {
    if (suffix.empty()) return;
    DIR* d = ::opendir(dir.c_str());
    if (!d) return;
    std::vector<std::string> doomed;
    while (struct dirent* e = ::readdir(d)) {
        std::string_view entry(e->d_name);
        if (entry.size() <= suffix.size() || entry.starts_with(tempPrefix)) continue;
        if (sameNameIgnoringCase(entry.substr(entry.size() - suffix.size()), suffix))
            doomed.emplace_back(entry);
    }
    ::closedir(d);
    for (const std::string& entry : doomed) ::unlink(join(dir, entry).c_str());
}

bool exists(const std::string& dir, std::string_view name) {
    std::string found;
    return findEntry(dir, name, found);
}

bool isSymlink(const std::string& dir, std::string_view name) {
    std::string found;
    struct stat st;
    return findEntry(dir, name, found) && ::lstat(join(dir, found).c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

std::optional<int64_t> modifiedSeconds(const std::string& dir, std::string_view name) {
    std::string found;
    struct stat st;
    if (!findEntry(dir, name, found) || ::lstat(join(dir, found).c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return static_cast<int64_t>(st.st_mtime);
}

Denial whyDenied(const std::string& dir, std::string_view name) {
    std::string found;
    struct stat st;
    const bool present = findEntry(dir, name, found) && ::lstat(join(dir, found).c_str(), &st) == 0;
    if (present && S_ISLNK(st.st_mode)) return Denial::symlink;
    if (present && !S_ISREG(st.st_mode)) return Denial::notPlainFile;
    if (present && st.st_nlink > 1) return Denial::hardLink;
    struct statvfs vfs;
    if (::statvfs(dir.c_str(), &vfs) == 0 && (vfs.f_flag & ST_RDONLY)) return Denial::readOnly;
    if (present && ::faccessat(AT_FDCWD, join(dir, found).c_str(), W_OK, AT_EACCESS) != 0) return Denial::readOnly;
    return Denial::permission;
}

void removeStaleTemporaries(const std::string& dir) {
    DIR* d = ::opendir(dir.c_str());
    if (!d) return;
    std::vector<std::string> stale;
    while (struct dirent* e = ::readdir(d)) {
        std::string_view entry(e->d_name);
        if (!entry.starts_with(tempPrefix)) continue;
        // tempName() puts the writer's process id right after the prefix.
        long pid = std::atol(std::string(entry.substr(tempPrefix.size())).c_str());
        if (pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM)) continue;
        stale.emplace_back(entry);
    }
    ::closedir(d);
    for (const std::string& entry : stale) ::unlink(join(dir, entry).c_str());
}

}  // namespace fsio
