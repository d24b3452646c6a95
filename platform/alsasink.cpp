#include "platform/alsasink.h"

#include <alsa/asoundlib.h>

namespace snd {
namespace {

// What the card may hold ahead of what it plays: a stop is heard within this much.
constexpr unsigned latencyUs = 50'000;

// ALSA reports its troubles on stderr, which is the terminal the programs draw on; they come
// back to us as error codes anyway.
void quiet(const char*, int, const char*, int, const char*, ...) {}

std::string describe(const char* what, int err) { return std::string(what) + ": " + snd_strerror(err); }

class AlsaSink final : public Sink {
public:
    explicit AlsaSink(snd_pcm_t* pcm) : pcm_(pcm) {}
    ~AlsaSink() override { snd_pcm_close(pcm_); }

    // Blocks while the card's buffer is full, which keeps the player in time with the card.
    bool play(std::span<const int16_t> samples) override {
        if (drained_) {
            if (int e = snd_pcm_prepare(pcm_); e < 0) return fail("prepare", e);
            drained_ = false;
        }
        const int16_t* p = samples.data();
        auto left = static_cast<snd_pcm_uframes_t>(samples.size());
        while (left > 0) {
            snd_pcm_sframes_t n = snd_pcm_writei(pcm_, p, left);
            if (n == -EAGAIN) continue;
            // An underrun (the card ran dry between tones) or a suspend is mended; the rest fail.
            if (n < 0) n = snd_pcm_recover(pcm_, static_cast<int>(n), 1);
            if (n < 0) return fail("write", static_cast<int>(n));
            p += n;
            left -= static_cast<snd_pcm_uframes_t>(n);
        }
        return true;
    }

    // Lets the buffer play out; the next play prepares the device again.
    bool pause() override {
        int e = snd_pcm_drain(pcm_);
        drained_ = true;
        if (e < 0 && e != -EPIPE && e != -ESTRPIPE) return fail("drain", e);
        return true;
    }

    std::string error() const override { return error_; }

private:
    bool fail(const char* what, int err) {
        error_ = describe(what, err);
        return false;
    }

    snd_pcm_t* pcm_;
    bool drained_ = false;
    std::string error_;
};

}  // namespace

std::unique_ptr<Sink> openAlsa(const std::string& device, std::string& error) {
    snd_lib_error_set_handler(quiet);
    snd_pcm_t* pcm = nullptr;
    if (int e = snd_pcm_open(&pcm, device.c_str(), SND_PCM_STREAM_PLAYBACK, 0); e < 0) {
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
