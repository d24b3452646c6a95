#include "platform/alsasink.h"

#include "platform/alsalib.h"

#include <chrono>
#include <thread>

namespace snd {
namespace {

// What the card may hold ahead of what it plays: a stop is heard within this much.
constexpr unsigned latencyUs = 50'000;
// A card that takes no samples for this long has stopped working.
constexpr int stalledMs = 3000;
// At the end, what the card still holds may play out for this long.
constexpr int closeMs = 200;

// Non-blocking throughout: a busy device does not hold up the start, nor a stalled one the
// end. Between runs the card is left to run dry, which is silence since every run fades out,
// and the write after it starts the card again.
class AlsaSink final : public Sink {
public:
    AlsaSink(const Alsa& a, snd_pcm_t* pcm) : a_(a), pcm_(pcm) {}
    ~AlsaSink() override {
        for (int waited = 0; waited < closeMs && a_.state(pcm_) == SND_PCM_STATE_RUNNING; waited += 10)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        a_.pcmClose(pcm_);
    }

    // Returns once the card has taken everything, which keeps the player in time with it.
    bool play(std::span<const int16_t> samples) override {
        const int16_t* p = samples.data();
        auto left = static_cast<snd_pcm_uframes_t>(samples.size());
        while (left > 0) {
            snd_pcm_sframes_t n = a_.writei(pcm_, p, left);
            if (n == -EAGAIN) {
                int ready = a_.wait(pcm_, stalledMs);
                if (ready == 0) return fail("the sound card stopped taking samples");
                if (ready < 0 && a_.recover(pcm_, ready, 1) < 0) return fail("wait", ready);
                continue;
            }
            // The card ran dry (between runs, or late) or was suspended: mended; the rest fail.
            if (n < 0 && a_.recover(pcm_, static_cast<int>(n), 1) < 0) return fail("write", static_cast<int>(n));
            if (n < 0) continue;
            p += n;
            left -= static_cast<snd_pcm_uframes_t>(n);
        }
        return true;
    }

    // A run shorter than the card's buffer has not started it yet: start it, so it is heard.
    bool pause() override {
        if (a_.state(pcm_) != SND_PCM_STATE_PREPARED) return true;
        int e = a_.start(pcm_);
        return e >= 0 || fail("start", e);
    }

    std::string error() const override { return error_; }

private:
    bool fail(const std::string& what, int err) { return fail(what + ": " + a_.strerror(err)); }
    bool fail(std::string why) {
        error_ = std::move(why);
        return false;
    }

    const Alsa& a_;
    snd_pcm_t* pcm_;
    std::string error_;
};

}  // namespace

std::unique_ptr<Sink> openAlsa(const std::string& device, std::string& error) {
    const Alsa* a = alsa(error);
    if (a == nullptr) return nullptr;
    snd_pcm_t* pcm = nullptr;
    if (int e = a->pcmOpen(&pcm, device.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK); e < 0) {
        error = device + ": " + a->strerror(e);
        return nullptr;
    }
    int e = a->setParams(pcm, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, 1, sampleRate,
                               1 /* let ALSA resample */, latencyUs);
    if (e < 0) {
        a->pcmClose(pcm);
        error = device + ": " + a->strerror(e);
        return nullptr;
    }
    return std::make_unique<AlsaSink>(*a, pcm);
}

}  // namespace snd
