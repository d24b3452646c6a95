// Tones as samples: a queue of tones played in order by a thread of its own, so that a tone
// never holds up the keyboard or the screen. Each run of tones is one phase-continuous sine,
// faded in at its start and out at its end, so neither a change of pitch nor a start clicks.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>

namespace snd {

// The samples of every output, mono and signed 16-bit.
inline constexpr int sampleRate = 48000;
// The PC's clock ticks, in which the programs give the length of a tone.
inline constexpr double ticksPerSecond = 18.2;

// Where samples go: a sound card or a file. Called from the player's thread only.
class Sink {
public:
    virtual ~Sink() = default;
    // Takes the samples, returning once the sink wants more (as a sound card does, in time
    // with what it plays); false when it failed and will take no more.
    virtual bool play(std::span<const int16_t> samples) = 0;
    // Nothing more to play for now: what was given plays out.
    virtual bool pause() = 0;
    // What went wrong, for the record, after play or pause failed.
    virtual std::string error() const = 0;
};

// The tone generator: tones in, samples out, with no clock and no thread.
class Synth {
public:
    explicit Synth(int rate = sampleRate) : rate_(rate) {}

    // Adds a tone of hz for ticks; one shorter than a sample is nothing.
    void add(double hz, double ticks);
    // Fills out from the tones queued; fewer samples (even none) once they run out.
    size_t render(std::span<int16_t> out);
    // Fades the tone that plays out at once and drops the rest.
    void stop();
    // Samples still to come from the tones queued and the one that plays.
    int64_t pendingSamples() const { return pending_; }
    bool idle() const { return pending_ == 0; }

private:
    struct Tone {
        double hz;
        int64_t samples;
    };
    bool takeNext();
    double envelope();

    int rate_;
    std::deque<Tone> queue_;
    int64_t pending_ = 0;
    // The tone that plays: its pitch, length and samples left, and where the run stands.
    bool playing_ = false;
    Tone current_{0, 0};
    int64_t left_ = 0;
    double phase_ = 0;
    int64_t runPos_ = 0;
    int64_t fadeIn_ = 1;
    bool tailDecided_ = false;  // whether the run goes on after this tone is settled
    bool ending_ = false;       // the run ends with this tone: it fades out
    int64_t fadeOut_ = 1;
    double fadeFrom_ = 1;       // the level the fade-out starts from
};

// A Synth played into a Sink by a thread of its own.
class Player {
public:
    explicit Player(std::unique_ptr<Sink> sink);
    ~Player();  // stops at once
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    // Queues a tone and returns at once. Tones more than maxAheadMs behind are dropped, so a
    // burst of keys cannot queue minutes of sound.
    void add(double hz, double ticks);
    void stop();
    // Milliseconds of queued sound not yet handed to the sink.
    int64_t pendingMs() const;
    // Waits at most timeoutMs for the queue to play out; true when it did.
    bool drain(int timeoutMs);
    // The sink failed: the player takes no more tones.
    bool failed() const;
    std::string error() const;

    static constexpr int64_t maxAheadMs = 2000;

private:
    void run();

    std::unique_ptr<Sink> sink_;
    mutable std::mutex m_;
    std::condition_variable wake_;
    std::condition_variable drained_;
    Synth synth_;
    bool quit_ = false;
    bool failed_ = false;
    bool busy_ = false;  // the thread holds samples the sink has not taken yet
    std::string error_;
    std::thread thread_;
};

}  // namespace snd
