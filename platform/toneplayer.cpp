#include "platform/toneplayer.h"

#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>
#include <vector>

namespace snd {
namespace {

// Loud enough over a rig's audio, with room below full scale.
constexpr double amplitude = 0.4 * 32767;
// The fades at the ends of a run: long enough not to click, short enough for a 0.1-tick tone.
constexpr int fadeMs = 4;
// The player hands the sink this much at a time, which bounds how late a stop is heard.
constexpr int chunkMs = 10;

constexpr double twoPi = 2 * std::numbers::pi;

// A raised-cosine step from 0 to 1 as x goes from 0 to 1.
double rise(double x) { return 0.5 - 0.5 * std::cos(std::numbers::pi * std::clamp(x, 0.0, 1.0)); }

}  // namespace

void Synth::add(double hz, double ticks) {
    if (!(hz > 0) || !(ticks > 0)) return;
    auto samples = static_cast<int64_t>(std::llround(ticks * rate_ / ticksPerSecond));
    if (samples < 1) return;
    queue_.push_back(Tone{hz, samples});
    pending_ += samples;
}

// Starts the next queued tone, as part of the run that plays or as the start of a new one.
bool Synth::takeNext() {
    if (queue_.empty()) return false;
    bool newRun = !playing_ && (runPos_ == 0 || ending_);
    current_ = queue_.front();
    queue_.pop_front();
    left_ = current_.samples;
    playing_ = true;
    tailDecided_ = false;
    if (newRun) {
        runPos_ = 0;
        phase_ = 0;
        ending_ = false;
        fadeIn_ = std::max<int64_t>(1, std::min<int64_t>(rate_ * fadeMs / 1000, current_.samples / 2));
    }
    return true;
}

double Synth::envelope() {
    if (ending_) return fadeFrom_ * rise((static_cast<double>(left_) - 0.5) / static_cast<double>(fadeOut_));
    if (runPos_ < fadeIn_) return rise((static_cast<double>(runPos_) + 0.5) / static_cast<double>(fadeIn_));
    return 1;
}

size_t Synth::render(std::span<int16_t> out) {
    const int64_t fade = rate_ * fadeMs / 1000;
    size_t n = 0;
    while (n < out.size()) {
        if (!playing_ && !takeNext()) break;
        // Near the end of a tone: the run goes on into the next one, or it fades out here.
        int64_t tail = std::max<int64_t>(1, std::min<int64_t>(fade, current_.samples / 2));
        if (!tailDecided_ && left_ <= tail) {
            tailDecided_ = true;
            if (queue_.empty()) {
                ending_ = true;
                fadeOut_ = left_;
                fadeFrom_ = 1;
            }
        }
        out[n++] = static_cast<int16_t>(std::lround(amplitude * envelope() * std::sin(phase_)));
        phase_ += twoPi * current_.hz / rate_;
        if (phase_ >= twoPi) phase_ -= twoPi;
        ++runPos_;
        --left_;
        --pending_;
        if (left_ == 0) {
            playing_ = false;
            // A run that goes on takes its next tone now, so that a stop between two chunks
            // still finds a tone to fade.
            if (!ending_) takeNext();
        }
    }
    return n;
}

void Synth::stop() {
    queue_.clear();
    if (playing_) {
        double level = envelope();
        int64_t fade = std::min<int64_t>(rate_ * fadeMs / 1000, left_);
        ending_ = true;
        tailDecided_ = true;
        fadeFrom_ = level;
        fadeOut_ = fade;
        left_ = fade;
    }
    pending_ = playing_ ? left_ : 0;
}

Player::Player(std::unique_ptr<Sink> sink) : sink_(std::move(sink)) {
    // The thread takes no signals: the handlers and their wake-ups belong to the main thread.
    sigset_t all, old;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &old);
    thread_ = std::thread(&Player::run, this);
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

Player::~Player() {
    {
        std::lock_guard lk(m_);
        quit_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void Player::add(double hz, double ticks) {
    {
        std::lock_guard lk(m_);
        if (failed_ || synth_.pendingSamples() > maxAheadMs * sampleRate / 1000) return;
        synth_.add(hz, ticks);
    }
    wake_.notify_all();
}

void Player::stop() {
    std::lock_guard lk(m_);
    synth_.stop();
}

int64_t Player::pendingMs() const {
    std::lock_guard lk(m_);
    return synth_.pendingSamples() * 1000 / sampleRate;
}

bool Player::drain(int timeoutMs) {
    std::unique_lock lk(m_);
    return drained_.wait_for(lk, std::chrono::milliseconds(timeoutMs),
                             [&] { return failed_ || (synth_.idle() && !busy_); }) &&
           !failed_;
}

bool Player::failed() const {
    std::lock_guard lk(m_);
    return failed_;
}

std::string Player::error() const {
    std::lock_guard lk(m_);
    return error_;
}

// Renders a chunk under the lock, plays it without; when the tones run out the sink pauses.
void Player::run() {
    std::vector<int16_t> chunk(static_cast<size_t>(sampleRate * chunkMs / 1000));
    std::unique_lock lk(m_);
    for (;;) {
        wake_.wait(lk, [&] { return quit_ || !synth_.idle(); });
        if (quit_) return;
        busy_ = true;
        size_t n = synth_.render(chunk);
        bool runOut = synth_.idle();
        lk.unlock();
        bool ok = n == 0 || sink_->play(std::span<const int16_t>(chunk.data(), n));
        if (ok && runOut) ok = sink_->pause();
        lk.lock();
        if (!ok) {
            failed_ = true;
            error_ = sink_->error();
            synth_ = Synth(sampleRate);
        }
        if (synth_.idle()) {
            busy_ = false;
            drained_.notify_all();
        }
        if (!ok) return;
    }
}

}  // namespace snd
