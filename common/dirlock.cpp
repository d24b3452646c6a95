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
constexpr size_t nameBytes = 32;

int openDirectory(const std::string& dir) {
    int fd;
    do {
        fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// Takes how (LOCK_EX or LOCK_SH) on the directory's descriptor, trying again while another
// process holds it for a moment. False with errno EWOULDBLOCK when it stays held.
bool lockWithTries(int fd, int how, int attempts) {
    for (int i = 0; i < attempts; ++i) {
        if (::flock(fd, how | LOCK_NB) == 0) return true;
        if (errno != EWOULDBLOCK && errno != EINTR) return false;
        if (i + 1 < attempts) {
            const timespec pause{0, retryNanoseconds};
            ::nanosleep(&pause, nullptr);
        }
    }
    errno = EWOULDBLOCK;
    return false;
}

// "process 1234" as kestrel.lock names it; "another process" when it names none.
std::string namedHolder(const std::string& dir) {
    std::string text;
    if (fsio::readStart(dir, lockFile, nameBytes, text) != FileError::none) text.clear();
    long pid = std::strtol(text.c_str(), nullptr, 10);
    return pid > 0 ? "process " + std::to_string(pid) : "another process";
}

// Why kestrel.lock could not name the holder, naming it.
std::string nameProblem(const std::string& dir, FileError e) {
    const std::string path = fsio::existingPath(dir, lockFile);
    switch (fsio::whyDenied(dir, lockFile)) {
        case fsio::Denial::symlink:
            if (e == FileError::accessDenied) return path + " is a symbolic link, which is not followed";
            break;
        case fsio::Denial::notPlainFile:
            if (e == FileError::accessDenied) return path + " is no plain file";
            break;
        default: break;
    }
    return path + " cannot be written (error " + std::to_string(errorCode(e)) + ")";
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
    const int fd = openDirectory(dir);
    if (fd < 0) {
        out.problem = dir + " cannot be opened: " + std::strerror(errno);
        return out;
    }
    Lock lock(fd);
    if (!lockWithTries(fd, LOCK_EX, tries)) {
        if (errno == EWOULDBLOCK) out.holder = namedHolder(dir);
        else out.problem = dir + " cannot be locked: " + std::strerror(errno);
        return out;
    }
    // The name is for the message of a start that is refused; the lock is the kernel's,
    // whatever the file says. Replaced whole, it never writes through a link to another file.
    const std::string pid = std::to_string(::getpid()) + "\n";
    if (FileError e = fsio::replace(dir, lockFile, pid); e != FileError::none) {
        out.problem = nameProblem(dir, e);
        return out;
    }
    out.lock = std::move(lock);
    return out;
}

std::string holder(const std::string& dir) {
    const int fd = openDirectory(dir);
    if (fd < 0) return {};
    Lock look(fd);  // a shared lock taken here goes with the descriptor
    if (::flock(fd, LOCK_SH | LOCK_NB) == 0 || errno != EWOULDBLOCK) return {};
    return namedHolder(dir);
}

Lock holdForRewrite(const std::string& dir) {
    const int fd = openDirectory(dir);
    if (fd < 0) return {};
    Lock lock(fd);
    if (!lockWithTries(fd, LOCK_EX, tries)) return {};
    return lock;
}

}  // namespace dirlock
