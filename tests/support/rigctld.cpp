#include "tests/support/rigctld.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace rigctld_support {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// A daemon that does not accept in this time on a busy machine is not going to.
constexpr milliseconds startDeadline{10'000};
constexpr int replyWaitMs = 1000;
constexpr int portAttempts = 5;

int connectTo(int port) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// A port nobody listens on now: the kernel's pick for a socket bound to port 0.
int freePort() {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    int port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    close(fd);
    return port;
}

}  // namespace

Rigctld::Rigctld(std::string logFile) : logFile_(std::move(logFile)) {
    for (int i = 0; i < portAttempts && !ok(); ++i) {
        port_ = freePort();
        if (port_ != 0) launch();
    }
}

Rigctld::~Rigctld() { kill(); }

bool Rigctld::launch() {
    std::string port = std::to_string(port_);
    pid_t parent = getpid();
    pid_t pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) _exit(1);
        int devnull = open("/dev/null", O_RDWR);
        for (int fd = 0; fd < 3; ++fd) dup2(devnull, fd);
        if (!logFile_.empty()) {
            int log = open(logFile_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
            if (log >= 0) {
                dup2(log, 1);
                dup2(log, 2);
            }
            execlp("rigctld", "rigctld", "-m", "1", "-P", "RIG", "-T", "127.0.0.1", "-t", port.c_str(), "-vvvvv", nullptr);
        }
        execlp("rigctld", "rigctld", "-m", "1", "-P", "RIG", "-T", "127.0.0.1", "-t", port.c_str(), nullptr);
        _exit(127);
    }
    if (pid < 0) {
        why_ = "cannot fork";
        return false;
    }
    const auto deadline = Clock::now() + startDeadline;
    while (Clock::now() < deadline) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            why_ = WIFEXITED(status) && WEXITSTATUS(status) == 127 ? "rigctld is not installed"
                                                                   : "rigctld ended at start on port " + port;
            return false;
        }
        int fd = connectTo(port_);
        if (fd >= 0) {
            close(fd);
            pid_ = pid;
            return true;
        }
        std::this_thread::sleep_for(milliseconds(20));
    }
    ::kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    why_ = "rigctld did not accept on port " + port;
    return false;
}

void Rigctld::kill() {
    hangUp();
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

void Rigctld::freeze() {
    if (pid_ > 0) ::kill(pid_, SIGSTOP);
}

void Rigctld::thaw() {
    if (pid_ > 0) ::kill(pid_, SIGCONT);
}

bool Rigctld::restart() {
    kill();
    return launch();
}

std::string Rigctld::command(const std::string& line) {
    std::string reply = exchange(line);
    if (reply.empty()) {
        hangUp();
        reply = exchange(line);
    }
    if (reply.empty()) hangUp();  // a late answer must not pass for the next command's
    return reply;
}

std::string Rigctld::exchange(const std::string& line) {
    if (fd_ < 0) fd_ = connectTo(port_);
    if (fd_ < 0) return "";
    std::string out = line + "\n";
    if (send(fd_, out.data(), out.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(out.size())) return "";
    std::string reply;
    const auto deadline = Clock::now() + milliseconds(replyWaitMs);
    char c = 0;
    while (Clock::now() < deadline) {
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, 50) <= 0) continue;
        if (read(fd_, &c, 1) != 1) return "";
        if (c == '\n') return reply;
        reply += c;
    }
    return "";
}

void Rigctld::hangUp() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
}

}  // namespace rigctld_support
