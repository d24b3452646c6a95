// The voice keyer's start: from the F-key, through the entry line's own call, to the first
// samples handed to the sound device (the WAV file read and turned into samples, the PTT keyed
// on the way), for a short message and for the longest one taken (60 s). Manual time: the
// wall time from the key to those samples.
#include <benchmark/benchmark.h>

#include "bench/stats.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "logger/state.h"
#include "logger/voicekeys.h"
#include "platform/scripted.h"
#include "platform/voicedevice.h"
#include "platform/wavfile.h"

namespace {

using Clock = std::chrono::steady_clock;

// The samples' first arrival, as a sound card would take them (in time, after the first).
class TimedOutput final : public voice::Output {
public:
    explicit TimedOutput(std::atomic<int64_t>& first) : first_(first) {}
    bool configure(int, int, std::string&) override { return true; }
    bool write(std::span<const int16_t>, std::string&) override {
        int64_t zero = 0;
        first_.compare_exchange_strong(zero, Clock::now().time_since_epoch().count());
        return true;
    }
    int64_t pendingMs() override { return 0; }
    void drop() override {}

private:
    std::atomic<int64_t>& first_;
};

// The scripted platform with a real voice keyer in it, its PTT through the scripted radio.
class VoicePlatform final : public plat::ScriptedPlatform {
public:
    explicit VoicePlatform(std::string dir) : ScriptedPlatform(std::move(dir)) {
        voice::Devices d;
        d.makeOutput = [this](std::string&) { return std::make_unique<TimedOutput>(first); };
        keyer_ = voice::openVoice(d, voice::radioPtt([this](bool on) { scriptedRig.setPtt(on); }, "scripted"));
    }
    voice::VoiceKeyer& voice() override { return *keyer_; }
    std::atomic<int64_t> first{0};

private:
    std::unique_ptr<voice::VoiceKeyer> keyer_;
};

void BM_VoiceMessageStart(benchmark::State& state) {
    char tmpl[] = "/tmp/kestrel-bench-voice-XXXXXX";
    std::string dir = mkdtemp(tmpl);
    wav::Clip clip;
    clip.rate = 48000;
    clip.samples.assign(static_cast<size_t>(clip.rate * state.range(0)), 1000);
    std::string error;
    wav::writeWhole(dir + "/f2.wav", clip, error);
    VoicePlatform io(dir);
    logger::LoggerState st(io);
    st.phoneLog = true;
    st.base = "40PH";
    logger::prepareVoice(st);  // the phone log with a recording became current: the device opens
    for (auto _ : state) {
        io.first = 0;
        const auto key = Clock::now();
        logger::playVoice(st, 2);
        while (io.first.load() == 0) std::this_thread::yield();
        const auto started = Clock::time_point(Clock::duration(io.first.load()));
        state.SetIterationTime(std::chrono::duration<double>(started - key).count());
        logger::stopVoice(st);
        while (io.voice().status().state != voice::State::idle) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::system(("rm -rf " + dir).c_str());
}
BENCHMARK(BM_VoiceMessageStart)->Arg(5)->Arg(60)->Iterations(200)->UseManualTime()->Unit(benchmark::kMillisecond)->Apply(benchstats::spread);

}  // namespace
