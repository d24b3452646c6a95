// One logger per contest directory: an exclusive flock on the directory itself, held while the
// logger runs. The lock is the operating system's and lies on the directory, which no one can
// delete from under a running logger, so it goes with the process however that ends (SIGKILL, a
// lost terminal) and deleting any file leaves it in force. kestrel.lock only names the holder's
// process, for the message of a start that is refused; it is written like every data file
// (through a temporary file, with the user's umask), never followed as a link.
#pragma once

#include <string>
#include <string_view>

namespace dirlock {

inline constexpr std::string_view lockFile = "kestrel.lock";

// A held lock; released when destroyed.
class Lock {
public:
    Lock() = default;
    explicit Lock(int fd) : fd_(fd) {}
    ~Lock();
    Lock(Lock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    Lock& operator=(Lock&& other) noexcept;
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;
    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

struct Taken {
    Lock lock;            // held when the directory is the caller's now
    std::string holder;   // when another process holds it: "process 1234"
    std::string problem;  // when the directory or the lock file cannot be used: why, naming it
};

// Takes dir for the calling process and names it in kestrel.lock. A start racing a tallyup
// probe gets a few tries.
Taken take(const std::string& dir);

// Who holds dir ("process 1234", or "another process" when kestrel.lock does not say), or empty
// when nobody does. Takes nothing and creates no file.
std::string holder(const std::string& dir);

// dir held for the moment a program other than the logger rewrites the logger's files (tallyup
// putting its recount into the point files): not held while a logger holds dir. Names nobody.
Lock holdForRewrite(const std::string& dir);

}  // namespace dirlock
