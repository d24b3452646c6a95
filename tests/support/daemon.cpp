/*
 * Starts and ends helper daemons for tests and finds loopback ports for them. A caller takes a
 * free port, gives it to the daemon, spawns the program and waits until the port accepts a
 * connection or the child ends. Children are reaped here, by the wait when it fails or by the stop
 * that ends them.
 */
#include "tests/support/daemon.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

namespace daemon_support {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

int boundSocket(int type, int& port) {
    int fd = socket(AF_INET, type | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    port = 0;
    // Port 0 in the address asks the kernel to choose, and getsockname reads the choice back. The
    // caller has to close the socket even when port stays 0.
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    return fd;
}

// The kernel's pick for a socket bound to port 0, let go at once.
int freePort() {
    int port = 0;
    close(boundSocket(SOCK_STREAM, port));
    return port;
}

int freeUdpPort() {
    int port = 0;
    close(boundSocket(SOCK_DGRAM, port));
    return port;
}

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

pid_t spawn(const std::vector<std::string>& argv, const std::string& logFile, const std::string& orAt) {
    // Everything the child needs is made before the fork: a test process may have threads.
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t parent = getpid();
    pid_t pid = fork();
    if (pid == 0) {
        // The kernel sends this signal when the thread that forked ends, so spawn from a thread
        // that outlives the daemon.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) _exit(1);  // the test process died before the line above
        int devnull = open("/dev/null", O_RDWR);
        for (int fd = 0; fd < 3; ++fd) dup2(devnull, fd);
        if (!logFile.empty()) {
            int log = open(logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
            if (log >= 0) {
                dup2(log, 1);
                dup2(log, 2);
            }
        }
        execvp(args[0], args.data());
        if (!orAt.empty()) execv(orAt.c_str(), args.data());
        // _exit skips the exit handlers and buffers copied from the test process; awaitAccept
        // reads 127 as not installed.
        _exit(127);
    }
    return pid;
}

bool awaitAccept(pid_t pid, int port, const std::string& name, std::string& why, milliseconds deadline) {
    if (pid < 0) {
        why = "cannot fork";
        return false;
    }
    const auto end = Clock::now() + deadline;
    while (Clock::now() < end) {
        int status = 0;
        // Checked before connecting, so that once the child has ended, another process answering
        // on the port is not taken for it.
        if (waitpid(pid, &status, WNOHANG) == pid) {
            why = WIFEXITED(status) && WEXITSTATUS(status) == 127 ? name + " is not installed"
                                                                  : name + " ended at start on port " + std::to_string(port);
            return false;
        }
        int fd = connectTo(port);
        if (fd >= 0) {
            close(fd);
            return true;
        }
        std::this_thread::sleep_for(milliseconds(20));
    }
    // This sets only the function's own copy of pid to -1; the caller must drop its number itself.
    stop(pid);
    why = name + " did not accept on port " + std::to_string(port);
    return false;
}

void stop(pid_t& pid) {
    // A pid of 0 or -1 would signal many processes at once; the test also makes a second stop do
    // nothing.
    if (pid <= 0) return;
    ::kill(pid, SIGCONT);
    ::kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    pid = -1;
}

}  // namespace daemon_support
