// Where the programs' tones go, chosen by the sound.tones setting (KESTREL_SOUND):
//   audio[:DEVICE]  the sound card (ALSA's "default" device unless named)
//   wav:FILE        the same samples into a WAV file, for tests or to hear later
//   bell            alert tones of 3 ticks or more ring the terminal bell
//   off             nothing sounds
//   unset or empty  the sound card when one opens, else the bell
// A sound card or file that fails, at the start or later, leaves the bell in its place and a
// notice for the operator.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/settings.h"
#include "platform/toneplayer.h"

namespace snd {

enum class Route { samples, bell, off };

struct Setting {
    enum Kind { automatic, audio, wav, bell, off, unknown } kind = automatic;
    std::string target;  // the ALSA device or the WAV file
    // What the operator is told of a setting not understood.
    std::string unknownNotice = "KESTREL_SOUND not understood: tones ring the bell";
};
Setting parseSetting(const char* text);
// The sound.tones setting (KESTREL_SOUND overrides kestrel.conf).
Setting settingOf(const conf::Settings& s);

// The stand-in for the terminal bell where tones are samples: short, and lower than ErrorTone.
inline constexpr double bellHz = 800;
inline constexpr double bellTicks = 4.5;
// Never more than one bell in this time, whatever a paste or a repeating alert asks for.
inline constexpr int64_t bellGapMs = 400;

class Output {
public:
    // Opens what the setting names (sound card, file); falls back to the bell when it fails.
    explicit Output(const Setting& s);
    // Uses the sink given; for tests.
    explicit Output(std::unique_ptr<Sink> sink, Setting::Kind kind);
    ~Output();

    Route route();
    // Queues a tone when tones are samples; false when the caller is to decide on the bell.
    bool tone(double hz, double ticks);
    // The bell as a tone when tones are samples, at most one in bellGapMs; false as for tone.
    bool bell(int64_t nowMs);
    void silence();
    int64_t pendingMs();
    // Lets what is queued play out for at most drainMs, then stops.
    void close(int drainMs);
    // The notice for the operator, once; empty when there is none.
    std::string takeNotice();
    // Why the sound card or file failed, when it did.
    const std::string& failure() const { return failure_; }

private:
    void fallBack(std::string why, std::string notice);
    void checkPlayer();

    Setting::Kind kind_;
    Route route_ = Route::bell;
    std::unique_ptr<Player> player_;
    std::string notice_;
    std::string failure_;
    bool rang_ = false;
    int64_t lastBell_ = 0;
};

}  // namespace snd
