#include "platform/hamlibrig.h"

#include <hamlib/rig.h>
#include <pthread.h>
#include <signal.h>

#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/dynlib.h"

namespace radio {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// How long closing waits for the radio's thread before leaving it to end on its own.
constexpr milliseconds closeWait{300};
// rigctld now and then resets a fresh connection; one failed attempt is retried in silence.
constexpr int failuresToTell = 2;

int dropDiagnostic(enum rig_debug_level_e, rig_ptr_t, const char*, va_list) { return 0; }

// hamlib is opened the first time a radio is, not at the program's start: loading it (with its
// hundreds of radio descriptions) costs the logger a few megabytes it needs only with a radio.
struct Hamlib {
    decltype(&::rig_init) init;
    decltype(&::rig_cleanup) cleanup;
    decltype(&::rig_open) open;
    decltype(&::rig_close) close;
    decltype(&::rig_get_freq) getFreq;
    decltype(&::rig_get_mode) getMode;
    decltype(&::rig_get_vfo) getVfo;
    decltype(&::rig_strrmode) strrmode;
    decltype(&::rig_set_debug) setDebug;
    decltype(&::rig_set_debug_callback) setDebugCallback;
    decltype(&::rig_token_lookup) tokenLookup;
    decltype(&::rig_set_conf) setConf;
    decltype(&::rig_set_cache_timeout_ms) setCacheTimeout;
    decltype(&::rig_send_morse) sendMorse;
    decltype(&::rig_stop_morse) stopMorse;
    decltype(&::rig_set_level) setLevel;
    decltype(&::rig_set_ptt) setPtt;
};

// The library the headers were built against, or null with error saying why.
const Hamlib* hamlib(std::string& error) {
    static std::string failure;
    static const Hamlib* loaded = [] () -> const Hamlib* {
        void* lib = dlopen(KESTREL_HAMLIB_SONAME, RTLD_NOW | RTLD_LOCAL);
        if (lib == nullptr) {
            const char* why = dlerror();
            failure = std::string("cannot load hamlib (") + (why ? why : KESTREL_HAMLIB_SONAME) + ")";
            return nullptr;
        }
        static Hamlib h;
        bool ok = dynlib::symbol(lib, "rig_init", h.init) && dynlib::symbol(lib, "rig_cleanup", h.cleanup) &&
                  dynlib::symbol(lib, "rig_open", h.open) && dynlib::symbol(lib, "rig_close", h.close) &&
                  dynlib::symbol(lib, "rig_get_freq", h.getFreq) && dynlib::symbol(lib, "rig_get_mode", h.getMode) &&
                  dynlib::symbol(lib, "rig_get_vfo", h.getVfo) &&
                  dynlib::symbol(lib, "rig_strrmode", h.strrmode) && dynlib::symbol(lib, "rig_set_debug", h.setDebug) &&
                  dynlib::symbol(lib, "rig_set_debug_callback", h.setDebugCallback) &&
                  dynlib::symbol(lib, "rig_token_lookup", h.tokenLookup) && dynlib::symbol(lib, "rig_set_conf", h.setConf) &&
                  dynlib::symbol(lib, "rig_set_cache_timeout_ms", h.setCacheTimeout) &&
                  dynlib::symbol(lib, "rig_send_morse", h.sendMorse) && dynlib::symbol(lib, "rig_stop_morse", h.stopMorse) &&
                  dynlib::symbol(lib, "rig_set_level", h.setLevel) && dynlib::symbol(lib, "rig_set_ptt", h.setPtt);
        if (!ok) {
            failure = "the hamlib found (" KESTREL_HAMLIB_SONAME ") lacks a function the logger needs";
            return nullptr;
        }
        // hamlib writes its diagnostics to standard error, which is the operator's terminal.
        h.setDebug(RIG_DEBUG_NONE);
        h.setDebugCallback(dropDiagnostic, nullptr);
        return &h;
    }();
    if (loaded == nullptr) error = failure;
    return loaded;
}

// hamlib keeps process-wide state (its diagnostic buffers are written by every call, whatever
// the debug level), so only one thread at a time may be inside it.
std::mutex hamlibMutex;

// The library once a radio was opened through it: every use below comes after that.
const Hamlib& api() {
    std::string unused;
    return *hamlib(unused);
}

bool setConf(const Hamlib& h, RIG* r, const char* name, const std::string& value) {
    token_t t = h.tokenLookup(r, name);
    return t != RIG_CONF_END && h.setConf(r, t, value.c_str()) == RIG_OK;
}

struct Command {
    enum Kind { morse, stopMorse, morseSpeed, ptt } kind;
    std::string text;
    int wpm = 0;
};

// What the caller and the radio's thread share; the thread holds the lock only to copy.
struct Shared {
    std::mutex m;
    std::condition_variable wake;   // a command to run, or the end
    std::condition_variable ended;  // the thread has let go of the radio
    bool stop = false;
    bool finished = false;
    int morseRefused = 0;
    Snapshot snap;
    LinkTracker tracker{failuresToTell};
    std::deque<std::string> news;
    std::deque<Command> commands;

