#include "platform/voicedevice.h"

#include <fcntl.h>
#include <netdb.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <strings.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <set>
#include <thread>

#include "platform/alsalib.h"
#include "platform/wavfile.h"

namespace voice {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Samples go to the device in pieces this long, and commands are looked at between them.
constexpr int chunkMs = 20;
// The device may hold this much ahead of what is heard: a stop is heard within it.
constexpr unsigned latencyUs = 80'000;
// Never further ahead of the clock than this, whatever a device takes (ALSA's null takes all).
constexpr int aheadMs = 100;

std::string baseName(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// ---- ALSA ---------------------------------------------------------------------------------

class AlsaOutput final : public Output {
public:
    AlsaOutput(const snd::Alsa& a, snd_pcm_t* pcm, std::string name) : a_(a), pcm_(pcm), name_(std::move(name)) {}
    ~AlsaOutput() override {
        a_.drop(pcm_);
        a_.pcmClose(pcm_);
    }

    bool configure(int rate, int channels, std::string& error) override {
        if (rate == rate_ && channels == channels_) return true;
        if (rate_ != 0) a_.hwFree(pcm_);
        rate_ = channels_ = 0;
        int e = a_.setParams(pcm_, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, static_cast<unsigned>(channels),
                             static_cast<unsigned>(rate), 1, latencyUs);
        if (e < 0) {
            error = name_ + " cannot play it: " + a_.strerror(e);
            return false;
        }
        rate_ = rate;
        channels_ = channels;
        return true;
    }

    bool write(std::span<const int16_t> samples, std::string& error) override {
        const int16_t* p = samples.data();
        auto left = static_cast<snd_pcm_uframes_t>(samples.size() / static_cast<size_t>(channels_));
        while (left > 0) {
            snd_pcm_sframes_t n = a_.writei(pcm_, p, left);
            if (n == -EAGAIN) {
                if (int ready = a_.wait(pcm_, 3000); ready == 0) {
                    error = name_ + " stopped taking samples";
                    return false;
                }
                continue;
            }
            if (n < 0 && a_.recover(pcm_, static_cast<int>(n), 1) < 0) {
                error = name_ + ": " + a_.strerror(static_cast<int>(n));
                return false;
            }
            if (n < 0) continue;
            p += n * channels_;
            left -= static_cast<snd_pcm_uframes_t>(n);
        }
        return true;
    }

    int64_t pendingMs() override {
        // A message shorter than the device's buffer has not started it yet.
        if (a_.state(pcm_) == SND_PCM_STATE_PREPARED) a_.start(pcm_);
        if (a_.state(pcm_) != SND_PCM_STATE_RUNNING) return 0;
        snd_pcm_sframes_t delay = 0;
        if (a_.delay(pcm_, &delay) < 0 || delay <= 0) return 0;
        return static_cast<int64_t>(delay) * 1000 / rate_;
    }

    void drop() override {
        a_.drop(pcm_);
        a_.prepare(pcm_);
    }

private:
    const snd::Alsa& a_;
    snd_pcm_t* pcm_;
    std::string name_;
    int rate_ = 0;
    int channels_ = 0;
};

class AlsaInput final : public Input {
public:
    AlsaInput(const snd::Alsa& a, snd_pcm_t* pcm, std::string name) : a_(a), pcm_(pcm), name_(std::move(name)) {}
    ~AlsaInput() override {
        a_.drop(pcm_);
        a_.pcmClose(pcm_);
    }
    bool read(std::vector<int16_t>& out, size_t want, std::string& error) override {
        out.resize(want);
        snd_pcm_sframes_t n = a_.readi(pcm_, out.data(), want);
        if (n < 0 && a_.recover(pcm_, static_cast<int>(n), 1) >= 0) n = 0;
        if (n < 0) {
            error = name_ + ": " + a_.strerror(static_cast<int>(n));
            return false;
        }
        out.resize(static_cast<size_t>(n));
        return true;
    }

private:
    const snd::Alsa& a_;
    snd_pcm_t* pcm_;
    std::string name_;
};

// ---- WAV files --------------------------------------------------------------------------

// What was played, in a WAV file kept whole after every piece (its header written anew).
class WavOutput final : public Output {
public:
    WavOutput(int fd, std::string name) : fd_(fd), name_(std::move(name)) {}
    ~WavOutput() override { ::close(fd_); }

    bool configure(int rate, int channels, std::string& error) override {
        if (rate_ == 0) {
            rate_ = rate;
            channels_ = channels;
            return writeHeader(error);
        }
        if (rate == rate_ && channels == channels_) return true;
        error = name_ + " holds another format";
        return false;
    }
    bool write(std::span<const int16_t> samples, std::string& error) override {
        std::string bytes;
        wav::appendSamples(bytes, samples);
        if (::pwrite(fd_, bytes.data(), bytes.size(), 44 + dataBytes_) != static_cast<ssize_t>(bytes.size())) {
            error = name_ + ": " + std::strerror(errno);
            return false;
        }
        dataBytes_ += static_cast<uint32_t>(bytes.size());
        return writeHeader(error);
    }
    int64_t pendingMs() override { return 0; }
    void drop() override {}

private:
    bool writeHeader(std::string& error) {
        std::string h = wav::header(rate_, channels_, dataBytes_);
        if (::pwrite(fd_, h.data(), h.size(), 0) == static_cast<ssize_t>(h.size())) return true;
        error = name_ + ": " + std::strerror(errno);
        return false;
    }
    int fd_;
    std::string name_;
    int rate_ = 0;
    int channels_ = 0;
    uint32_t dataBytes_ = 0;
};

// A file as the microphone: what it holds (mono, at the recording rate), then silence.
class WavInput final : public Input {
public:
    explicit WavInput(wav::Clip clip) : clip_(std::move(clip)) {}
    bool read(std::vector<int16_t>& out, size_t want, std::string&) override {
        out.assign(want, 0);
        for (size_t i = 0; i < want && at_ < clip_.frames(); ++i, ++at_)
            out[i] = clip_.samples[static_cast<size_t>(at_ * clip_.channels)];
        return true;
    }

private:
    wav::Clip clip_;
    int64_t at_ = 0;
};

bool isWavSetting(const std::string& s, std::string& file) {
    if (s.size() <= 4 || strncasecmp(s.c_str(), "wav:", 4) != 0) return false;
    file = s.substr(4);
    return true;
}

// ---- PTT ----------------------------------------------------------------------------------

class RadioPtt final : public Ptt {
public:
    RadioPtt(std::function<void(bool)> key, std::string d) : key_(std::move(key)), d_(std::move(d)) {}
    void key(bool down) override { key_(down); }
    std::string describe() const override { return d_; }

private:
    std::function<void(bool)> key_;
    std::string d_;
};

class CwdaemonPtt final : public Ptt {
public:
    CwdaemonPtt(const std::string& host, int port) : where_(host + ":" + std::to_string(port)) {
        struct addrinfo hints {};
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_DGRAM;
        struct addrinfo* found = nullptr;
        if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return;
        fd_ = socket(found->ai_family, found->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, found->ai_protocol);
        if (fd_ >= 0 && connect(fd_, found->ai_addr, found->ai_addrlen) != 0) {
            close(fd_);
            fd_ = -1;
        }
        freeaddrinfo(found);
    }
    ~CwdaemonPtt() override {
        if (fd_ >= 0) close(fd_);
    }
    void key(bool down) override {
        if (fd_ < 0) return;
        const char request[] = {'\x1b', 'a', down ? '1' : '0'};
        ssize_t sent = ::send(fd_, request, sizeof request, MSG_DONTWAIT | MSG_NOSIGNAL);
        (void)sent;  // UDP: a cwdaemon that is away is the keyer's news, not the voice's
    }
    std::string describe() const override { return "cwdaemon's PTT at " + where_; }

private:
    std::string where_;
    int fd_ = -1;
};

// ---- The keyer ----------------------------------------------------------------------------

struct Command {
    enum Kind { open, play, stop, record, finish } kind;
    int key = 0;
    std::string path;
};

class DeviceVoice final : public VoiceKeyer {
public:
    DeviceVoice(Devices d, std::unique_ptr<Ptt> ptt) : d_(std::move(d)), ptt_(std::move(ptt)) {
        if (!d_.makeOutput) d_.makeOutput = [name = d_.output](std::string& e) { return openOutput(name, e); };
        if (!d_.makeInput) d_.makeInput = [name = d_.input](std::string& e) { return openInput(name, e); };
        // The thread takes no signals: they stay with the program's own thread.
        sigset_t all, old;
        sigfillset(&all);
        pthread_sigmask(SIG_SETMASK, &all, &old);
        thread_ = std::thread([this] { run(); });
        pthread_sigmask(SIG_SETMASK, &old, nullptr);
    }

    ~DeviceVoice() override {
        {
            std::lock_guard lock(m_);
            quit_ = true;
            wake_.notify_all();
        }
        thread_.join();
    }

    void open() override { push({Command::open, 0, {}}); }
    void play(int key, const std::string& path) override {
        {
            std::lock_guard lock(m_);
            status_ = Status{State::playing, key, 0, 0};
        }
        push({Command::play, key, path});
    }
    void stop() override { push({Command::stop, 0, {}}); }
    void record(int key, const std::string& path) override {
        {
            std::lock_guard lock(m_);
            status_ = Status{State::recording, key, 0, 0};
        }
        push({Command::record, key, path});
    }
    void finishRecording() override { push({Command::finish, 0, {}}); }

    Status status() const override {
        std::lock_guard lock(m_);
        return status_;
    }
    std::string takeNotice() override {
        std::lock_guard lock(m_);
        if (notices_.empty()) return {};
        std::string n = std::move(notices_.front());
        notices_.pop_front();
        return n;
    }
    std::string describe() const override {
        std::string out = "plays on " + d_.output + ", records from " + d_.input + ", PTT ";
        return out + (ptt_ ? ptt_->describe() : "none (VOX)");
    }

private:
    void push(Command c) {
        std::lock_guard lock(m_);
        // Only the last of the play and stop requests counts: the key pressed last is heard.
        if (c.kind == Command::play || c.kind == Command::stop)
            std::erase_if(commands_, [](const Command& q) { return q.kind == Command::play || q.kind == Command::stop; });
        commands_.push_back(std::move(c));
        wake_.notify_all();
    }

    // The next command, waiting for one at most waitMs (none: not at all); false once quitting.
    bool next(Command& c, int waitMs) {
        std::unique_lock lock(m_);
        if (waitMs != 0) wake_.wait_for(lock, milliseconds(waitMs), [&] { return quit_ || !commands_.empty(); });
        if (quit_ || commands_.empty()) return false;
        c = std::move(commands_.front());
        commands_.pop_front();
        return true;
    }
    bool quitting() {
        std::lock_guard lock(m_);
        return quit_;
    }
    bool commandWaiting() {
        std::lock_guard lock(m_);
        return quit_ || !commands_.empty();
    }

    void run() {
        Command c;
        for (;;) {
            if (!next(c, 1000)) {
                if (quitting()) break;
                continue;
            }
            run(c);
            // A message replaced by another keeps the transmitter keyed; anything else lets go.
            while (next(c, 0)) run(c);
            if (!playingNext()) letGo();
        }
        if (output_) output_->drop();
        letGo();
    }

    bool playingNext() {
        std::lock_guard lock(m_);
        return !quit_ && !commands_.empty() && commands_.front().kind == Command::play;
    }

    void run(const Command& c) {
        switch (c.kind) {
            case Command::open: ensureOutput(); break;
            case Command::play: playFile(c.key, c.path); break;
            case Command::stop:
                if (output_) output_->drop();
                letGo();
                setIdle();
                break;
            case Command::record: recordFile(c.key, c.path); break;
            case Command::finish: break;  // no recording is under way
        }
    }

    bool ensureOutput() {
        if (output_) return true;
        std::string error;
        output_ = d_.makeOutput(error);
        if (!output_ && !outputFailed_) {
            outputFailed_ = true;
            tell("Voice keyer: no sound device: " + error);
        }
        return output_ != nullptr;
    }

    void playFile(int key, const std::string& path) {
        if (output_) output_->drop();
        wav::Read r = wav::readFile(path, maxSeconds);
        std::string error;
        if (r.problem != wav::Problem::none) {
            tellOnce(path, "Voice F" + std::to_string(key) + ": " + baseName(path) + " " + r.why);
        } else if (!ensureOutput()) {
        } else if (!output_->configure(r.clip.rate, r.clip.channels, error)) {
            tellOnce(path, "Voice F" + std::to_string(key) + ": " + baseName(path) + ": " + error);
        } else if (!sendOut(r.clip, error) && !error.empty()) {
            tell("Voice keyer: " + error);
            output_.reset();  // opened again for the next message
            outputFailed_ = false;
        }
        if (!playingNext()) {
            letGo();
            setIdle();
        }
    }

    // Keys the transmitter and feeds the clip in time; false when it was cut short (error says
    // why when the device failed).
    bool sendOut(const wav::Clip& clip, std::string& error) {
        keyDown();
        const size_t chunk = static_cast<size_t>(clip.rate / (1000 / chunkMs)) * static_cast<size_t>(clip.channels);
        const auto start = Clock::now();
        for (size_t at = 0; at < clip.samples.size(); at += chunk) {
            if (commandWaiting()) {
                output_->drop();
                return false;
            }
            size_t n = std::min(chunk, clip.samples.size() - at);
            if (!output_->write(std::span(clip.samples).subspan(at, n), error)) return false;
            pace(start, static_cast<int64_t>((at + n) / static_cast<size_t>(clip.channels)), clip.rate);
        }
        // What the device holds is heard before the transmitter is let go.
        for (int64_t left = output_->pendingMs(); left > 0; left = output_->pendingMs()) {
            if (commandWaiting()) {
                output_->drop();
                return false;
            }
            std::this_thread::sleep_for(milliseconds(std::min<int64_t>(left, chunkMs)));
        }
        return true;
    }

    // Waits while what was handed on is more than aheadMs ahead of the clock; a command (a stop,
    // another message) ends the wait at once.
    void pace(Clock::time_point start, int64_t frames, int rate) {
        auto due = start + std::chrono::microseconds(frames * 1'000'000 / rate) - milliseconds(aheadMs);
        std::unique_lock lock(m_);
        wake_.wait_until(lock, due, [&] { return quit_ || !commands_.empty(); });
    }

    void recordFile(int key, const std::string& path) {
        if (output_) output_->drop();
        letGo();
        std::string error;
        std::unique_ptr<Input> in = d_.makeInput(error);
        const std::string name = baseName(path);
        if (!in) {
            tell("Cannot record: " + error);
            setIdle();
            return;
        }
        wav::Clip clip;
        clip.rate = recordRate;
        clip.channels = 1;
        const size_t chunk = static_cast<size_t>(recordRate * chunkMs / 1000);
        const size_t most = static_cast<size_t>(recordRate) * maxSeconds;
        const auto start = Clock::now();
        std::vector<int16_t> piece;
        bool failed = false;
        while (clip.samples.size() < most) {
            if (commandWaiting()) break;
            if (!in->read(piece, std::min(chunk, most - clip.samples.size()), error)) {
                failed = true;
                break;
            }
            int peak = 0;
            for (int16_t s : piece) peak = std::max(peak, std::abs(static_cast<int>(s)));
            clip.samples.insert(clip.samples.end(), piece.begin(), piece.end());
            {
                std::lock_guard lock(m_);
                status_.level = peak * 100 / 32768;
                status_.elapsedMs = clip.millis();
            }
            // A device that gives samples faster than they are made (a file, ALSA's null) is
            // taken at the pace of a microphone.
            std::this_thread::sleep_until(start + std::chrono::microseconds(
                                                      static_cast<int64_t>(clip.samples.size()) * 1'000'000 / recordRate));
        }
        {
            std::lock_guard lock(m_);
            if (!commands_.empty() && commands_.front().kind == Command::finish) commands_.pop_front();
        }
        std::string tenths = std::to_string(clip.millis() / 1000) + "." + std::to_string(clip.millis() / 100 % 10);
        if (failed) {
            tell("F" + std::to_string(key) + " not recorded: " + error);
        } else if (clip.samples.empty()) {
            tell("F" + std::to_string(key) + " not recorded: nothing came from " + d_.input);
        } else if (!wav::writeWhole(path, clip, error)) {
            tell("F" + std::to_string(key) + " not recorded: " + name + ": " + error);
        } else {
            {
                std::lock_guard lock(m_);
                told_.erase(path);
            }
            tell("F" + std::to_string(key) + " recorded: " + name + ", " + tenths + " s");
        }
        setIdle();
    }

    void keyDown() {
        if (keyed_ || !ptt_) return;
        ptt_->key(true);
        keyed_ = true;
    }
    void letGo() {
        if (!keyed_) return;
        ptt_->key(false);
        keyed_ = false;
    }
    void setIdle() {
        std::lock_guard lock(m_);
        // A play or record asked for meanwhile has set its own status already.
        if (commands_.empty()) status_ = {};
    }
    void tell(std::string text) {
        std::lock_guard lock(m_);
        notices_.push_back(std::move(text));
    }
    void tellOnce(const std::string& path, std::string text) {
        std::lock_guard lock(m_);
        if (told_.insert(path).second) notices_.push_back(std::move(text));
    }

    Devices d_;
    std::unique_ptr<Ptt> ptt_;
    // The thread's own.
    std::unique_ptr<Output> output_;
    bool outputFailed_ = false;
    bool keyed_ = false;
    // Shared, under m_.
    mutable std::mutex m_;
    std::condition_variable wake_;
    std::deque<Command> commands_;
    bool quit_ = false;
    Status status_;
    std::deque<std::string> notices_;
    std::set<std::string> told_;
    std::thread thread_;
};

}  // namespace

std::unique_ptr<Output> openOutput(const std::string& setting, std::string& error) {
    std::string file;
    if (isWavSetting(setting, file)) {
        int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0644);
        if (fd < 0) {
            error = file + ": " + std::strerror(errno);
            return nullptr;
        }
        return std::make_unique<WavOutput>(fd, baseName(file));
    }
    const snd::Alsa* a = snd::alsa(error);
    if (a == nullptr) return nullptr;
    snd_pcm_t* pcm = nullptr;
    if (int e = a->pcmOpen(&pcm, setting.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK); e < 0) {
        error = setting + ": " + a->strerror(e);
        return nullptr;
    }
    return std::make_unique<AlsaOutput>(*a, pcm, setting);
}

