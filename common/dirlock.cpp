#include "common/dirlock.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "common/fsio.h"

namespace dirlock {
namespace {

// A tallyup probe holds a shared lock for a moment; a start meeting one tries again.
constexpr int tries = 10;
constexpr long retryNanoseconds = 50'000'000;

// O_NOFOLLOW: a link planted under the lock file's name is never followed. O_NONBLOCK keeps a
// FIFO there from hanging the start.
constexpr int openFlags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW;

// "process 1234" from the holder's file; "another process" when it has not written it yet.
std::string holderOf(int fd) {
    char buf[32] = {};
    ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
    long pid = n > 0 ? std::strtol(buf, nullptr, 10) : 0;
    return pid > 0 ? "process " + std::to_string(pid) : "another process";
}

bool plainFile(int fd) {
    struct stat st {};
    return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

std::string problemWith(const std::string& path, int err) {
    if (err == ELOOP) return path + " is a symbolic link, which is not followed";
    return path + " cannot be opened: " + std::strerror(err);
}

}  // namespace

Lock::~Lock() {
    if (fd_ >= 0) ::close(fd_);
}

Lock& Lock::operator=(Lock&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

Taken take(const std::string& dir) {
    Taken out;
    const std::string path = fsio::existingPath(dir, lockFile);
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | openFlags, 0644);
    if (fd < 0) {
        out.problem = problemWith(path, errno);
        return out;
    }
    if (!plainFile(fd)) {
        ::close(fd);
        out.problem = path + " is no plain file";
        return out;
    }
    for (int i = 0; i < tries; ++i) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            // The process id is for the message of a start that is refused; the lock itself
            // is the kernel's, whatever the file says.
            // Without it a refused start says "another process"; a failed write changes nothing else.
            const std::string pid = std::to_string(::getpid()) + "\n";
            if (::ftruncate(fd, 0) == 0) {
                ssize_t written = ::pwrite(fd, pid.data(), pid.size(), 0);
                (void)written;
            }
            out.lock = Lock(fd);
            return out;
        }
        if (errno != EWOULDBLOCK && errno != EINTR) {
            out.problem = path + " cannot be locked: " + std::strerror(errno);
            ::close(fd);
            return out;
        }
        const timespec pause{0, retryNanoseconds};
        ::nanosleep(&pause, nullptr);
    }
    out.holder = holderOf(fd);
    ::close(fd);
    return out;
}

std::string holder(const std::string& dir) {
    const std::string path = fsio::existingPath(dir, lockFile);
    int fd = ::open(path.c_str(), O_RDONLY | openFlags);
    if (fd < 0) return {};
    std::string who;
    if (plainFile(fd) && ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK) who = holderOf(fd);
    ::close(fd);  // a shared lock taken here goes with the descriptor
    return who;
}

}  // namespace dirlock
