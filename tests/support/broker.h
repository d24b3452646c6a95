// The mosquitto broker on a free loopback port, with its persistence in a folder of its own, for
// the tests and bench/ that reach a station's broker; optionally with TLS (a certificate
// authority and a server certificate made with openssl) and a password. The broker goes with the
// object, or with the test process should that die first.
#pragma once

#include <sys/types.h>

#include <string>

namespace broker_support {

struct Options {
    bool tls = false;
    bool password = false;  // the user "op" with the password in passwordFile()
};

class Broker {
public:
    explicit Broker(Options o = {});
    ~Broker();
    Broker(const Broker&) = delete;
    Broker& operator=(const Broker&) = delete;

    bool ok() const { return pid_ > 0; }
    const std::string& why() const { return why_; }
    int port() const { return port_; }
    pid_t pid() const { return pid_; }
    const std::string& folder() const { return folder_; }
    // "mqtt://127.0.0.1:PORT" or "mqtts://...".
    std::string url() const;
    std::string caFile() const { return folder_ + "/ca.crt"; }
    std::string passwordFile() const { return folder_ + "/password"; }  // mode 0600
    static constexpr const char* user = "op";

    // SIGKILL: the broker keeps only what it had saved (it saves every second).
    void kill();
    // A broker that stops answering while its port stays open, and that answers again.
    void freeze();
    void thaw();
    // A fresh broker on the same port with the same persistence; false when it does not accept.
    bool restart();

private:
    bool prepare(const Options& o);
    bool launch();

    std::string folder_;
    pid_t pid_ = -1;
    int port_ = 0;
    std::string why_;
};

// A port that accepts connections and never says a word: the kernel completes the connection,
// nothing reads it.
class SilentServer {
public:
    SilentServer();
    ~SilentServer();
    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

}  // namespace broker_support
