/*
 * Checks recorded sound against an expected list of tones. parseWav takes the samples out of a WAV
 * image, pitches cuts them into stretches of steady pitch by timing upward zero crossings, and
 * joined can merge neighbours of like pitch. compare then matches the pieces with the expected
 * tones by position and returns a text of the differences, empty when there are none.
 */
#include "tests/support/tones.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tone_check {
namespace {

// Reads a little-endian number from its highest byte down: 44 ac gives 0xac44, or 44100. The
// caller makes sure that the bytes lie within b.
uint32_t le(const std::string& b, size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<size_t>(i)]);
    return v;
}

struct Cycle {
    double start, end;  // the upward zero crossings that bound it, in samples
    int peak;
    double hz(int rate) const { return rate / (end - start); }
};

}  // namespace

// Accepts just the layout with a 44-byte header and the data chunk at offset 36, which is why
// fixed offsets suffice once the first test has passed. ok is set at the very end; on failure
// error holds the reason.
Wav parseWav(const std::string& b) {
    Wav w;
    w.fileSize = b.size();
    if (b.size() < 44 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 8, "WAVEfmt ") != 0 ||
        b.compare(36, 4, "data") != 0) {
        w.error = "not a canonical WAV header";
        return w;
    }
    w.riffSize = le(b, 4, 4);
    w.format = static_cast<int>(le(b, 20, 2));
    w.channels = static_cast<int>(le(b, 22, 2));
    w.rate = static_cast<int>(le(b, 24, 4));
    w.bits = static_cast<int>(le(b, 34, 2));
    w.dataSize = le(b, 40, 4);
    if (44 + static_cast<size_t>(w.dataSize) > b.size()) {
        w.error = "the data size runs past the end of the file";
        return w;
    }
    // Samples are taken as 16-bit pairs whatever w.bits says, with channels left interleaved; an
    // odd last byte is ignored.
    for (size_t i = 44; i + 1 < 44 + static_cast<size_t>(w.dataSize); i += 2)
        w.samples.push_back(static_cast<int16_t>(le(b, i, 2)));
    w.ok = true;
    return w;
}

// Measures each cycle between two upward zero crossings, then groups adjoining cycles that are
// loud enough and close in pitch. Sound before the first crossing and after the last belongs to no
// cycle.
std::vector<Piece> pitches(std::span<const int16_t> s, int rate, int minPeak, double tolerance) {
    std::vector<Cycle> cycles;
    double last = -1;
    int peak = 0;
    for (size_t i = 1; i < s.size(); ++i) {
        peak = std::max(peak, std::abs(static_cast<int>(s[i])));
        if (!(s[i - 1] < 0 && s[i] >= 0)) continue;
        // Interpolates between the two samples: -100 at index 9 and 300 at index 10 put the
        // crossing at 9 + 100/400 = 9.25. At high pitches whole samples would be too coarse.
        double t = static_cast<double>(i - 1) + static_cast<double>(-s[i - 1]) / (s[i] - s[i - 1]);
        if (last >= 0) cycles.push_back(Cycle{last, t, peak});
        last = t;
        peak = 0;
    }
    std::vector<Piece> out;
    size_t first = 0;  // the first cycle of the piece being built
    auto close = [&](size_t end) {
        if (end - first < 2) return;  // a lone cycle is the seam between two tones
        // The median, which a seam cycle taken in at either end does not pull.
        std::vector<double> hz;
        for (size_t k = first; k < end; ++k) hz.push_back(cycles[k].hz(rate));
        std::sort(hz.begin(), hz.end());
        double mid = hz.size() % 2 ? hz[hz.size() / 2] : (hz[hz.size() / 2 - 1] + hz[hz.size() / 2]) / 2;
        // Whole cycles only: what the tone has beyond them at its two ends is a cycle or so.
        double span = cycles[end - 1].end - cycles[first].start + rate / mid;
        out.push_back(Piece{mid, cycles[first].start / rate, span / rate});
    };
    bool open = false;
    for (size_t k = 0; k < cycles.size(); ++k) {
        const Cycle& c = cycles[k];
        bool loud = c.peak >= minPeak;
        // Pitch is compared with the piece's first cycle, not the previous one, so a slow drift
        // cannot stretch a piece without limit.
        bool follows = open && k > 0 && cycles[k - 1].end == c.start &&
                       std::abs(c.hz(rate) - cycles[first].hz(rate)) <= tolerance * cycles[first].hz(rate);
        if (open && !(loud && follows)) {
            close(k);
            open = false;
        }
        // The cycle that has just ended a piece may itself begin the next one.
        if (loud && !open) {
            first = k;
            open = true;
        }
    }
    if (open) close(cycles.size());
    return out;
}

// The merged piece keeps the pitch and start of its first part. Lengths are added up, so silence
// between the parts is not counted.
std::vector<Piece> joined(const std::vector<Piece>& pieces, double hzTolerance) {
    std::vector<Piece> out;
    for (const Piece& p : pieces) {
        if (!out.empty() && std::abs(out.back().hz - p.hz) <= hzTolerance) {
            out.back().seconds += p.seconds;
        } else {
            out.push_back(p);
        }
    }
    return out;
}

std::string describe(const std::vector<Piece>& pieces) {
    std::string out;
    for (const Piece& p : pieces) {
        char buf[80];
        std::snprintf(buf, sizeof buf, "  %.1f Hz for %.3f ticks at %.3f s\n", p.hz, p.ticks(), p.startSeconds);
        out += buf;
    }
    return out;
}

// The allowed error in length is tickTolerance plus one cycle of the wanted tone, as pitches can
// measure only to about a cycle. Since matching goes by index, one missing tone can make those
// after it differ too; the full list of what was heard is added to show this.
std::string compare(const std::vector<Piece>& got, const std::vector<Expected>& want, double hzTolerance,
                    double tickTolerance) {
    std::string out;
    for (size_t i = 0; i < std::max(got.size(), want.size()); ++i) {
        char buf[120];
        if (i >= got.size()) {
            std::snprintf(buf, sizeof buf, "missing: %.0f Hz for %.3f ticks\n", want[i].hz, want[i].ticks);
        } else if (i >= want.size()) {
            std::snprintf(buf, sizeof buf, "more: %.1f Hz for %.3f ticks\n", got[i].hz, got[i].ticks());
        } else if (std::abs(got[i].hz - want[i].hz) > hzTolerance ||
                   std::abs(got[i].ticks() - want[i].ticks) > tickTolerance + ticksPerSecond / want[i].hz) {
            std::snprintf(buf, sizeof buf, "tone %zu: %.1f Hz for %.3f ticks, wanted %.0f Hz for %.3f\n", i + 1,
                          got[i].hz, got[i].ticks(), want[i].hz, want[i].ticks);
        } else {
            continue;
        }
        out += buf;
    }
    if (!out.empty()) out += "heard:\n" + describe(got);
    return out;
}

}  // namespace tone_check
