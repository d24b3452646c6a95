// Reading tones back out of samples, for the tests of the sound output: a WAV file taken
// apart, and the steady pitches in a stretch of samples found from the times at which the
// wave crosses zero going up (interpolated between samples, so to a fraction of a hertz).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tone_check {

inline constexpr double ticksPerSecond = 18.2;

struct Wav {
    bool ok = false;
    std::string error;
    int format = 0, channels = 0, rate = 0, bits = 0;
    uint32_t riffSize = 0, dataSize = 0;
    size_t fileSize = 0;
    std::vector<int16_t> samples;  // those the data size covers
};
Wav parseWav(const std::string& bytes);

// A stretch of whole cycles of one pitch.
struct Piece {
    double hz;
    double startSeconds;
    double seconds;
    double ticks() const { return seconds * ticksPerSecond; }
};
// The pitches in order. Cycles quieter than minPeak (the silence between tones, the ends of
// fades) belong to none; a cycle more than tolerance (a fraction) off its piece starts the next.
std::vector<Piece> pitches(std::span<const int16_t> samples, int rate, int minPeak = 1000,
                           double tolerance = 0.03);
// Neighbouring pieces of the same pitch joined (a tone played twice, or cut by a pause).
std::vector<Piece> joined(const std::vector<Piece>& pieces, double hzTolerance = 3);

// What a test expects: hz for ticks.
struct Expected {
    double hz;
    double ticks;
};
// The pieces matched one by one against the expected tones: each pitch within hzTolerance,
// each length within tickTolerance and one cycle of the tone (where its cut falls between two
// zero crossings is not seen). Empty when they match, else what differs.
std::string compare(const std::vector<Piece>& got, const std::vector<Expected>& want, double hzTolerance,
                    double tickTolerance);
std::string describe(const std::vector<Piece>& pieces);

}  // namespace tone_check
