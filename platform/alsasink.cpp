#include "platform/alsasink.h"

#include <alsa/asoundlib.h>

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

// ALSA reports its troubles on stderr, which is the terminal the programs draw on; they come
// back to us as error codes anyway.
void quiet(const char*, int, const char*, int, const char*, ...) {}

// Non-blocking throughout: a busy device does not hold up the start, nor a stalled one the
// end. Between runs the card is left to run dry, which is silence since every run fades out,
// and the write after it starts the card again.
class AlsaSink final : public Sink {
public:
    explicit AlsaSink(snd_pcm_t* pcm) : pcm_(pcm) {}
    ~AlsaSink() override {
        for (int waited = 0; waited < closeMs && snd_pcm_state(pcm_) == SND_PCM_STATE_RUNNING; waited += 10)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        snd_pcm_close(pcm_);
    }

    // Returns once the card has taken everything, which keeps the player in time with it.
    bool play(std::span<const int16_t> samples) override {
        const int16_t* p = samples.data();
        auto left = static_cast<snd_pcm_uframes_t>(samples.size());
        while (left > 0) {
            snd_pcm_sframes_t n = snd_pcm_writei(pcm_, p, left);
            if (n == -EAGAIN) {
                int ready = snd_pcm_wait(pcm_, stalledMs);
                if (ready == 0) return fail("the sound card stopped taking samples");
                if (ready < 0 && snd_pcm_recover(pcm_, ready, 1) < 0) return fail("wait", ready);
                continue;
            }
            // The card ran dry (between runs, or late) or was suspended: mended; the rest fail.
            if (n < 0 && snd_pcm_recover(pcm_, static_cast<int>(n), 1) < 0) return fail("write", static_cast<int>(n));
            if (n < 0) continue;
            p += n;
            left -= static_cast<snd_pcm_uframes_t>(n);
        }
        return true;
    }

    // A run shorter than the card's buffer has not started it yet: start it, so it is heard.
    bool pause() override {
        if (snd_pcm_state(pcm_) != SND_PCM_STATE_PREPARED) return true;
        int e = snd_pcm_start(pcm_);
        return e >= 0 || fail("start", e);
    }

    std::string error() const override { return error_; }

private:
    bool fail(const std::string& what, int err) { return fail(what + ": " + snd_strerror(err)); }
    bool fail(std::string why) {
        error_ = std::move(why);
        return false;
    }

    snd_pcm_t* pcm_;
    std::string error_;
};

}  // namespace

std::unique_ptr<Sink> openAlsa(const std::string& device, std::string& error) {
    snd_lib_error_set_handler(quiet);
    snd_pcm_t* pcm = nullptr;
    if (int e = snd_pcm_open(&pcm, device.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK); e < 0) {
        error = device + ": " + snd_strerror(e);
        return nullptr;
    }
    int e = snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, 1, sampleRate,
                               1 /* let ALSA resample */, latencyUs);
    if (e < 0) {
        snd_pcm_close(pcm);
        error = device + ": " + snd_strerror(e);
        return nullptr;
    }
    return std::make_unique<AlsaSink>(pcm);
}

}  // namespace snd