    void tell(std::string n) {
        if (!n.empty()) news.push_back(std::move(n));
    }
};

struct Reading {
    int64_t hz = 0;
    std::string mode;
};

// How a poll went: the radio answered with fresh values; it did not answer in time (or garbled
// its answer); its port itself failed (the device went, the daemon's connection closed); or it
// was opened just now, and is read a reading's time later: hamlib's opening of a Kenwood reads
// both VFOs by switching between them, and its copy of IF from then would give the wrong one.
enum class Outcome { fresh, unanswered, portFailed, opened };

Outcome outcomeOf(int e) { return e == RIG_OK ? Outcome::fresh : e == -RIG_EIO ? Outcome::portFailed : Outcome::unanswered; }

// hamlib 4.5 answers every later rig_get_freq and rig_get_mode from its cache once the radio
// has sent a frequency or a mode unasked (an Icom in CI-V transceive does so while its dial
// turns): the radio would seem to answer, on the frequency of that frame, for good. Each read
// clears those flags first, so that it asks the radio.
void askTheRadio(RIG* r) {
    r->state.use_cached_freq = 0;
    r->state.use_cached_mode = 0;
}

// The VFO a reading is taken from: the one the radio receives on, as hamlib last told it.
bool namedVfo(vfo_t v) { return v == RIG_VFO_A || v == RIG_VFO_B || v == RIG_VFO_MAIN || v == RIG_VFO_SUB; }

// The radio's thread: it alone touches the hamlib handle, from rig_open to rig_cleanup.
class Poller {
public:
    Poller(RIG* r, std::shared_ptr<Shared> s, HamlibTiming t, bool network)
        : rig_(r), s_(std::move(s)), t_(t), network_(network) {}

    void run() {
        std::unique_lock lock(s_->m);
        while (!s_->stop) {
            const auto started = Clock::now();
            std::deque<Command> todo;
            todo.swap(s_->commands);
            lock.unlock();
            Reading reading;
            Outcome outcome;
            {
                std::lock_guard hamlib(hamlibMutex);
                const bool wasOpen = open_;
                outcome = !reach() ? Outcome::portFailed : runCommands(todo);
                if (outcome == Outcome::fresh) outcome = wasOpen ? read(reading) : Outcome::opened;
                // A serial radio that missed an answer stays open: opening it again costs a
                // second at its speed, and hamlib's opening of an Icom switches its VFOs.
                if (outcome == Outcome::portFailed || (outcome == Outcome::unanswered && network_)) letGo();
            }
            const bool agreed = outcome == Outcome::fresh && check_.agrees(reading.hz, reading.mode);
            lock.lock();
            record(outcome, agreed, reading);
            // A reading the one before does not agree with is checked by the next at once. A
            // radio still open that missed an answer is asked again at the next reading's time,
            // once the late answers it may still be sending are over.
            const auto next = !open_                      ? Clock::now() + milliseconds(t_.retryMs)
                              : outcome == Outcome::opened ? Clock::now() + milliseconds(t_.pollMs)
                              : outcome == Outcome::fresh && !agreed ? Clock::now()
                                                                     : started + milliseconds(t_.pollMs);
            s_->wake.wait_until(lock, next, [&] { return s_->stop || !s_->commands.empty(); });
        }
        std::deque<Command> last;
        last.swap(s_->commands);
        lock.unlock();
        {
            std::lock_guard hamlib(hamlibMutex);
            // A transmitter left keyed would go on sending after the program: let it go first.
            if (open_ && !last.empty()) runCommands(last);
            letGo();
            api().cleanup(rig_);
        }
        lock.lock();
        s_->finished = true;
        s_->ended.notify_all();
    }

private:
    bool reach() {
        if (!open_) {
            open_ = api().open(rig_) == RIG_OK;
            // Each poll asks the radio itself, so a radio that went away shows at once.
            if (open_) api().setCacheTimeout(rig_, HAMLIB_CACHE_ALL, 0);
            vfoAsked_.reset();
        }
        return open_;
    }

    void letGo() {
        if (open_) api().close(rig_);
        open_ = false;
    }

