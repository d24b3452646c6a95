// Tones into a 16-bit mono WAV file, in time with the clock as a sound card would take them.
// The header is brought up to date after every write, so the file is whole at any moment:
// after a normal end, a stop signal, or a process killed outright.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/toneplayer.h"

namespace snd {

class WavSink final : public Sink {
public:
    // Creates or empties path and writes its header; null with the reason on failure.
    static std::unique_ptr<WavSink> create(const std::string& path, std::string& error);
    ~WavSink() override;

    bool play(std::span<const int16_t> samples) override;
    bool pause() override;
    std::string error() const override { return error_; }

    // Pauses between runs of tones are kept in the file up to this long.
    static constexpr int maxGapMs = 500;

private:
    explicit WavSink(int fd) : fd_(fd) {}
    bool write(const void* bytes, size_t n);
    bool writeSilence(int64_t samples);
    bool updateHeader();

    using Clock = std::chrono::steady_clock;
    int fd_;
    uint32_t dataBytes_ = 0;
    bool paused_ = true;
    bool started_ = false;
    Clock::time_point pausedAt_{};
    Clock::time_point runStart_{};
    int64_t runSamples_ = 0;
    std::string error_;
};

}  // namespace snd
