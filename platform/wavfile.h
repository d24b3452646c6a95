// WAV files of the voice keyer: read whole into 16-bit samples, and written whole.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace wav {

// Samples of 16 bits, the channels interleaved.
struct Clip {
    int rate = 48000;
    int channels = 1;
    std::vector<int16_t> samples;
    int64_t frames() const { return channels > 0 ? static_cast<int64_t>(samples.size()) / channels : 0; }
    int64_t millis() const { return rate > 0 ? frames() * 1000 / rate : 0; }
};

enum class Problem { none, missing, notWav, tooLong, unreadable };

struct Read {
    Clip clip;
    Problem problem = Problem::none;
    std::string why;  // for the operator, after the file's name: "not a WAV file"
};

// A RIFF WAVE file of PCM samples (8, 16, 24 or 32 bits, or 32-bit float), 1 or 2 channels,
// 8000 to 96000 frames a second, at most maxSeconds long.
Read parse(std::string_view bytes, int maxSeconds);
Read readFile(const std::string& path, int maxSeconds);

// The 44-byte header of a 16-bit PCM file holding dataBytes of samples.
std::string header(int rate, int channels, uint32_t dataBytes);

// The samples as a 16-bit PCM file holds them (little-endian), after what out holds.
void appendSamples(std::string& out, std::span<const int16_t> samples);

// Writes the clip as a 16-bit PCM file: into a temporary file beside path, synced, then renamed
// over it, so that path holds the old recording or the new one, never part of one.
bool writeWhole(const std::string& path, const Clip& clip, std::string& error);

}  // namespace wav