    // The VFO the radio receives on, asked at most once a second (hamlib keeps the one that was
    // current when it opened the radio); RIG_VFO_CURR for a radio that cannot tell.
    Outcome askVfo() {
        const auto now = Clock::now();
        if (!vfoKnowable_ || (vfoAsked_ && now - *vfoAsked_ < vfoEvery)) return Outcome::fresh;
        vfoAsked_ = now;
        vfo_t v = RIG_VFO_CURR;
        askTheRadio(rig_);
        int e = api().getVfo(rig_, &v);
        if (e == -RIG_ENIMPL || e == -RIG_ENAVAIL) {
            vfoKnowable_ = false;
            vfo_ = RIG_VFO_CURR;
            return Outcome::fresh;
        }
        if (e != RIG_OK) return outcomeOf(e);
        vfo_ = namedVfo(v) ? v : RIG_VFO_CURR;
        return Outcome::fresh;
    }

    // One reading of the VFO in use: its mode, then (at most once a second) which VFO that is,
    // then its frequency. A radio that cannot tell its mode still gives its frequency.
    Outcome read(Reading& out) {
        rmode_t mode = RIG_MODE_NONE;
        pbwidth_t width = 0;
        askTheRadio(rig_);
        // The mode of the VFO in use: hamlib 4.5 gives for a named VFO B of a radio whose mode
        // cannot be read per VFO the mode it last read for VFO A.
        int e = api().getMode(rig_, RIG_VFO_CURR, &mode, &width);
        if (e != RIG_OK && e != -RIG_ENIMPL && e != -RIG_ENAVAIL) return outcomeOf(e);
        if (e == RIG_OK && mode != RIG_MODE_NONE) out.mode = api().strrmode(mode);
        if (Outcome o = askVfo(); o != Outcome::fresh) return o;
        freq_t f = 0;
        askTheRadio(rig_);
        if (int fe = api().getFreq(rig_, vfo_, &f); fe != RIG_OK) return outcomeOf(fe);
        out.hz = static_cast<int64_t>(f + 0.5);
        return Outcome::fresh;
    }

    // A refused morse text is told, not a link failure. A radio that has no speed of its own
    // to set keeps the one it has, in silence.
    Outcome runCommands(const std::deque<Command>& todo) {
        for (const Command& c : todo) {
            int e = RIG_OK;
            switch (c.kind) {
                case Command::morse: e = api().sendMorse(rig_, RIG_VFO_CURR, c.text.c_str()); break;
                case Command::stopMorse: e = api().stopMorse(rig_, RIG_VFO_CURR); break;
                case Command::morseSpeed: {
                    value_t v{};
                    v.i = c.wpm;
                    e = api().setLevel(rig_, RIG_VFO_CURR, RIG_LEVEL_KEYSPD, v);
                    break;
                }
                case Command::ptt: e = api().setPtt(rig_, RIG_VFO_CURR, c.wpm != 0 ? RIG_PTT_ON : RIG_PTT_OFF); break;
            }
            if (e == -RIG_EIO || e == -RIG_ETIMEOUT) return outcomeOf(e);
            if (e != RIG_OK && c.kind == Command::morse) {
                std::lock_guard lock(s_->m);
                ++s_->morseRefused;
                s_->tell(std::string(morseRefusedNews));
            }
            if (e != RIG_OK && c.kind == Command::ptt && c.wpm != 0 && !pttRefusedTold_) {
                pttRefusedTold_ = true;
                std::lock_guard lock(s_->m);
                s_->tell(std::string(pttRefusedNews));
            }
        }
        return Outcome::fresh;
    }

    // The link answers on a fresh reading that agrees with the one before it; the snapshot
    // shows only such readings, so a contact never takes a frequency the log did not follow.
    void record(Outcome outcome, bool agreed, const Reading& reading) {
        if (outcome == Outcome::opened) return;
        if (outcome != Outcome::fresh) {
            check_.forget();
            s_->tell(s_->tracker.failed());
        } else if (agreed) {
            s_->tell(s_->tracker.answered());
            s_->snap.hz = reading.hz;
            s_->snap.mode = reading.mode;
        }
        s_->snap.link = s_->tracker.link();
    }

    static constexpr milliseconds vfoEvery{1000};

    RIG* rig_;
    std::shared_ptr<Shared> s_;
    HamlibTiming t_;
    bool network_;
    bool open_ = false;
    bool pttRefusedTold_ = false;
    ReadingCheck check_;
    bool vfoKnowable_ = true;
    vfo_t vfo_ = RIG_VFO_CURR;
    std::optional<Clock::time_point> vfoAsked_;
};

class HamlibRig final : public Rig {
public:
    HamlibRig(RIG* r, std::string radioText, const HamlibTiming& timing, bool network)
        : s_(std::make_shared<Shared>()), radioText_(std::move(radioText)) {
        // The thread takes no signals: they stay with the program's own thread, and a write
        // to a radio socket that closed fails instead of raising SIGPIPE.
        sigset_t all, old;
        sigfillset(&all);
        pthread_sigmask(SIG_SETMASK, &all, &old);
        thread_ = std::thread([p = Poller(r, s_, timing, network)]() mutable { p.run(); });
        pthread_sigmask(SIG_SETMASK, &old, nullptr);
    }

