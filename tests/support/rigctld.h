// hamlib's rigctld serving its dummy radio (model 1, its PTT keyed by command) on a free localhost port, for the tests
// that reach a radio through hamlib. The daemon goes with the object, or with the test process
// should that die first.
#pragma once

#include <sys/types.h>

#include <string>

namespace rigctld_support {

class Rigctld {
public:
    // Starts the daemon; ok() says whether it accepts connections, why() why not. With a log
    // file, rigctld writes there what it is asked for (its most verbose output).
    explicit Rigctld(std::string logFile = {});
    ~Rigctld();
    Rigctld(const Rigctld&) = delete;
    Rigctld& operator=(const Rigctld&) = delete;

    bool ok() const { return pid_ > 0; }
    const std::string& why() const { return why_; }
    int port() const { return port_; }
    pid_t pid() const { return pid_; }
    std::string address() const { return "127.0.0.1:" + std::to_string(port_); }

    // The radio goes away at once (SIGKILL), or stops answering while its port stays open.
    void kill();
    void freeze();
    void thaw();
    // A fresh daemon on the same port; false when it does not accept within its deadline.
    bool restart();

    // One line of rigctld's protocol ("F 7012345", "M CW 500") and the first line of the
    // answer ("RPRT 0"); empty when there was none within a second. The commands share one
    // connection, as rigctld now and then resets a fresh one.
    std::string command(const std::string& line);

private:
    bool launch();
    std::string exchange(const std::string& line);
    void hangUp();

    std::string logFile_;
    pid_t pid_ = -1;
    int port_ = 0;
    int fd_ = -1;
    std::string why_;
};

}  // namespace rigctld_support
