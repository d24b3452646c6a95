// One logger per contest directory: an exclusive flock on a lock file in it, held while the
// logger runs. The lock is the operating system's, so it goes with the process however that
// ends (SIGKILL, a lost terminal): a lock file left behind holds no lock. The file keeps the
// holder's process id for the message of the start that is refused.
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
    std::string problem;  // when the lock file cannot be used: why, naming it
};

// Takes dir for the calling process. A start racing a tallyup probe gets a few tries.
Taken take(const std::string& dir);

// Who holds dir ("process 1234"), or empty when nobody does. Takes nothing and creates no file.
std::string holder(const std::string& dir);

}  // namespace dirlock
