#include "tests/support/broker.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

namespace broker_support {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr milliseconds startDeadline{10'000};
constexpr int portAttempts = 5;
constexpr const char* password = "s3cret-Pa55";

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

int boundSocket(int& port) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    return fd;
}

int freePort() {
    int port = 0;
    close(boundSocket(port));
    return port;
}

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
    for (int i = 0; i < portAttempts && !ok(); ++i) {
        port_ = freePort();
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
        std::ofstream(passwordFile(), std::ios::trunc) << password << "\n";
        ::chmod(passwordFile().c_str(), 0600);
    }
    return true;
}

Broker::~Broker() {
    kill();
    std::error_code ec;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ec);
}

std::string Broker::url() const {
    return std::string(std::filesystem::exists(folder_ + "/server.crt") ? "mqtts://" : "mqtt://") + "127.0.0.1:" +
           std::to_string(port_);
}

bool Broker::launch() {
    const std::string conf = folder_ + "/mosquitto.conf";
    pid_t parent = getpid();
    pid_t pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) _exit(1);
        int devnull = open("/dev/null", O_RDWR);
        for (int fd = 0; fd < 3; ++fd) dup2(devnull, fd);
        execlp("mosquitto", "mosquitto", "-c", conf.c_str(), nullptr);
        execl("/usr/sbin/mosquitto", "mosquitto", "-c", conf.c_str(), nullptr);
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
            why_ = WIFEXITED(status) && WEXITSTATUS(status) == 127 ? "mosquitto is not installed"
                                                                   : "mosquitto ended at start on port " + std::to_string(port_);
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
    why_ = "mosquitto did not accept on port " + std::to_string(port_);
    return false;
}

void Broker::kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGCONT);
    ::kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

void Broker::freeze() {
    if (pid_ > 0) ::kill(pid_, SIGSTOP);
}

void Broker::thaw() {
    if (pid_ > 0) ::kill(pid_, SIGCONT);
}

bool Broker::restart() {
    kill();
    // The port may linger a moment after the kill.
    const auto deadline = Clock::now() + startDeadline;
    while (Clock::now() < deadline) {
        if (launch()) return true;
        std::this_thread::sleep_for(milliseconds(100));
    }
    return false;
}

SilentServer::SilentServer() {
    fd_ = boundSocket(port_);
    if (fd_ < 0 || listen(fd_, 16) != 0) port_ = 0;
}

SilentServer::~SilentServer() {
    if (fd_ >= 0) close(fd_);
}

}  // namespace broker_support
