// The cwdaemon keyer against a UDP listener of the test's own, and against the real cwdaemon
// keying its null device.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/cwdaemon.h"
#include "tests/support/tempdir.h"

extern char** environ;

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
const std::string esc = "\x1b";

// A UDP socket on a free localhost port that records what arrives and answers its sender.
class UdpListener {
public:
    UdpListener() {
        fd_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
            getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            ADD_FAILURE() << "no UDP port on localhost";
        port_ = ntohs(a.sin_port);
    }
    ~UdpListener() { close(fd_); }
    int port() const { return port_; }

    // The next datagram, within waitMs.
    std::optional<std::string> next(int waitMs = 2000) {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, waitMs) <= 0) return std::nullopt;
        char buf[512];
        peerLen_ = sizeof peer_;
        ssize_t n = recvfrom(fd_, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&peer_), &peerLen_);
        if (n < 0) return std::nullopt;
        return std::string(buf, static_cast<size_t>(n));
    }
    // What arrives within waitMs of each other.
    std::vector<std::string> drain(int waitMs = 100) {
        std::vector<std::string> got;
        while (auto d = next(waitMs)) got.push_back(*d);
        return got;
    }
    void reply(std::string_view bytes) {
        sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&peer_), peerLen_);
    }

private:
    int fd_ = -1;
    int port_ = 0;
    sockaddr_in peer_{};
    socklen_t peerLen_ = sizeof peer_;
};

// Polls the keyer until done says so or waitMs of real time have passed.
bool pollUntil(cw::Keyer& k, const std::function<bool()>& done, int waitMs = 2000) {
    auto end = Clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
        k.poll();
        if (done()) return true;
        if (Clock::now() >= end) return false;
        std::this_thread::sleep_for(5ms);
    }
}

// A clock the test moves.
struct FakeClock {
    int64_t now = 0;
    cw::CwdaemonKeyer::Clock fn() {
        return [this] { return now; };
    }
};

}  // namespace

TEST(CwdaemonKeyer, SendsExactlyTheTextAndTheRequests) {
    UdpListener daemon;
    FakeClock clock;
    cw::CwdaemonKeyer k("127.0.0.1", daemon.port(), clock.fn());
    // Opening sets the speed and probes with an abort that asks to be answered.
    EXPECT_EQ(daemon.drain(), (std::vector<std::string>{esc + "225", esc + "h1", esc + "4"}));
    EXPECT_EQ(k.link(), cw::Link::waiting);
    EXPECT_FALSE(k.sending());
    daemon.reply("break\r\n");
    ASSERT_TRUE(pollUntil(k, [&] { return k.link() == cw::Link::up; }));
    EXPECT_EQ(k.takeNotice(), "");  // a keyer that answers is no news

    // At 5 WPM the text takes half a minute to key; the send returns long before.
    k.setSpeed(5);
    auto start = Clock::now();
    k.send("VE3ABC 5NN ON");
    EXPECT_LT(Clock::now() - start, 1s);
    EXPECT_TRUE(k.sending());
    EXPECT_EQ(daemon.drain(), (std::vector<std::string>{esc + "25", esc + "h2", "VE3ABC 5NN ON"}));

    k.abort();
    EXPECT_EQ(daemon.drain(), std::vector<std::string>{esc + "4"});
    daemon.reply("break\r\n");
    ASSERT_TRUE(pollUntil(k, [&] { return !k.sending(); }));

    // What would be a request or an echo request inside a text never leaves as one; a blank
    // text is not sent at all.
    k.send("CQ" + esc + "4 TEST^");
    k.send("   ");
    EXPECT_EQ(daemon.drain(), (std::vector<std::string>{esc + "h3", "CQ4 TEST"}));
    k.setSpeed(99);
    EXPECT_EQ(daemon.drain(), std::vector<std::string>{esc + "260"});
    EXPECT_EQ(k.describe(), "cwdaemon 127.0.0.1:" + std::to_string(daemon.port()) + ", 60 WPM, answering");
}

