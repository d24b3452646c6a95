#include "platform/wavsink.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/wavfile.h"

namespace snd {
namespace {

// A sound card takes a little ahead of what it plays; the file does the same.
constexpr int leadMs = 20;
// The RIFF size is 36 more than the data size, and that sum has to fit in 32 bits.
constexpr uint32_t maxDataBytes = 0xffffffffu - 36;

}  // namespace

std::unique_ptr<WavSink> WavSink::create(const std::string& path, std::string& error) {
    // O_NONBLOCK: a pipe no program reads would hold the start here; it is refused instead.
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
    if (fd < 0) {
        error = path + (errno == ENXIO ? std::string(": a pipe that no program reads") : ": " + std::string(std::strerror(errno)));
        return nullptr;
    }
    // A program reading the pipe takes the tones at its pace, on the sound thread.
    if (int flags = fcntl(fd, F_GETFL); flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    std::unique_ptr<WavSink> sink(new WavSink(fd));
    std::string header = wav::header(sampleRate, 1, 0);
    if (!sink->write(header.data(), header.size())) {
        error = path + ": " + sink->error_;
        return nullptr;
    }
    return sink;
}

WavSink::~WavSink() {
    updateHeader();
    close(fd_);
}

bool WavSink::write(const void* bytes, size_t n) {
    const char* p = static_cast<const char*>(bytes);
    while (n > 0) {
        ssize_t w = ::write(fd_, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
            error_ = w < 0 ? std::strerror(errno) : "nothing written";
            return false;
        }
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

bool WavSink::updateHeader() {
    std::string h = wav::header(sampleRate, 1, dataBytes_);
    // Only the two sizes change: the RIFF size at byte 4 and the data size at byte 40.
    if (pwrite(fd_, h.data() + 4, 4, 4) != 4 || pwrite(fd_, h.data() + 40, 4, 40) != 4) {
        error_ = std::strerror(errno);
        return false;
    }
    return true;
}

bool WavSink::writeSilence(int64_t samples) {
    std::vector<char> zeros(static_cast<size_t>(samples) * 2, 0);
    // Silence that would not fit is left out without an error; play then checks whether its own
    // samples fit.
    if (dataBytes_ + zeros.size() > maxDataBytes) return true;
    if (!write(zeros.data(), zeros.size())) return false;
    dataBytes_ += static_cast<uint32_t>(zeros.size());
    return true;
}

bool WavSink::play(std::span<const int16_t> samples) {
    Clock::time_point now = Clock::now();
    if (paused_) {
        if (started_) {
            auto gap = std::min<int64_t>(
                std::chrono::duration_cast<std::chrono::milliseconds>(now - pausedAt_).count(), maxGapMs);
            if (!writeSilence(gap * sampleRate / 1000)) return false;
        }
        paused_ = false;
        started_ = true;
        runStart_ = now;
        runSamples_ = 0;
    }
    if (dataBytes_ + samples.size() * 2 > maxDataBytes) {
        error_ = "the file is full";
        return false;
    }
    std::string bytes;
    wav::appendSamples(bytes, samples);
    if (!write(bytes.data(), bytes.size())) return false;
    dataBytes_ += static_cast<uint32_t>(bytes.size());
    if (!updateHeader()) return false;
    runSamples_ += static_cast<int64_t>(samples.size());
    auto due = runStart_ + std::chrono::microseconds((runSamples_ * 1'000'000) / sampleRate) -
               std::chrono::milliseconds(leadMs);
    std::this_thread::sleep_until(due);
    return true;
}

bool WavSink::pause() {
    paused_ = true;
    pausedAt_ = Clock::now();
    return true;
}

}  // namespace snd
