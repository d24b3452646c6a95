#include "platform/cwdaemon.h"

#include <netdb.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

namespace cw {
namespace {

constexpr char esc = '\x1b';
// The longest character cwdaemon keys ("0" or ","), with the gap after it, in dot lengths.
constexpr int64_t longestCharUnits = 22;
// cwdaemon's own lowest speed, where its "-" steps end.
constexpr int slowestWpm = 4;

int64_t monotonicMs() {
    struct timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1'000'000;
}

// IPv4 first: cwdaemon listens on IPv4 only, and "localhost" may resolve to ::1 first.
int connectTo(const std::string& host, int port, std::string& problem) {
    struct addrinfo hints {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;
    struct addrinfo* found = nullptr;
    std::string service = std::to_string(port);
    if (int e = getaddrinfo(host.c_str(), service.c_str(), &hints, &found); e != 0) {
        problem = "cannot find host " + host;
        return -1;
    }
    std::vector<const struct addrinfo*> tries;
    for (const struct addrinfo* a = found; a != nullptr; a = a->ai_next) tries.push_back(a);
    std::stable_partition(tries.begin(), tries.end(), [](const addrinfo* a) { return a->ai_family == AF_INET; });
    int fd = -1;
    int err = 0;
    for (const struct addrinfo* a : tries) {
        fd = socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) {
            err = errno;
            continue;
        }
        if (connect(fd, a->ai_addr, a->ai_addrlen) == 0) break;
        err = errno;
        close(fd);
        fd = -1;
    }
    freeaddrinfo(found);
    if (fd < 0) problem = std::string("cannot open a socket: ") + std::strerror(err);
    return fd;
}

// Bytes that would be taken as a request (Esc), ask for an echo (^) or are no text at all.
std::string sendable(std::string_view text) {
    std::string out;
    for (char c : text.substr(0, maxTextLength)) {
        unsigned char u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u < 0x7f && c != '^') out += c;
    }
    return out;
}

// The longest character with its gap at wpm: a dot lasts 1200 / wpm ms.
int64_t characterMs(int wpm) { return longestCharUnits * 1200 / wpm; }

}  // namespace

int64_t longestKeyingMs(std::string_view text, int wpm) {
    int slowest = std::max(slowestWpm, wpm - wpmStep * static_cast<int>(std::count(text.begin(), text.end(), '-')));
    // A dot lasts 1200 / wpm ms (the PARIS word of 50 dots).
    return static_cast<int64_t>(text.size()) * longestCharUnits * 1200 / slowest;
}

CwdaemonKeyer::CwdaemonKeyer(std::string host, int port, Clock clock)
    : host_(std::move(host)), port_(port), clock_(clock ? std::move(clock) : Clock(monotonicMs)) {
    fd_ = connectTo(host_, port_, problem_);
    if (fd_ < 0) {
        goDown(Silence::unusable);
        return;
    }
    setSpeed(defaultWpm);
    probe();
}

CwdaemonKeyer::~CwdaemonKeyer() {
    if (fd_ < 0) return;
    // Whatever is still being keyed belongs to this run of the program, which is over.
    sendDatagram(std::string{esc, '4'});
    close(fd_);
}

void CwdaemonKeyer::send(std::string_view text) {
    std::string clean = sendable(text);
    if (clean.find_first_not_of(' ') == std::string::npos) return;
    askReply(clean);
    probing_ = false;
}

void CwdaemonKeyer::setSpeed(int wpm) {
    int old = wpm_;
    wpm_ = clampWpm(wpm);
    // What is still queued now goes out slower (or faster): move the deadline with it.
    if (awaiting_ && wpm_ < old) {
        int64_t now = clock_();
        int64_t left = std::max<int64_t>(0, queueEndMs_ - now);
        queueEndMs_ = now + left * old / wpm_;
        deadlineMs_ = queueEndMs_ + graceMs;
    }
    sendDatagram(std::string{esc, '2'} + std::to_string(wpm_));
}

void CwdaemonKeyer::abort() {
    if (!sendDatagram(std::string{esc, '4'})) return;
    if (awaiting_) {
        aborted_ = true;
        queueEndMs_ = clock_();
        deadlineMs_ = queueEndMs_ + graceMs;
    }
}

