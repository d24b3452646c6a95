// The tones as samples: the generator's pitches, lengths and fades, the player's queue and
// its thread, the WAV file, the choice of output and its fallback to the bell, and the sound
// card path through ALSA's null device.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <numbers>
#include <sstream>
#include <thread>

#include "platform/alsasink.h"
#include "platform/sound.h"
#include "platform/toneplayer.h"
#include "platform/wavsink.h"
#include "tests/support/tempdir.h"
#include "tests/support/tones.h"

namespace {

using tone_check::Expected;
using namespace std::chrono_literals;

constexpr int rate = snd::sampleRate;
constexpr double fullLevel = 0.4 * 32767;  // the generator's level between fades

std::vector<Expected> sweep(int from, int to, int step, double divisor) {
    std::vector<Expected> out;
    for (int hz = from; step > 0 ? hz <= to : hz >= to; hz += step) out.push_back({double(hz), hz / divisor});
    return out;
}
std::vector<Expected> concat(std::initializer_list<std::vector<Expected>> parts) {
    std::vector<Expected> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

std::vector<int16_t> renderAll(snd::Synth& s) {
    std::vector<int16_t> out;
    std::vector<int16_t> chunk(480);
    while (size_t n = s.render(chunk)) out.insert(out.end(), chunk.begin(), chunk.begin() + static_cast<long>(n));
    return out;
}

// The largest step between neighbouring samples, which a click shows as a jump.
int largestStep(const std::vector<int16_t>& s) {
    int most = 0;
    for (size_t i = 1; i < s.size(); ++i) most = std::max(most, std::abs(s[i] - s[i - 1]));
    return most;
}
// What a sine at the level and hz may step between two samples.
double sineStep(double hz) { return fullLevel * 2 * std::numbers::pi * hz / rate + 2; }

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A sink that keeps what it is given; it can hold the player on its first chunk until let
// go, and fail from a given call on.
class Recorder : public snd::Sink {
public:
    struct Shared {
        std::mutex m;
        std::condition_variable cv;
        std::vector<int16_t> samples;
        int plays = 0, pauses = 0;
        bool hold = false, holding = false;
        int failFrom = -1;  // the play call (from 1) that fails
    };
    explicit Recorder(std::shared_ptr<Shared> s) : s_(std::move(s)) {}
    bool play(std::span<const int16_t> samples) override {
        std::unique_lock lk(s_->m);
        ++s_->plays;
        if (s_->failFrom > 0 && s_->plays >= s_->failFrom) return false;
        s_->holding = s_->hold;
        s_->cv.notify_all();
        // Held for at most 10 s, so that a fault in the player cannot hang the test.
        s_->cv.wait_for(lk, 10s, [&] { return !s_->hold; });
        s_->holding = false;
        s_->samples.insert(s_->samples.end(), samples.begin(), samples.end());
        return true;
    }
    bool pause() override {
        std::lock_guard lk(s_->m);
        ++s_->pauses;
        return true;
    }
    std::string error() const override { return "the test sink gave up"; }

private:
    std::shared_ptr<Shared> s_;
};

void letGo(Recorder::Shared& s) {
    std::lock_guard lk(s.m);
    s.hold = false;
    s.cv.notify_all();
}
bool waitHolding(Recorder::Shared& s) {
    std::unique_lock lk(s.m);
    return s.cv.wait_for(lk, 10s, [&] { return s.holding; });
}

}  // namespace

TEST(Synth, EachToneAtItsPitchAndLengthInOrder) {
    struct Case {
        const char* name;
        std::vector<Expected> tones;
        std::vector<Expected> heard;  // as the ear takes them: the same pitch played twice is one
    };
    const std::vector<Case> cases = {
        {"DupeTones", {{2700, 5}, {2500, 5}}, {{2700, 5}, {2500, 5}}},
        {"ErrorTone", {{1000, 4}}, {{1000, 4}}},
        {"TwoToneAlert", {{600, 3}, {350, 5}}, {{600, 3}, {350, 5}}},
        {"the sweeps", concat({sweep(999, 2599, 100, 10000), sweep(2599, 999, -100, 10000)}),
         concat({sweep(999, 2599, 100, 10000), sweep(2499, 999, -100, 10000)})},
        {"SoundOnChime", sweep(1000, 1500, 100, 1000), sweep(1000, 1500, 100, 1000)},
        // The tenth-tick click is under two cycles long: it counts in the samples only.
        {"EntryClick twice, a tenth-tick click", {{3000, 1}, {3000, 1}, {300, 0.1}}, {{3000, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        snd::Synth s;
        int64_t expectedSamples = 0;
        for (const Expected& t : c.tones) {
            s.add(t.hz, t.ticks);
            expectedSamples += std::llround(t.ticks * rate / 18.2);
        }
        s.add(1000, 0);  // a tone of no length is nothing
        EXPECT_EQ(s.pendingSamples(), expectedSamples);
        std::vector<int16_t> out = renderAll(s);
        EXPECT_EQ(static_cast<int64_t>(out.size()), expectedSamples);
        EXPECT_TRUE(s.idle());
        // The falling sweep's first step is the rising sweep's last pitch: one piece.
        auto got = tone_check::joined(tone_check::pitches(out, rate));
        if (std::string("the sweeps") == c.name) {
            auto heard = c.heard;
            heard[16].ticks = 2 * 0.2599;
            EXPECT_EQ(tone_check::compare(got, heard, 1.0, 0.02), "");
        } else {
            EXPECT_EQ(tone_check::compare(got, c.heard, 1.0, 0.02), "");
        }
    }
}

TEST(Synth, NothingClicks) {
    // A run starts and ends at silence, and changes pitch without a jump.
    snd::Synth s;
    for (const Expected& t : concat({sweep(999, 2599, 100, 10000), {{2700, 5}, {2500, 5}, {3000, 1}, {300, 0.1}}}))
        s.add(t.hz, t.ticks);
    std::vector<int16_t> out = renderAll(s);
    ASSERT_FALSE(out.empty());
    EXPECT_LE(std::abs(out.front()), 1);
    EXPECT_LE(std::abs(out.back()), 0.01 * fullLevel);
    EXPECT_LE(largestStep(out), sineStep(3000));
    // A lone 0.1-tick click is faded in and out inside its 5.5 ms.
    snd::Synth click;
    click.add(300, 0.1);
    out = renderAll(click);
    EXPECT_LE(std::abs(out.front()), 1);
    EXPECT_LE(std::abs(out.back()), 0.02 * fullLevel);
    EXPECT_LE(largestStep(out), sineStep(300));
}

TEST(Synth, ATonePlayedOnTimeContinuesTheRunAndALateOneStartsAnew) {
    // Queued before the first ends: no fade between them, the level stays full.
    snd::Synth s;
    s.add(2700, 5);
    std::vector<int16_t> chunk(static_cast<size_t>(rate / 10));  // 100 ms of the 275 ms tone
    std::vector<int16_t> out(chunk.begin(), chunk.begin() + static_cast<long>(s.render(chunk)));
    s.add(2500, 5);
    std::vector<int16_t> rest = renderAll(s);
    out.insert(out.end(), rest.begin(), rest.end());
    const size_t seam = static_cast<size_t>(std::llround(5 * rate / 18.2));
    int quietest = INT32_MAX;
    for (size_t from = seam - 480; from < seam + 480; from += 20) {  // every 20-sample window
        int peak = 0;
        for (size_t i = from; i < from + 20; ++i) peak = std::max(peak, std::abs(int(out[i])));
        quietest = std::min(quietest, peak);
    }
    EXPECT_GE(quietest, 0.9 * fullLevel);
    EXPECT_LE(largestStep(out), sineStep(2700));

    // Queued after the run has ended: it starts from silence again.
    s.add(1000, 4);
    out = renderAll(s);
    ASSERT_FALSE(out.empty());
    EXPECT_LE(std::abs(out.front()), 1);
    EXPECT_LT(std::abs(out[20]), 0.1 * fullLevel);
}

TEST(Synth, StopFadesTheToneOutAtOnceAndDropsTheQueue) {
    snd::Synth s;
    s.add(1000, 20);
    s.add(2000, 20);
    std::vector<int16_t> chunk(static_cast<size_t>(rate / 10));
    std::vector<int16_t> out(chunk.begin(), chunk.begin() + static_cast<long>(s.render(chunk)));
    s.stop();
    EXPECT_LE(s.pendingSamples(), rate * 4 / 1000);
    std::vector<int16_t> tail = renderAll(s);
    EXPECT_LE(tail.size(), static_cast<size_t>(rate * 4 / 1000));
    out.insert(out.end(), tail.begin(), tail.end());
    EXPECT_LE(std::abs(out.back()), 0.02 * fullLevel);
    EXPECT_LE(largestStep(out), sineStep(1000));
    EXPECT_TRUE(s.idle());
    s.stop();  // with nothing playing: nothing happens
    EXPECT_TRUE(s.idle());
}

TEST(Player, QueuesWithoutWaitingAndPlaysInOrder) {
    auto shared = std::make_shared<Recorder::Shared>();
    shared->hold = true;
    snd::Player p(std::make_unique<Recorder>(shared));
    p.add(2700, 5);
    ASSERT_TRUE(waitHolding(*shared));
    // The sink holds the player on its first chunk: the tones still queue.
    for (const Expected& t : concat({{{2500, 5}}, sweep(999, 2599, 100, 10000), {{1000, 4}}})) p.add(t.hz, t.ticks);
    const double queuedMs = (10 + 4 + 3.0583) / 18.2 * 1000 - 10;  // all but the chunk the sink holds
    EXPECT_NEAR(static_cast<double>(p.pendingMs()), queuedMs, 2);
    EXPECT_EQ(shared->samples.size(), 0u);
    letGo(*shared);
    ASSERT_TRUE(p.drain(10000));
    EXPECT_EQ(p.pendingMs(), 0);
    std::lock_guard lk(shared->m);
    EXPECT_EQ(tone_check::compare(tone_check::pitches(shared->samples, rate),
                                  concat({{{2700, 5}, {2500, 5}}, sweep(999, 2599, 100, 10000), {{1000, 4}}}), 1.0, 0.02),
              "");
    EXPECT_GE(shared->pauses, 1);  // the run ended: the sink was told
}

TEST(Player, StopCutsTheQueueShort) {
    auto shared = std::make_shared<Recorder::Shared>();
    shared->hold = true;
    snd::Player p(std::make_unique<Recorder>(shared));
    for (int i = 0; i < 5; ++i) p.add(2700, 5);
    ASSERT_TRUE(waitHolding(*shared));
    p.stop();
    EXPECT_LE(p.pendingMs(), 4);
    letGo(*shared);
    ASSERT_TRUE(p.drain(10000));
    std::lock_guard lk(shared->m);
    // The chunk the sink held and the fade after it; not the 1.4 s queued.
    EXPECT_LE(shared->samples.size(), static_cast<size_t>(rate * 14 / 1000));
    EXPECT_LE(std::abs(shared->samples.back()), 0.02 * fullLevel);
}

TEST(Player, ABurstQueuesNoMoreThanTwoSeconds) {
    auto shared = std::make_shared<Recorder::Shared>();
    shared->hold = true;
    snd::Player p(std::make_unique<Recorder>(shared));
    for (int i = 0; i < 100; ++i) p.add(1000, 4);  // 22 s of ErrorTone asked for
    ASSERT_TRUE(waitHolding(*shared));
    EXPECT_LE(p.pendingMs(), snd::Player::maxAheadMs + 4000 / 18.2);
    EXPECT_GE(p.pendingMs(), snd::Player::maxAheadMs - 20);
    p.stop();
    letGo(*shared);
}

TEST(Player, ASinkThatFailsEndsThePlayer) {
    auto shared = std::make_shared<Recorder::Shared>();
    shared->failFrom = 3;
    snd::Player p(std::make_unique<Recorder>(shared));
    p.add(1000, 18.2);  // a second: a hundred chunks, the third of which fails
    EXPECT_FALSE(p.drain(10000));
    EXPECT_TRUE(p.failed());
    EXPECT_EQ(p.error(), "the test sink gave up");
    EXPECT_EQ(p.pendingMs(), 0);
    p.add(1000, 4);
    EXPECT_EQ(p.pendingMs(), 0);
}

TEST(WavFile, HeaderIsRightAfterEveryWriteAndPausesAreKeptShort) {
    testing_support::TempDir dir;
    const std::string path = dir.file("tones.wav");
    std::string error;
    auto sink = snd::WavSink::create(path, error);
    ASSERT_TRUE(sink) << error;
    tone_check::Wav w = tone_check::parseWav(readAll(path));
    ASSERT_TRUE(w.ok) << w.error;
    EXPECT_EQ(w.dataSize, 0u);

    // A quarter second of samples takes at least its time to go in, as on a sound card.
    std::vector<int16_t> samples(480);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>(i * 50 - 12000);
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 25; ++i) ASSERT_TRUE(sink->play(samples));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 250ms - std::chrono::milliseconds(25));
    w = tone_check::parseWav(readAll(path));
    ASSERT_TRUE(w.ok) << w.error;
    EXPECT_EQ(w.format, 1);
    EXPECT_EQ(w.channels, 1);
    EXPECT_EQ(w.rate, rate);
    EXPECT_EQ(w.bits, 16);
    EXPECT_EQ(w.dataSize, 25u * 480 * 2);
    EXPECT_EQ(w.riffSize, w.dataSize + 36);
    EXPECT_EQ(w.fileSize, 44 + w.dataSize);
    EXPECT_EQ(std::vector<int16_t>(w.samples.begin(), w.samples.begin() + 480), samples);

    // A pause of 0.6 s is kept as half a second of silence before the next run.
    ASSERT_TRUE(sink->pause());
    std::this_thread::sleep_for(600ms);
    ASSERT_TRUE(sink->play(samples));
    sink.reset();
    w = tone_check::parseWav(readAll(path));
    ASSERT_TRUE(w.ok) << w.error;
    const size_t gap = static_cast<size_t>(snd::WavSink::maxGapMs * rate / 1000);
    ASSERT_EQ(w.samples.size(), 26u * 480 + gap);
    EXPECT_TRUE(std::all_of(w.samples.begin() + 25 * 480, w.samples.begin() + 25 * 480 + static_cast<long>(gap),
                            [](int16_t s) { return s == 0; }));
    EXPECT_EQ(w.samples.back(), samples.back());

    EXPECT_FALSE(snd::WavSink::create(dir.file("no-such-dir/tones.wav"), error));
    EXPECT_NE(error.find("no-such-dir/tones.wav"), std::string::npos) << error;
}

TEST(SoundSetting, EveryForm) {
    struct Case {
        const char* text;
        snd::Setting::Kind kind;
        std::string target;
    };
    const Case cases[] = {
        {nullptr, snd::Setting::automatic, ""}, {"", snd::Setting::automatic, ""},
        {"audio", snd::Setting::audio, ""},     {"AUDIO:hw:1,0", snd::Setting::audio, "hw:1,0"},
        {"wav:/tmp/a b.wav", snd::Setting::wav, "/tmp/a b.wav"}, {"wav:", snd::Setting::unknown, ""},
        {"wav", snd::Setting::unknown, ""},     {"bell", snd::Setting::bell, ""},
        {"OFF", snd::Setting::off, ""},         {"off:x", snd::Setting::unknown, ""},
        {"bells", snd::Setting::unknown, ""},   {"speaker", snd::Setting::unknown, ""},
    };
    for (const Case& c : cases) {
        snd::Setting s = snd::parseSetting(c.text);
        EXPECT_EQ(s.kind, c.kind) << (c.text ? c.text : "(unset)");
        if (s.kind != snd::Setting::unknown) {
            EXPECT_EQ(s.target, c.target) << c.text;
        }
    }
}

TEST(SoundOutput, BellAndOffKeepTheirMeaningAndFailuresFallBackToTheBell) {
    testing_support::TempDir dir;
    struct Case {
        snd::Setting setting;
        snd::Route route;
        bool toneTaken;  // false: the platform rings the bell for it
        std::string notice;
    };
    const Case cases[] = {
        {{snd::Setting::bell, ""}, snd::Route::bell, false, ""},
        {{snd::Setting::off, ""}, snd::Route::off, true, ""},
        {{snd::Setting::unknown, ""}, snd::Route::bell, false, "KESTREL_SOUND not understood: tones ring the bell"},
        {{snd::Setting::wav, dir.file("missing/x.wav")}, snd::Route::bell, false,
         "Cannot write the sound file: tones ring the bell"},
        {{snd::Setting::audio, "no-such-alsa-device"}, snd::Route::bell, false,
         "No sound card: the tones ring the bell"},
        {{snd::Setting::wav, dir.file("x.wav")}, snd::Route::samples, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting.target);
        snd::Output out(c.setting);
        EXPECT_EQ(out.route(), c.route);
        EXPECT_EQ(out.tone(1000, 4), c.toneTaken);
        EXPECT_EQ(out.bell(0), c.toneTaken);
        EXPECT_EQ(out.takeNotice(), c.notice);
        EXPECT_EQ(out.takeNotice(), "");  // once
        EXPECT_EQ(out.failure().empty(), c.notice.empty() || c.setting.kind == snd::Setting::unknown);
        out.close(0);
    }
}

TEST(SoundOutput, UnsetTakesTheSoundCardWhenItOpensElseTheBellWithoutANotice) {
    std::string error;
    bool card = snd::openAlsa("default", error) != nullptr;
    snd::Output out(snd::parseSetting(nullptr));
    EXPECT_EQ(out.route(), card ? snd::Route::samples : snd::Route::bell) << error;
    EXPECT_EQ(out.takeNotice(), "");
    out.close(0);
}

TEST(SoundOutput, ACardThatFailsMidRunLeavesTheBellAndOneNotice) {
    auto shared = std::make_shared<Recorder::Shared>();
    shared->failFrom = 2;
    snd::Output out(std::make_unique<Recorder>(shared), snd::Setting::audio);
    EXPECT_EQ(out.takeNotice(), "");
    EXPECT_TRUE(out.tone(1000, 4));  // taken; the second chunk fails
    bool fellBack = false;
    for (int i = 0; i < 1000 && !fellBack; ++i) {  // 10 s at most
        fellBack = out.route() == snd::Route::bell;
        if (!fellBack) std::this_thread::sleep_for(10ms);
    }
    ASSERT_TRUE(fellBack);
    EXPECT_FALSE(out.tone(1000, 4));
    EXPECT_FALSE(out.bell(1000));
    EXPECT_EQ(out.pendingMs(), 0);
    EXPECT_EQ(out.failure(), "the test sink gave up");
    EXPECT_EQ(out.takeNotice(), "The sound card failed: tones ring the bell now");
    EXPECT_EQ(out.takeNotice(), "");
}

TEST(SoundOutput, BellsAsTonesAtMostOneIn400Ms) {
    auto shared = std::make_shared<Recorder::Shared>();
    snd::Output out(std::make_unique<Recorder>(shared), snd::Setting::wav);
    EXPECT_TRUE(out.bell(10'000));
    EXPECT_TRUE(out.bell(10'100));  // too soon: silent
    EXPECT_TRUE(out.bell(10'400));
    out.close(10'000);
    std::lock_guard lk(shared->m);
    EXPECT_EQ(tone_check::compare(tone_check::joined(tone_check::pitches(shared->samples, rate)),
                                  {{snd::bellHz, 2 * snd::bellTicks}}, 1.0, 0.2),
              "");
}

TEST(SoundCard, TonesThroughAlsasNullDevice) {
    std::string error;
    if (!snd::openAlsa("null", error)) GTEST_SKIP() << "ALSA has no null device here: " << error;
    snd::Output out(snd::Setting{snd::Setting::audio, "null"});
    ASSERT_EQ(out.route(), snd::Route::samples) << out.failure();
    // Two runs, so that the device is drained and prepared again between them.
    for (int run = 0; run < 2; ++run) {
        for (const Expected& t : concat({sweep(999, 2599, 100, 10000), {{2700, 5}, {2500, 5}}})) out.tone(t.hz, t.ticks);
        for (int i = 0; i < 1000 && out.pendingMs() > 0; ++i) std::this_thread::sleep_for(10ms);
        EXPECT_EQ(out.pendingMs(), 0);
    }
    out.tone(1000, 100);
    out.silence();
    EXPECT_LE(out.pendingMs(), 4);
    EXPECT_EQ(out.route(), snd::Route::samples) << out.failure();
    EXPECT_EQ(out.takeNotice(), "");
    out.close(5000);
}
