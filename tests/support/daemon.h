// The pieces the tests' daemons share (rigctld, mosquitto, cwdaemon): free loopback ports, a
// connection to one, a program started in a child that dies with the test process, a wait with a
// deadline until it accepts, and its end.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace daemon_support {

// A daemon that does not accept in this time on a busy machine is not going to.
constexpr std::chrono::milliseconds startDeadline{10'000};

// A loopback socket of this type (SOCK_STREAM, SOCK_DGRAM, with flags) bound to a port the kernel
// picked, which port says (0 when the bind failed).
int boundSocket(int type, int& port);
// A TCP or UDP port nobody uses now.
int freePort();
int freeUdpPort();
// A connection to 127.0.0.1:port, -1 when nothing accepts there.
int connectTo(int port);

// argv[0] started from PATH, or else from orAt, with stdin, stdout and stderr on /dev/null, or
// stdout and stderr appended to logFile. Exit status 127: the program is not there. -1 when
// fork failed.
pid_t spawn(const std::vector<std::string>& argv, const std::string& logFile = {}, const std::string& orAt = {});

// Until pid accepts on port (true), or ends, or deadline passes; false with why ("NAME is not
// installed", "NAME ended at start on port P", "NAME did not accept on port P"), pid reaped.
bool awaitAccept(pid_t pid, int port, const std::string& name, std::string& why,
                 std::chrono::milliseconds deadline = startDeadline);

// SIGKILL to pid, stopped or not, and reaped; pid becomes -1.
void stop(pid_t& pid);

}  // namespace daemon_support
