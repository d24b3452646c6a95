#include "platform/winkeyer.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/cwdaemon.h"

namespace cw {
namespace {

constexpr unsigned char admin = 0x00;
constexpr unsigned char adminHostOpen = 0x02;
constexpr unsigned char adminHostClose = 0x03;
constexpr unsigned char adminEcho = 0x04;
constexpr unsigned char echoByte = 0x55;
constexpr unsigned char cmdSpeed = 0x02;
constexpr unsigned char cmdPtt = 0x04;
constexpr unsigned char cmdPotSetup = 0x05;
constexpr unsigned char cmdGetPot = 0x07;
constexpr unsigned char cmdClearBuffer = 0x0a;
constexpr unsigned char statusBusy = 0x04;
constexpr unsigned char statusBreakIn = 0x02;
// A busy keyer that says nothing more is taken as done once the text would be keyed, and this.
constexpr int64_t graceMs = 2500;

int64_t monotonicMs() {
    struct timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1'000'000;
}

std::string bytes(std::initializer_list<unsigned char> b) { return std::string(b.begin(), b.end()); }

// The keyer's port: raw, 1200 baud, 8 data bits, no parity, 2 stop bits, no flow control.
int openPort(const std::string& device, std::string& problem) {
    int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        problem = std::strerror(errno);
        return -1;
    }
    struct termios t {};
    if (tcgetattr(fd, &t) != 0) {
        problem = "not a serial port";
        ::close(fd);
        return -1;
    }
    cfmakeraw(&t);
    cfsetispeed(&t, B1200);
    cfsetospeed(&t, B1200);
    t.c_cflag &= ~(CSIZE | PARENB | CRTSCTS);
    t.c_cflag |= CS8 | CSTOPB | CLOCAL | CREAD;
    // One byte at least, so that a port with nothing to say answers EAGAIN (non-blocking) and
    // a read of nothing means the port is gone.
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    if (tcsetattr(fd, TCSANOW, &t) != 0) {
        problem = std::string("cannot set the port: ") + std::strerror(errno);
        ::close(fd);
        return -1;
    }
    // Some keyers take their power or their reset from DTR: held up while the port is ours.
    int dtr = TIOCM_DTR;
    ioctl(fd, TIOCMBIS, &dtr);
    tcflush(fd, TCIOFLUSH);
    return fd;
}

// The text as the keyer sends it: capitals, and nothing it would take as a command.
std::string sendable(std::string_view text) {
    std::string out;
    for (char c : text.substr(0, maxTextLength)) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7f && c != '~') out += c;
    }
    return out;
}

}  // namespace

WinKeyer::WinKeyer(std::string device, Clock clock)
    : device_(std::move(device)), clock_(clock ? std::move(clock) : Clock(monotonicMs)) {
    tryOpen(clock_());
}

WinKeyer::~WinKeyer() {
    if (fd_ < 0) return;
    // What is still being keyed belongs to this run of the program; the keyer goes back to
    // working on its own.
    if (step_ == Step::ready) write(bytes({cmdClearBuffer, admin, adminHostClose}));
    tcdrain(fd_);
    ::close(fd_);
}

void WinKeyer::tryOpen(int64_t now) {
    nextTryMs_ = now + retryMs;
    fd_ = openPort(device_, problem_);
    if (fd_ < 0) {
        link_ = Link::down;
        if (!toldAway_) {
            toldAway_ = true;
            notice_ = everUp_ ? "CW keyer unplugged: WinKeyer " + device_
                              : "CW keyer: no WinKeyer at " + device_ + " (" + problem_ + ")";
        }
        return;
    }
    step_ = Step::echo;
    deadlineMs_ = now + answerMs;
    write(bytes({admin, adminEcho, echoByte}));
}

void WinKeyer::poll() {
    int64_t now = clock_();
    if (fd_ < 0) {
        if (now >= nextTryMs_) tryOpen(now);
        if (fd_ < 0) return;
    }
    unsigned char buf[64];
    for (;;) {
        ssize_t n = ::read(fd_, buf, sizeof buf);
        if (n > 0) {
            for (ssize_t i = 0; i < n && fd_ >= 0; ++i) heard(buf[i], now);
            if (fd_ < 0) return;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) break;
        // The end of the port, or EIO: the keyer was unplugged.
        lost(n == 0 ? "the port closed" : std::strerror(errno));
        return;
    }
    if (step_ != Step::ready && now >= deadlineMs_) {
        lost("no answer");
        return;
    }
    if (sending_ && !busySeen_ && now >= sendingUntilMs_) sending_ = false;
}