TEST(CwdaemonKeyer, AKeyerThatDoesNotAnswerIsSaidOnceAndAgainWhenItAnswers) {
    UdpListener daemon;
    FakeClock clock;
    cw::CwdaemonKeyer k("127.0.0.1", daemon.port(), clock.fn());
    daemon.drain();
    const std::string where = "127.0.0.1:" + std::to_string(daemon.port());

    // The probe is answered at once: two seconds are still in time, three are not.
    clock.now = 2000;
    k.poll();
    EXPECT_EQ(k.link(), cw::Link::waiting);
    clock.now = 3000;
    k.poll();
    EXPECT_EQ(k.link(), cw::Link::down);
    EXPECT_EQ(k.takeNotice(), "CW keyer not answering: cwdaemon " + where);
    EXPECT_NE(k.describe().find("not answering"), std::string::npos);

    // Messages keep going out and the keyer is probed now and then; none of it repeats the news.
    k.send("TEST");
    for (int i = 0; i < 5; ++i) {
        clock.now += cw::CwdaemonKeyer::reprobeMs;
        k.poll();
    }
    EXPECT_EQ(k.takeNotice(), "");
    std::vector<std::string> sent = daemon.drain();
    ASSERT_GE(sent.size(), 4u);
    EXPECT_EQ(sent[0], esc + "h2");
    EXPECT_EQ(sent[1], "TEST");
    EXPECT_EQ(sent.back(), esc + "4");  // the last probe

    // It answers the last probe: it is back, and that is said once.
    daemon.reply("break\r\n");
    ASSERT_TRUE(pollUntil(k, [&] { return k.link() == cw::Link::up; }));
    EXPECT_EQ(k.takeNotice(), "CW keyer answering again: cwdaemon " + where);
    clock.now += 60'000;
    k.poll();
    EXPECT_EQ(k.link(), cw::Link::up);
    EXPECT_EQ(k.takeNotice(), "");
}

TEST(CwdaemonKeyer, OnlyTheAnswerToTheLastRequestEndsTheSending) {
    UdpListener daemon;
    FakeClock clock;
    cw::CwdaemonKeyer k("127.0.0.1", daemon.port(), clock.fn());
    daemon.drain();
    daemon.reply("break\r\n");
    ASSERT_TRUE(pollUntil(k, [&] { return k.link() == cw::Link::up; }));

    // cwdaemon keeps one reply: the one asked for last, given when all that came before is keyed.
    k.setSpeed(60);
    k.send("VE3ABC");
    k.send("5NN ON");
    daemon.drain();
    daemon.reply("h2\r\n");
    std::this_thread::sleep_for(50ms);
    k.poll();
    EXPECT_TRUE(k.sending());
    daemon.reply("h3\r\n");
    ASSERT_TRUE(pollUntil(k, [&] { return !k.sending(); }));

    // Slowing down while a text goes out moves its deadline: 9 characters at 60 WPM are due
    // within 6.5 s, at 5 WPM within 50 s.
    k.send("TEST TEST");
    k.setSpeed(5);
    clock.now += 10'000;
    k.poll();
    EXPECT_EQ(k.link(), cw::Link::up);
    EXPECT_TRUE(k.sending());
    clock.now += 45'000;
    k.poll();
    EXPECT_EQ(k.link(), cw::Link::down);
}

// A cwdaemon that goes away while it keys a long text is noticed within a character, not at
// the end of the text's worst-case keying time; one that stays takes the question again as
// the same request, and its one answer ends the sending.
TEST(CwdaemonKeyer, ACwdaemonGoneMidTextIsNoticedWithinACharacter) {
    auto daemon = std::make_unique<UdpListener>();
    const int port = daemon->port();
    FakeClock clock;
    cw::CwdaemonKeyer k("127.0.0.1", port, clock.fn());
    daemon->drain();
    daemon->reply("break\r\n");
    ASSERT_TRUE(pollUntil(k, [&] { return k.link() == cw::Link::up; }));
    k.setSpeed(20);  // a character of 22 dots: 1.32 s
    k.send("CQ TEST VE3OP VE3OP TEST");
    EXPECT_EQ(daemon->drain(), (std::vector<std::string>{esc + "220", esc + "h2", "CQ TEST VE3OP VE3OP TEST"}));
    clock.now += 1000;
    k.poll();
    EXPECT_EQ(daemon->drain(), std::vector<std::string>{});
    clock.now += 320;
    k.poll();
    EXPECT_EQ(daemon->drain(), std::vector<std::string>{esc + "h2"});
    daemon->reply("h2\r\n");
    ASSERT_TRUE(pollUntil(k, [&] { return !k.sending(); }));

    k.send("CQ TEST VE3OP VE3OP TEST");
    daemon.reset();  // nothing listens on the port now
    clock.now += 1320;
    ASSERT_TRUE(pollUntil(k, [&] { return k.link() == cw::Link::down; }));
    EXPECT_FALSE(k.sending());
    EXPECT_EQ(k.takeNotice(), "CW keyer: no cwdaemon at 127.0.0.1:" + std::to_string(port));
}

TEST(CwdaemonKeyer, NothingListeningOnThePortIsSaidAtOnce) {
    int port;
    {
        UdpListener gone;
        port = gone.port();
    }
    cw::CwdaemonKeyer k("127.0.0.1", port);
    ASSERT_TRUE(pollUntil(k, [&] { return k.link() == cw::Link::down; }));
    EXPECT_EQ(k.takeNotice(), "CW keyer: no cwdaemon at 127.0.0.1:" + std::to_string(port));
    EXPECT_NE(k.describe().find("nothing listens"), std::string::npos) << k.describe();
    // Sending on is harmless and says nothing new.
    k.send("TEST");
    k.poll();
    EXPECT_EQ(k.takeNotice(), "");
}

