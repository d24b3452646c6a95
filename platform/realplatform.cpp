#include "platform/realplatform.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/keydecode.h"
#include "platform/printer.h"
#include "platform/rigkeyer.h"
#include "platform/sound.h"
#include "platform/terminal.h"
#include "platform/userdirs.h"
#include "platform/voicedevice.h"

namespace plat {
namespace {

// Alerts are at least this long; shorter tones are clicks and sweeps, which stay silent.
constexpr double alertTicks = 3;
// Never more than one bell in this time, whatever a paste or a repeating alert asks for.
constexpr int64_t bellGapMs = 400;
// A program still asking for keys this long after it was told to stop is stuck.
constexpr int64_t stopGraceMs = 3000;
// While stopping, a wait for a key rests at most this long, so a stuck loop does not spin.
constexpr int stoppingRestMs = 10;
constexpr const char* defaultPrinter = "kestrel-print.txt";
// At the end, queued tones may play on this long; not after a stop signal.
constexpr int soundDrainMs = 1000;
// Ctrl-Z, as raw mode delivers it.
constexpr kb::Key suspendKey = kb::character(26);

int64_t clockMs(clockid_t id) {
    struct timespec ts {};
    clock_gettime(id, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1'000'000;
}
int64_t monotonicMs() { return clockMs(CLOCK_MONOTONIC); }

// What the signal handlers share with the platform: flags and a pipe that wakes poll().
struct SignalState {
    int pipe[2] = {-1, -1};
    volatile sig_atomic_t stop = 0;  // the stop signal that came first; 0 while none did
    volatile sig_atomic_t resized = 0;
    volatile sig_atomic_t suspend = 0;    // SIGTSTP: give the terminal back and stop
    volatile sig_atomic_t continued = 0;  // SIGCONT: take the terminal again
    std::atomic<int64_t> stopAt{0};
};
SignalState signals;

constexpr int stopSignals[] = {SIGTERM, SIGHUP, SIGINT};
constexpr int crashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT};

void wake(char why) {
    int saved = errno;
    ssize_t ignored = write(signals.pipe[1], &why, 1);
    (void)ignored;
    errno = saved;
}

void onStop(int sig) {
    if (!signals.stop) {
        signals.stopAt.store(monotonicMs());
        signals.stop = sig;
    }
    wake('s');
}

void onSuspend(int) {
    signals.suspend = 1;
    wake('z');
}

void onContinue(int) {
    signals.continued = 1;
    wake('c');
}

void onResize(int) {
    signals.resized = 1;
    wake('r');
}

// The terminal back first, then the default action (a core dump) with the same signal.
void onCrash(int sig) {
    term::emergencyRestore();
    signal(sig, SIG_DFL);
    raise(sig);
}

struct SavedAction {
    int sig;
    struct sigaction old;
};

class SignalHandlers {
public:
    // Installed before ncurses starts, which then leaves these signals to us.
    bool install(std::string& error) {
        if (pipe2(signals.pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
            error = std::string("cannot make a pipe: ") + std::strerror(errno);
            return false;
        }
        signals.stop = 0;
        signals.resized = 0;
        signals.suspend = 0;
        signals.continued = 0;
        for (int s : stopSignals) set(s, onStop, SA_RESTART);
        set(SIGWINCH, onResize, SA_RESTART);
        set(SIGTSTP, onSuspend, SA_RESTART);
        set(SIGCONT, onContinue, SA_RESTART);
        for (int s : crashSignals) set(s, onCrash, SA_RESETHAND | SA_NODEFER);
        set(SIGPIPE, SIG_IGN, 0);  // a printer pipe whose reader went away fails the write instead
        set(SIGXFSZ, SIG_IGN, 0);  // a file-size limit fails the write (as a full disk) instead
        return true;
    }
    void uninstall() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) sigaction(it->sig, &it->old, nullptr);
        saved_.clear();
        for (int& fd : signals.pipe) {
            if (fd >= 0) close(fd);
            fd = -1;
        }
    }

private:
    void set(int sig, void (*handler)(int), int flags) {
        struct sigaction sa {};
        sa.sa_handler = handler;
        sa.sa_flags = flags;
        sigemptyset(&sa.sa_mask);
        SavedAction s{sig, {}};
        if (sigaction(sig, &sa, &s.old) == 0) saved_.push_back(s);
    }
    std::vector<SavedAction> saved_;
};

class RealPlatform final : public Platform {
public:
    RealPlatform(TerminalFds fds, RigOpener rigs, OutwardOpener outward, StationOpener stations)
        : fds_(fds), rigs_(std::move(rigs)), outward_(std::move(outward)), stations_(std::move(stations)) {}
    ~RealPlatform() override { closeDevices(); }