    // A radio call in progress may last a time-out; the thread then ends on its own.
    ~HamlibRig() override {
        std::unique_lock lock(s_->m);
        s_->stop = true;
        // Only a PTT let go is still sent on the way out.
        std::erase_if(s_->commands, [](const Command& c) { return c.kind != Command::ptt || c.wpm != 0; });
        s_->wake.notify_all();
        bool done = s_->ended.wait_for(lock, closeWait, [&] { return s_->finished; });
        lock.unlock();
        if (done)
            thread_.join();
        else
            thread_.detach();
    }

    Snapshot snapshot() const override {
        std::lock_guard lock(s_->m);
        return s_->snap;
    }

    std::string takeNews() override {
        std::lock_guard lock(s_->m);
        if (s_->news.empty()) return "";
        std::string n = std::move(s_->news.front());
        s_->news.pop_front();
        return n;
    }

    Description describe() const override { return describeReading(radioText_, snapshot()); }

    bool sendMorse(std::string_view text) override {
        // A line end would end the command of a rigctld's protocol early and start another.
        std::string plain(text);
        for (char& c : plain)
            if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7f) c = ' ';
        std::lock_guard lock(s_->m);
        if (s_->snap.link != Link::answering) return false;
        s_->commands.push_back(Command{Command::morse, std::move(plain)});
        s_->wake.notify_all();
        return true;
    }

    void stopMorse() override {
        std::lock_guard lock(s_->m);
        std::erase_if(s_->commands, [](const Command& c) { return c.kind != Command::ptt; });
        s_->commands.push_back(Command{Command::stopMorse, {}});
        s_->wake.notify_all();
    }

    int morseRefused() const override {
        std::lock_guard lock(s_->m);
        return s_->morseRefused;
    }

    void setMorseSpeed(int wpm) override {
        std::lock_guard lock(s_->m);
        s_->commands.push_back(Command{Command::morseSpeed, {}, wpm});
        s_->wake.notify_all();
    }

    void setPtt(bool transmit) override {
        std::lock_guard lock(s_->m);
        s_->commands.push_back(Command{Command::ptt, {}, transmit ? 1 : 0});
        s_->wake.notify_all();
    }

private:
    std::shared_ptr<Shared> s_;
    std::string radioText_;
    std::thread thread_;
};

std::string radioText(RIG* r, const RadioChoice& c) {
    if (c.hamlibModel == hamlibNetRigctl) return "rigctld at " + c.port;
    std::string text = std::string(r->caps->mfg_name) + " " + r->caps->model_name + " on " + c.port;
    if (r->caps->port_type == RIG_PORT_SERIAL)
        text += " at " + std::to_string(r->state.rigport.parm.serial.rate) + " baud";
    return text;
}

}  // namespace

void withHamlib(const std::function<void()>& fn) {
    std::lock_guard lock(hamlibMutex);
    std::string error;
    hamlib(error);  // loaded, and its diagnostics silenced, before fn uses it
    fn();
}

std::unique_ptr<Rig> openHamlibRig(const RadioChoice& choice, std::string& error,
                                   const HamlibTiming& timing) {
    std::unique_lock lock(hamlibMutex);
    const Hamlib* h = hamlib(error);
    if (h == nullptr) return nullptr;
    RIG* r = h->init(static_cast<rig_model_t>(choice.hamlibModel));
    if (r == nullptr) {
        error = "hamlib knows no radio model " + std::to_string(choice.hamlibModel) + " (rigctl -l lists them)";
        return nullptr;
    }
    bool network = choice.hamlibModel == hamlibNetRigctl;
    bool ok = setConf(*h, r, "rig_pathname", choice.port) &&
              setConf(*h, r, "timeout", std::to_string(timing.timeoutMs)) &&
              setConf(*h, r, "retry", network ? "0" : "1") &&
              (choice.baud == 0 || setConf(*h, r, "serial_speed", std::to_string(choice.baud)));
    if (!ok) {
        error = "hamlib refused the radio's port " + choice.port;
        h->cleanup(r);
        return nullptr;
    }
    std::string text = radioText(r, choice);
    lock.unlock();
    return std::make_unique<HamlibRig>(r, std::move(text), timing, network);
}

}  // namespace radio
