/*
 * Runs one rigctld process for a test and talks to it over a single TCP connection. Once the
 * constructor has found a port that works, launch() keeps using it, so the address holds over
 * kill() and restart(). A pid_ above zero marks a daemon that has accepted a connection; fd_ is
 * opened on demand by exchange() and closed by hangUp(), after which the next command connects
 * anew.
 */
#include "tests/support/rigctld.h"

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <vector>

#include "tests/support/daemon.h"

namespace rigctld_support {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using daemon_support::connectTo;

constexpr int replyWaitMs = 1000;
constexpr int portAttempts = 5;

}  // namespace

Rigctld::Rigctld(std::string logFile) : logFile_(std::move(logFile)) {
    // Each failed attempt asks for another port; a port of 0 uses up its turn without a launch.
    for (int i = 0; i < portAttempts && !ok(); ++i) {
        port_ = daemon_support::freePort();
        if (port_ != 0) launch();
    }
}

Rigctld::~Rigctld() { kill(); }

bool Rigctld::launch() {
    std::vector<std::string> argv{"rigctld", "-m", "1", "-P", "RIG", "-T", "127.0.0.1", "-t", std::to_string(port_)};
    if (!logFile_.empty()) argv.push_back("-vvvvv");
    pid_t pid = daemon_support::spawn(argv, logFile_);
    if (!daemon_support::awaitAccept(pid, port_, "rigctld", why_)) return false;
    pid_ = pid;
    return true;
}

void Rigctld::kill() {
    hangUp();
    daemon_support::stop(pid_);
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

// An empty reply brings one second try on a new connection, so a command whose answer was merely
// late is sent twice and the call can last about two seconds.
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