void CwdaemonKeyer::poll() {
    if (fd_ < 0) return;
    char buf[512];
    for (;;) {
        ssize_t n = recv(fd_, buf, sizeof buf, MSG_DONTWAIT);
        if (n > 0) {
            heard(std::string_view(buf, static_cast<size_t>(n)));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // A refusal is reported once and cleared: read on for what else has arrived.
        if (n < 0 && errno == ECONNREFUSED) {
            goDown(Silence::refused);
            continue;
        }
        break;
    }
    int64_t now = clock_();
    if (awaiting_ && now >= deadlineMs_) {
        awaiting_ = false;
        goDown(Silence::noAnswer);
    }
    // A datagram to a port where nothing listens any more comes back refused: ask the same
    // reply again, so that a cwdaemon stopped mid-text is noticed within a character.
    if (awaiting_ && !probing_ && link_ == Link::up && now - lastAskedMs_ >= characterMs(wpm_)) {
        lastAskedMs_ = now;
        sendDatagram(std::string{esc, 'h'} + std::to_string(token_));
    }
    if (link_ == Link::down && !awaiting_ && now - lastProbeMs_ >= reprobeMs) probe();
}

std::string CwdaemonKeyer::takeNotice() { return std::exchange(notice_, {}); }

std::string CwdaemonKeyer::describe() const {
    std::string state;
    switch (link_) {
        case Link::waiting:
            state = "not heard yet";
            break;
        case Link::up:
            state = "answering";
            break;
        case Link::down:
            state = silence_ == Silence::refused ? "nothing listens there"
                    : silence_ == Silence::unusable ? problem_
                                                    : "not answering";
            break;
        case Link::none:
            break;
    }
    return "cwdaemon " + where() + ", " + std::to_string(wpm_) + " WPM, " + state;
}

bool CwdaemonKeyer::sendDatagram(std::string_view bytes) {
    if (fd_ < 0) return false;
    for (int attempt = 0; attempt < 2; ++attempt) {
        ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n >= 0) return true;
        if (errno == EINTR) continue;
        // The refusal belongs to an earlier datagram; this one was not sent yet.
        if (errno == ECONNREFUSED) {
            goDown(Silence::refused);
            continue;
        }
        // A full socket buffer (EAGAIN) or a network that is away: this datagram is lost.
        return false;
    }
    return false;
}

void CwdaemonKeyer::askReply(std::string_view text) {
    ++token_;
    if (!sendDatagram(std::string{esc, 'h'} + std::to_string(token_))) return;
    if (!sendDatagram(text)) return;
    int64_t now = clock_();
    awaiting_ = true;
    aborted_ = false;
    lastAskedMs_ = now;
    queueEndMs_ = std::max(now, queueEndMs_) + longestKeyingMs(text, wpm_);
    deadlineMs_ = queueEndMs_ + graceMs;
}

// An abort asked to be answered: cwdaemon says "break" at once and keys nothing.
void CwdaemonKeyer::probe() {
    int64_t now = clock_();
    lastProbeMs_ = now;
    ++token_;
    if (!sendDatagram(std::string{esc, 'h'} + std::to_string(token_))) return;
    if (!sendDatagram(std::string{esc, '4'})) return;
    awaiting_ = true;
    aborted_ = true;
    probing_ = true;
    queueEndMs_ = now;
    deadlineMs_ = now + graceMs;
}

void CwdaemonKeyer::heard(std::string_view reply) {
    while (!reply.empty() && (reply.back() == '\n' || reply.back() == '\r')) reply.remove_suffix(1);
    goUp();
    if (!awaiting_) return;
    if (reply == "h" + std::to_string(token_) || (aborted_ && reply == "break")) {
        awaiting_ = false;
        queueEndMs_ = clock_();  // nothing is left to key
    }
}

void CwdaemonKeyer::goDown(Silence why) {
    silence_ = why;
    // Nothing listens: no reply is on its way.
    if (why == Silence::refused) awaiting_ = false;
    if (link_ == Link::down) return;
    link_ = Link::down;
    switch (why) {
        case Silence::noAnswer:
            notice_ = "CW keyer not answering: cwdaemon " + where();
            break;
        case Silence::refused:
            notice_ = "CW keyer: no cwdaemon at " + where();
            break;
        case Silence::unusable:
        case Silence::none:
            notice_ = "CW keyer: " + problem_;
            break;
    }
}

void CwdaemonKeyer::goUp() {
    if (link_ == Link::down) notice_ = "CW keyer answering again: cwdaemon " + where();
    link_ = Link::up;
    silence_ = Silence::none;
}

std::string CwdaemonKeyer::where() const {
    bool v6 = host_.find(':') != std::string::npos;
    return (v6 ? "[" + host_ + "]" : host_) + ":" + std::to_string(port_);
}

}  // namespace cw