    bool start(std::string& error) {
        sound_ = std::make_unique<snd::Output>(snd::settingOf(settings));
        const conf::Value& printer = settings.get("printer.output");
        printerNamed_ = printer && !printer->empty();
        printer_ = printerNamed_ ? *printer : std::string(defaultPrinter);
        keyer_ = cw::openKeyer(cw::settingOf(settings),
                               [this] { return std::make_unique<cw::RigKeyer>([this] { return rig(); }); });
        if (outward_.feed) feed_ = outward_.feed(settings);
        if (outward_.scoreboard) poster_ = outward_.scoreboard(settings);
        if (!handlers_.install(error)) return false;
        term_ = term::Terminal::open(fds_.in, fds_.out, error);
        if (!term_) return false;
        term_->addTerminfoKeys(keys_);
        return true;
    }

    std::optional<kb::Key> pollKey(int timeoutMs) override;
    void present() override {
        if (!background_ && !stopping()) term_->present(screen);
    }
    bool stopping() const override { return signals.stop != 0 || inputGone_; }
    int64_t systemMillis() override { return clockMs(CLOCK_REALTIME); }
    void tone(double hz, double ticks) override {
        if (!sound_->tone(hz, ticks) && ticks >= alertTicks) ring();
    }
    void bell() override {
        if (!sound_->bell(monotonicMs())) ring();
    }
    int64_t tonesPendingMs() override { return sound_->pendingMs(); }
    void silenceTones() override { sound_->silence(); }
    std::string takeNotice() override { return sound_->takeNotice(); }
    bool print(std::string_view bytes) override;
    std::string dataDir() const override { return "."; }
    std::string currentDirectory() const override;
    cw::Keyer& keyer() override { return *keyer_; }
    voice::VoiceKeyer& voice() override;
    net::FeedSender& feed() override { return feed_ ? *feed_ : Platform::feed(); }
    net::ScorePoster& scoreboard() override { return poster_ ? *poster_ : Platform::scoreboard(); }
    bool openRig(const radio::RadioChoice& choice, std::string& error) override;
    radio::Rig* rig() override { return rig_.get(); }
    bool openStation(const station::Choice& choice, std::string& error) override {
        if (!stations_) return Platform::openStation(choice, error);
        station_.reset();
        station_ = stations_(choice, error);
        return station_ != nullptr;
    }
    station::StationLink* station() override { return station_.get(); }
    std::string userConfigDir() const override { return userdirs::configDir(); }
    std::string userStateDir() const override { return userdirs::stateDir(); }
    std::string userDataDir() const override { return userdirs::dataDir(); }

    void discardTypeahead() override;

private:
    // Everything to put right before the process ends, whichever way it ends (the destructor,
    // the safety net of endIfStuck): the terminal first, then the signal handlers. Anything
    // else that must be finished on the way out (a device, a file being written) goes here.
    void closeDevices();
    void ring();
    void waitForInput(int waitMs);
    void readInput();
    void readWaitingInput();
    void takeSignals();
    void stopHere();
    void takeTerminalBack();
    void endIfStuck();

