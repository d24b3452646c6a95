/*
 * Turns raw radio readings, a frequency in Hz and a hamlib mode name, into a contest band, a
 * contest mode and display text, and tracks whether the radio answers. The band and mode lookups
 * meet in one placement, which ReadingCheck compares from reading to reading. LinkTracker works
 * apart from these and returns news only when what was last told changes. Both text builders for a
 * Snapshot rely on frequencyText, whose empty result means no usable frequency.
 */
#include "platform/rig.h"

#include <array>

namespace radio {
namespace {

// Both edges belong to the band: 7'300'000 Hz is still 40 metres, 7'300'001 is none.
struct BandEdges {
    int metres;
    int64_t lowHz, highHz;
};

// The amateur bands of IARU Region 2 that the contest uses, in band order.
constexpr std::array<BandEdges, 8> contestBands = {{
    {160, 1'800'000, 2'000'000},
    {80, 3'500'000, 4'000'000},
    {40, 7'000'000, 7'300'000},
    {20, 14'000'000, 14'350'000},
    {15, 21'000'000, 21'450'000},
    {10, 28'000'000, 29'700'000},
    {6, 50'000'000, 54'000'000},
    {2, 144'000'000, 148'000'000},
}};

struct ModeMeaning {
    std::string_view name;
    ContestMode mode;
};

// hamlib's names (rig_strrmode) of the voice and CW modes; every other mode is none.
constexpr std::array<ModeMeaning, 18> modeMeanings = {{
    {"USB", ContestMode::phone},     {"LSB", ContestMode::phone},     {"AM", ContestMode::phone},
    {"FM", ContestMode::phone},      {"FMN", ContestMode::phone},     {"AMN", ContestMode::phone},
    {"AMS", ContestMode::phone},     {"SAM", ContestMode::phone},     {"SAL", ContestMode::phone},
    {"SAH", ContestMode::phone},     {"DSB", ContestMode::phone},     {"ECSSUSB", ContestMode::phone},
    {"ECSSLSB", ContestMode::phone}, {"ISBUSB", ContestMode::phone},  {"ISBLSB", ContestMode::phone},
    {"CW", ContestMode::cw},         {"CWR", ContestMode::cw},        {"CWN", ContestMode::cw},
}};

constexpr int recordFrequencyWidth = 8;

}  // namespace

std::string frequencyText(int64_t hz) {
    if (hz <= 0) return "";
    int64_t tenths = (hz + 50) / 100;  // tenths of a kHz
    std::string text = std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
    // From 1 GHz up the tenth no longer fits: 1'296'100'000 Hz gives "1296100.0", nine characters,
    // so whole kHz, "1296100", is used.
    if (static_cast<int>(text.size()) > recordFrequencyWidth) text = std::to_string((hz + 500) / 1000);
    if (static_cast<int>(text.size()) > recordFrequencyWidth) return "";
    return text;
}

ContestMode contestMode(std::string_view hamlibMode) {
    for (const ModeMeaning& m : modeMeanings)
        if (m.name == hamlibMode) return m.mode;
    return ContestMode::none;
}

int contestBand(int64_t hz) {
    for (const BandEdges& b : contestBands)
        if (hz >= b.lowHz && hz <= b.highHz) return b.metres;
    return 0;
}

Placement place(int64_t hz, std::string_view hamlibMode) {
    return Placement{contestBand(hz), contestMode(hamlibMode)};
}

std::string contactFrequency(const Snapshot& s) {
    return s.link == Link::answering ? frequencyText(s.hz) : "";
}

// Compares placements, not frequencies: 14'020'000 CW and then 14'030'000 CWR agree. The new
// placement is kept even on a mismatch, so a changed band agrees from its second reading on.
bool ReadingCheck::agrees(int64_t hz, std::string_view hamlibMode) {
    const Placement p = place(hz, hamlibMode);
    const bool same = last_ == p;
    last_ = p;
    return same;
}

std::string LinkTracker::answered() {
    link_ = Link::answering;
    failures_ = 0;
    bool wasTold = told_;
    told_ = false;
    return wasTold ? std::string(answeringNews) : "";
}

std::string LinkTracker::failed() {
    link_ = Link::notAnswering;
    // Once told, failures are neither counted nor reported again until answered() clears both; the
    // link itself already shows notAnswering from the first failure.
    if (told_ || ++failures_ < failuresToTell_) return "";
    told_ = true;
    return std::string(notAnsweringNews);
}

Description describeReading(std::string radioText, const Snapshot& s) {
    Description d;
    d.radio = std::move(radioText);
    switch (s.link) {
        case Link::connecting: d.link = "connecting"; break;
        case Link::answering: d.link = "answering"; break;
        case Link::notAnswering: d.link = "not answering (trying again)"; break;
    }
    // Unlike contactFrequency, this ignores the link state, so the last reading stays visible
    // while the radio is silent.
    std::string f = frequencyText(s.hz);
    if (f.empty()) {
        d.last = "no reading yet";
    } else {
        d.last = f + " kHz";
        if (!s.mode.empty()) d.last += " " + s.mode;
    }
    return d;
}

}  // namespace radio
