/*
 * Runs a private mosquitto broker for a test out of a temporary folder that holds its
 * configuration, log, saved state and any certificates or passwords. Construction makes the
 * folder, prepares the credentials, writes a configuration and launches; a failure leaves ok()
 * false with the reason in why(). The process id is the shared state: launch sets it, kill clears
 * it, and the signals go to it. A second class only listens on a port and never accepts.
 */
#include "tests/support/broker.h"

#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "tests/support/daemon.h"

namespace broker_support {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr int portAttempts = 5;
constexpr const char* password = "s3cret-Pa55";

bool run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

// mosquitto started as root leaves for its own user unless told to stay who started it.
std::string userName() {
    const passwd* pw = getpwuid(geteuid());
    return pw != nullptr ? pw->pw_name : "root";
}

}  // namespace

Broker::Broker(Options o) {
    char tmpl[] = "/tmp/kestrel-broker-XXXXXX";
    if (mkdtemp(tmpl) == nullptr) {
        why_ = "no temporary folder";
        return;
    }
    folder_ = tmpl;
    if (!prepare(o)) return;
    // freePort lets its port go before mosquitto binds it, so another process can take it in
    // between; each attempt therefore picks a port anew and rewrites the configuration for it. A
    // later success does not clear why_, which counts only while ok() is false.
    for (int i = 0; i < portAttempts && !ok(); ++i) {
        port_ = daemon_support::freePort();
        if (port_ == 0) continue;
        std::ofstream conf(folder_ + "/mosquitto.conf", std::ios::trunc);
        conf << "listener " << port_ << " 127.0.0.1\n"
             << "user " << userName() << "\n"
             << "persistence true\npersistence_location " << folder_ << "/\nautosave_interval 1\n"
             << "log_dest file " << folder_ << "/mosquitto.log\n";
        if (o.password)
            conf << "allow_anonymous false\npassword_file " << folder_ << "/passwd\n";
        else
            conf << "allow_anonymous true\n";
        if (o.tls)
            conf << "cafile " << folder_ << "/ca.crt\ncertfile " << folder_ << "/server.crt\nkeyfile " << folder_
                 << "/server.key\n";
        // Closed, and so flushed, before launch, since mosquitto reads the file as it starts.
        conf.close();
        launch();
    }
}

// The certificates for 127.0.0.1 signed by a test authority, and the password files.
bool Broker::prepare(const Options& o) {
    const std::string& d = folder_;
    if (o.tls) {
        bool made =
            run("openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=kestrel-test-ca -keyout " + d + "/ca.key -out " +
                d + "/ca.crt") &&
            run("openssl req -newkey rsa:2048 -nodes -subj /CN=127.0.0.1 -keyout " + d + "/server.key -out " + d +
                "/server.csr") &&
            run("printf 'subjectAltName=IP:127.0.0.1,DNS:localhost\\n' > " + d + "/san.ext") &&
            run("openssl x509 -req -in " + d + "/server.csr -CA " + d + "/ca.crt -CAkey " + d +
                "/ca.key -CAcreateserial -days 2 -extfile " + d + "/san.ext -out " + d + "/server.crt");
        if (!made) {
            why_ = "openssl could not make the certificates";
            return false;
        }
    }
    if (o.password) {
        if (!run(std::string("mosquitto_passwd -b -c ") + d + "/passwd " + user + " " + password)) {
            why_ = "mosquitto_passwd failed";
            return false;
        }
        // The plain text for clients to read; the passwd file beside it is the broker's own, in
        // the form mosquitto_passwd writes.
        std::ofstream(passwordFile(), std::ios::trunc) << password << "\n";
        ::chmod(passwordFile().c_str(), 0600);
    }
    return true;
}

Broker::~Broker() {
    // The broker has to be gone first, or it could still save into the folder while it is being
    // removed.
    kill();
    std::error_code ec;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ec);
}

// The options are not kept, so the presence of the server certificate tells whether TLS is on.
std::string Broker::url() const {
    return std::string(std::filesystem::exists(folder_ + "/server.crt") ? "mqtts://" : "mqtt://") + "127.0.0.1:" +
           std::to_string(port_);
}

bool Broker::launch() {
    pid_t pid = daemon_support::spawn({"mosquitto", "-c", folder_ + "/mosquitto.conf"}, {}, "/usr/sbin/mosquitto");
    // awaitAccept has already reaped a child that failed, so pid_ is left at -1 and ok() stays
    // false.
    if (!daemon_support::awaitAccept(pid, port_, "mosquitto", why_)) return false;
    pid_ = pid;
    return true;
}

void Broker::kill() { daemon_support::stop(pid_); }

void Broker::freeze() {
    // Without this test a pid_ of -1 would send the signal to every process the user may signal.
    if (pid_ > 0) ::kill(pid_, SIGSTOP);
}

void Broker::thaw() {
    if (pid_ > 0) ::kill(pid_, SIGCONT);
}

bool Broker::restart() {
    kill();
    // The port may linger a moment after the kill.
    const auto deadline = Clock::now() + daemon_support::startDeadline;
    while (Clock::now() < deadline) {
        if (launch()) return true;
        std::this_thread::sleep_for(milliseconds(100));
    }
    return false;
}

SilentServer::SilentServer() {
    fd_ = daemon_support::boundSocket(SOCK_STREAM, port_);
    if (fd_ < 0 || listen(fd_, 16) != 0) port_ = 0;
}

SilentServer::~SilentServer() {
    if (fd_ >= 0) close(fd_);
}

}  // namespace broker_support