    TerminalFds fds_;
    SignalHandlers handlers_;
    std::unique_ptr<term::Terminal> term_;
    keydec::Decoder keys_;
    bool background_ = false;  // continued in the background: the terminal is the shell's
    bool inputGone_ = false;
    int64_t inputGoneAt_ = 0;
    std::unique_ptr<snd::Output> sound_;
    int64_t lastBell_ = 0;
    bool rang_ = false;
    std::string printer_;
    bool printerNamed_ = false;  // by KESTREL_PRINTER
    std::unique_ptr<cw::Keyer> keyer_;
    RigOpener rigs_;
    std::unique_ptr<radio::Rig> rig_;
    std::mutex rigMutex_;  // the voice keyer's thread keys the PTT of rig_
    std::unique_ptr<voice::VoiceKeyer> voice_;
    OutwardOpener outward_;
    std::unique_ptr<net::FeedSender> feed_;
    std::unique_ptr<net::ScorePoster> poster_;
    StationOpener stations_;
    std::unique_ptr<station::StationLink> station_;
};

voice::VoiceKeyer& RealPlatform::voice() {
    if (voice_) return *voice_;
    voice::Setting vs = voice::settingOf(settings);
    std::unique_ptr<voice::Ptt> ptt;
    switch (vs.ptt) {
        case voice::Setting::Ptt::radio:
            ptt = voice::radioPtt(
                [this](bool down) {
                    std::lock_guard lock(rigMutex_);
                    if (rig_) rig_->setPtt(down);
                },
                "through the radio (when one is set)");
            break;
        case voice::Setting::Ptt::cwdaemon: {
            cw::Setting k = cw::settingOf(settings);
            bool daemon = k.kind == cw::Setting::Kind::cwdaemon;
            ptt = voice::cwdaemonPtt(daemon ? k.host : "localhost", daemon ? k.port : 6789);
            break;
        }
        case voice::Setting::Ptt::none: break;
    }
    voice_ = voice::openVoice(voice::Devices{vs.output, vs.input, {}, {}}, std::move(ptt));
    return *voice_;
}

bool RealPlatform::openRig(const radio::RadioChoice& choice, std::string& error) {
    if (!rigs_) return Platform::openRig(choice, error);
    std::unique_ptr<radio::Rig> opened = rigs_(choice, error);
    std::lock_guard lock(rigMutex_);
    rig_ = std::move(opened);
    return rig_ != nullptr;
}

std::optional<kb::Key> RealPlatform::pollKey(int timeoutMs) {
    keyer_->poll();
    takeSignals();
    if (stopping()) {
        endIfStuck();
        int rest = timeoutMs < 0 ? stoppingRestMs : std::min(timeoutMs, stoppingRestMs);
        if (rest > 0) poll(nullptr, 0, rest);
        return std::nullopt;
    }
    // Brought to the foreground without a SIGCONT of its own (a shell that only hands over).
    if (background_ && term_->foreground()) takeTerminalBack();
    if (!background_) term_->present(screen);
    const int64_t start = monotonicMs();
    const int64_t deadline = timeoutMs < 0 ? INT64_MAX : start + timeoutMs;
    bool waited = false;
    for (;;) {
        // What a paste or a sequence still has in the terminal is read before time can end
        // either: a busy program must not take the rest of a paste for typed keys.
        if (keys_.pasting() || keys_.pending()) readWaitingInput();
        int64_t now = monotonicMs();
        if (auto k = keys_.next(now)) {
            // Raw mode turns the terminal's suspend key into a byte; it keeps its meaning, as in
            // any full-screen program: the job stops, and comes back whole when continued.
            if (*k != suspendKey) return k;
            stopHere();
            takeSignals();
            if (!background_ && !stopping()) term_->present(screen);
            continue;
        }
        if (stopping()) return std::nullopt;
        if (waited && now >= deadline) return std::nullopt;
        // Wake up for a pending Esc to settle, or a paste to end, as well as for the time-out.
        int64_t until = deadline;
        if (auto settle = keys_.settleAt()) until = std::min(until, *settle);
        if (auto ends = keys_.pasteEndsAt()) until = std::min(until, *ends);
        int wait = until == INT64_MAX ? -1 : static_cast<int>(std::clamp<int64_t>(until - now, 0, INT_MAX));
        waitForInput(wait);
        waited = true;
    }
}

void RealPlatform::waitForInput(int waitMs) {
    struct pollfd fds[2] = {{signals.pipe[0], POLLIN, 0}, {fds_.in, POLLIN, 0}};
    // Input stays in the terminal while the decoder is full: nothing is read that it cannot take.
    // A job in the background does not read: the keys are the shell's.
    nfds_t count = inputGone_ || background_ || keys_.room() == 0 ? 1 : 2;
    if (poll(fds, count, waitMs) <= 0) return;
    if (fds[0].revents != 0) {
        char drain[64];
        while (read(signals.pipe[0], drain, sizeof drain) > 0) {
        }
        takeSignals();
        if (!stopping() && !background_) term_->present(screen);
    }
    if (count == 2 && fds[1].revents != 0) readInput();
}

void RealPlatform::readWaitingInput() {
    if (inputGone_ || background_) return;
    struct pollfd in = {fds_.in, POLLIN, 0};
    while (keys_.room() > 0 && poll(&in, 1, 0) > 0 && (in.revents & POLLIN) && !inputGone_) readInput();
}

void RealPlatform::discardTypeahead() {
    keys_.discard();
    if (!background_) tcflush(fds_.in, TCIFLUSH);
}

void RealPlatform::readInput() {
    char buf[256];
    size_t want = std::min(sizeof buf, keys_.room());
    ssize_t n = read(fds_.in, buf, want);
    if (n > 0) {
        keys_.feed(std::string_view(buf, static_cast<size_t>(n)), monotonicMs());
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        // The terminal is gone (end of input or hang-up): the program should end.
        inputGone_ = true;
        inputGoneAt_ = monotonicMs();
    }
}

// Acts on what the handlers flagged; the pipe only wakes poll() and is emptied when it does.
void RealPlatform::takeSignals() {
    if (signals.suspend) {
        signals.suspend = 0;
        stopHere();
    }
    if (signals.continued) {
        signals.continued = 0;
        takeTerminalBack();
    }
    if (signals.resized) {
        signals.resized = 0;
        if (!background_) term_->resized();
    }
}

// A stop asked for (SIGTSTP): the terminal as it was found, then stopped until continued.
// SIGSTOP, since a job of an orphaned process group (a program a pane runs) would not stop for
// SIGTSTP's own default action.
void RealPlatform::stopHere() {
    term_->suspend();
    raise(SIGSTOP);
}

// Continued (or brought back to the foreground): raw mode and everything drawn anew. A job
// continued in the background waits for the foreground without drawing or reading.
void RealPlatform::takeTerminalBack() {
    background_ = !term_->foreground();
    if (background_) return;
    term_->resume();
}

// The safety net for a program that keeps waiting for keys after it was told to stop.
void RealPlatform::endIfStuck() {
    int64_t since = signals.stop ? signals.stopAt.load() : inputGoneAt_;
    if (monotonicMs() - since <= stopGraceMs) return;
    closeDevices();
    reraiseStopSignal();
    _exit(0);
}

void RealPlatform::closeDevices() {
    term_.reset();
    // The keyers may key through the radio: they stop first, and the voice keyer lets the
    // transmitter go before the radio closes.
    voice_.reset();
    keyer_.reset();
    {
        std::lock_guard lock(rigMutex_);
        rig_.reset();
    }
    // What the station link still has to send goes out for a moment, after the terminal is back.
    station_.reset();
    if (sound_) sound_->close(signals.stop ? 0 : soundDrainMs);
    handlers_.uninstall();
}

void RealPlatform::ring() {
    if (sound_->route() == snd::Route::off) return;
    int64_t now = monotonicMs();
    if (rang_ && now - lastBell_ < bellGapMs) return;
    rang_ = true;
    lastBell_ = now;
    term_->bell();
}

// One open, write and close per call; a device that is not ready fails at once. The default
// file in the data directory is a data file like the others: a symbolic link in its place is
// not followed. A printer the operator names may be a link to a device.
bool RealPlatform::print(std::string_view text) {
    const int follow = printerNamed_ ? 0 : O_NOFOLLOW;
    int fd = open(printer_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | follow, 0666);
    if (fd < 0) return false;
    // Nor is a second name of a file elsewhere (a hard link) written through.
    struct stat st {};
    if (!printerNamed_ && (fstat(fd, &st) != 0 || st.st_nlink > 1)) {
        close(fd);
        return false;
    }
    const std::string bytes = printerBytes(text);
    size_t done = 0;
    bool ok = true;
    while (done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        done += static_cast<size_t>(n);
    }
    if (close(fd) != 0) ok = false;
    return ok;
}

std::string RealPlatform::currentDirectory() const {
    std::vector<char> buf(256);
    while (getcwd(buf.data(), buf.size()) == nullptr) {
        if (errno != ERANGE || buf.size() > (1u << 20)) return ".";
        buf.resize(buf.size() * 2);
    }
    return buf.data();
}

}  // namespace

std::unique_ptr<Platform> openTerminalPlatform(std::string& error) { return openTerminalPlatform(error, TerminalFds{}); }

void reraiseStopSignal() {
    const int sig = signals.stop;
    if (sig == 0) return;
    std::fflush(nullptr);
    struct sigaction sa {};
    sa.sa_handler = SIG_DFL;
    sigemptyset(&sa.sa_mask);
    sigaction(sig, &sa, nullptr);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(sig);
    _exit(128 + sig);  // should the signal not end the process after all
}

std::unique_ptr<Platform> openTerminalPlatform(std::string& error, TerminalFds fds, RigOpener rigs,
                                               std::optional<conf::Settings> settings, OutwardOpener outward,
                                               StationOpener stations) {
    auto p = std::make_unique<RealPlatform>(fds, std::move(rigs), std::move(outward), std::move(stations));
    p->settings = settings ? std::move(*settings) : conf::load(conf::defaultPlaces());
    if (!p->start(error)) return nullptr;
    return p;
}

}  // namespace plat