namespace {

std::string findCwdaemon() {
    std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    path += ":/usr/sbin:/usr/local/sbin";
    size_t from = 0;
    for (;;) {
        size_t colon = path.find(':', from);
        std::string dir = path.substr(from, colon - from);
        if (!dir.empty() && access((dir + "/cwdaemon").c_str(), X_OK) == 0) return dir + "/cwdaemon";
        if (colon == std::string::npos) return {};
        from = colon + 1;
    }
}

std::string helpOf(const std::string& binary) {
    std::string text;
    if (FILE* f = popen((binary + " -h 2>&1").c_str(), "r")) {
        char buf[256];
        while (size_t n = fread(buf, 1, sizeof buf, f)) text.append(buf, n);
        pclose(f);
    }
    return text;
}

// cwdaemon in the foreground on a free localhost port, keying the null device without sound,
// its requests logged to a file; stopped by its own process id.
class RealCwdaemon {
public:
    ~RealCwdaemon() { stop(); }

    bool start(const std::string& binary, const std::string& log, std::string& why) {
        {
            UdpListener probe;
            port_ = probe.port();
        }
        std::string port = std::to_string(port_);
        std::vector<std::string> args = {binary, "-n", "-d", "null", "-x", "n", "-p", port, "-y", "i", "-f", log};
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t quiet;
        posix_spawn_file_actions_init(&quiet);
        posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
        int e = posix_spawn(&pid_, binary.c_str(), &quiet, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&quiet);
        if (e != 0) {
            why = "cannot start " + binary;
            pid_ = -1;
            return false;
        }
        if (!answers()) {
            why = "cwdaemon did not answer on port " + port + " within 5 s";
            return false;
        }
        return true;
    }
    int port() const { return port_; }

private:
    // Asks for a reply to an abort until one comes.
    bool answers() {
        int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(static_cast<uint16_t>(port_));
        bool ok = connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        auto end = Clock::now() + 5s;
        while (ok && Clock::now() < end) {
            (void)!::send(fd, "\x1bhready", 7, 0);
            (void)!::send(fd, "\x1b" "4", 2, 0);
            pollfd p{fd, POLLIN, 0};
            char buf[64];
            if (::poll(&p, 1, 200) > 0 && recv(fd, buf, sizeof buf, 0) > 0) {
                close(fd);
                return true;
            }
        }
        close(fd);
        return false;
    }
    void stop() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        auto end = Clock::now() + 3s;
        int status;
        while (waitpid(pid_, &status, WNOHANG) == 0) {
            if (Clock::now() >= end) {
                kill(pid_, SIGKILL);
                waitpid(pid_, &status, 0);
                break;
            }
            std::this_thread::sleep_for(10ms);
        }
        pid_ = -1;
    }

    pid_t pid_ = -1;
    int port_ = 0;
};

}  // namespace

TEST(CwdaemonKeyer, TheRealCwdaemonKeysTheTextAnswersAndAborts) {
    std::string binary = findCwdaemon();
    if (binary.empty()) GTEST_SKIP() << "cwdaemon is not installed (Debian package cwdaemon)";
    if (helpOf(binary).find("null") == std::string::npos)
        GTEST_SKIP() << binary << " -h names no null keying device";
    testing_support::TempDir dir;
    std::string log = dir.file("cwdaemon.log");
    RealCwdaemon daemon;
    std::string why;
    ASSERT_TRUE(daemon.start(binary, log, why)) << why << "\n" << dir.read("cwdaemon.log");

    cw::CwdaemonKeyer k("localhost", daemon.port());
    ASSERT_TRUE(pollUntil(k, [&] { return k.link() == cw::Link::up; }, 5000)) << k.describe();
    EXPECT_EQ(k.takeNotice(), "");

    // Keyed and answered: at 60 WPM the text takes about a second.
    k.setSpeed(60);
    k.send("VE3ABC 5NN ON");
    EXPECT_TRUE(k.sending());
    ASSERT_TRUE(pollUntil(k, [&] { return !k.sending(); }, 10'000));
    EXPECT_EQ(k.link(), cw::Link::up);
    std::string logged = dir.read("cwdaemon.log");
    EXPECT_NE(logged.find("request: \"VE3ABC 5NN ON\""), std::string::npos) << logged;

    // At 10 WPM these take over ten seconds; the abort ends them at once, and cwdaemon says so.
    k.setSpeed(10);
    k.send("TEST TEST TEST TEST");
    std::this_thread::sleep_for(300ms);
    k.poll();
    ASSERT_TRUE(k.sending());
    k.abort();
    ASSERT_TRUE(pollUntil(k, [&] { return !k.sending(); }, 3000));
    EXPECT_EQ(k.link(), cw::Link::up);
    EXPECT_EQ(k.takeNotice(), "");
}