std::unique_ptr<Input> openInput(const std::string& setting, std::string& error) {
    std::string file;
    if (isWavSetting(setting, file)) {
        wav::Read r = wav::readFile(file, maxSeconds);
        if (r.problem != wav::Problem::none) {
            error = baseName(file) + " " + r.why;
            return nullptr;
        }
        return std::make_unique<WavInput>(std::move(r.clip));
    }
    const snd::Alsa* a = snd::alsa(error);
    if (a == nullptr) return nullptr;
    snd_pcm_t* pcm = nullptr;
    if (int e = a->pcmOpen(&pcm, setting.c_str(), SND_PCM_STREAM_CAPTURE, 0); e < 0) {
        error = setting + ": " + a->strerror(e);
        return nullptr;
    }
    if (int e = a->setParams(pcm, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, 1, recordRate, 1, latencyUs);
        e < 0) {
        a->pcmClose(pcm);
        error = setting + ": " + a->strerror(e);
        return nullptr;
    }
    return std::make_unique<AlsaInput>(*a, pcm, setting);
}

std::unique_ptr<VoiceKeyer> openVoice(Devices devices, std::unique_ptr<Ptt> ptt) {
    return std::make_unique<DeviceVoice>(std::move(devices), std::move(ptt));
}

std::unique_ptr<Ptt> radioPtt(std::function<void(bool)> key, std::string description) {
    return std::make_unique<RadioPtt>(std::move(key), std::move(description));
}

std::unique_ptr<Ptt> cwdaemonPtt(const std::string& host, int port) {
    return std::make_unique<CwdaemonPtt>(host, port);
}

}  // namespace voice