void WinKeyer::heard(unsigned char b, int64_t now) {
    switch (step_) {
        case Step::closed: return;
        case Step::echo:
            if (b != echoByte) return;  // what a keyer still says from before
            step_ = Step::hostOpen;
            deadlineMs_ = now + answerMs;
            write(bytes({admin, adminHostOpen}));
            return;
        case Step::hostOpen:
            version_ = b;
            step_ = Step::ready;
            write(bytes({cmdPotSetup, static_cast<unsigned char>(potMinWpm), static_cast<unsigned char>(potRangeWpm), 0,
                         cmdPtt, static_cast<unsigned char>(pttLeadTens), static_cast<unsigned char>(pttTailTens),
                         cmdSpeed, static_cast<unsigned char>(wpm_), cmdGetPot}));
            if (everUp_) notice_ = "CW keyer back: WinKeyer " + device_;
            everUp_ = true;
            toldAway_ = false;
            link_ = Link::up;
            return;
        case Step::ready: break;
    }
    if ((b & 0xc0) == 0xc0) {
        bool busy = (b & statusBusy) != 0;
        if ((b & statusBreakIn) != 0) {
            if (sending_) breakIn_ = true;
            sending_ = false;
            busySeen_ = false;
        } else if (busy) {
            busySeen_ = true;
        } else if (busySeen_) {
            sending_ = false;
            busySeen_ = false;
        }
    } else if ((b & 0xc0) == 0x80) {
        int wpm = clampWpm(potMinWpm + (b & 0x3f));
        // The first reading only says where the pot stands; turning it sets the speed.
        if (potWpm_ != 0 && wpm != potWpm_) setSpeed(wpm);
        potWpm_ = wpm;
    }
}

void WinKeyer::lost(const std::string& why) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    problem_ = why;
    sending_ = busySeen_ = false;
    bool wasUp = step_ == Step::ready;
    step_ = Step::closed;
    link_ = Link::down;
    nextTryMs_ = clock_() + retryMs;
    if (toldAway_) return;
    toldAway_ = true;
    notice_ = wasUp || everUp_ ? "CW keyer unplugged: WinKeyer " + device_
                               : "CW keyer: no WinKeyer answers at " + device_;
}

bool WinKeyer::write(std::string_view b) {
    if (fd_ < 0) return false;
    while (!b.empty()) {
        ssize_t n = ::write(fd_, b.data(), b.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) return false;  // the port's buffer is full: this is lost
        if (n < 0) {
            lost(std::strerror(errno));
            return false;
        }
        b.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

void WinKeyer::send(std::string_view text) {
    std::string clean = sendable(text);
    if (step_ != Step::ready || clean.find_first_not_of(' ') == std::string::npos) return;
    if (!write(clean)) return;
    sending_ = true;
    busySeen_ = false;
    sendingUntilMs_ = clock_() + longestKeyingMs(clean, wpm_) + graceMs;
}

void WinKeyer::setSpeed(int wpm) {
    wpm_ = clampWpm(wpm);
    if (step_ == Step::ready) write(bytes({cmdSpeed, static_cast<unsigned char>(wpm_)}));
}

void WinKeyer::abort() {
    sending_ = busySeen_ = false;
    if (step_ == Step::ready) write(bytes({cmdClearBuffer}));
}

bool WinKeyer::takeBreakIn() { return std::exchange(breakIn_, false); }

std::string WinKeyer::describe() const {
    std::string state;
    switch (link_) {
        case Link::up: state = "answering (version " + std::to_string(version_) + ")"; break;
        case Link::waiting: state = "not heard yet"; break;
        case Link::down: state = everUp_ ? "unplugged (trying again)" : problem_; break;
        case Link::none: break;
    }
    return "WinKeyer on " + device_ + ", " + std::to_string(wpm_) + " WPM, " + state;
}

}  // namespace cw
