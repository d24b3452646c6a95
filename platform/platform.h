// The one interface through which the programs reach the world outside the screen model:
// keyboard, clock, tones, printer, radio, CW keyer and the data directory. A real implementation
// drives the terminal; a scripted one lets a test run a whole program in-process.
#pragma once

#include <cstdint>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <string_view>

#include "platform/keyer.h"
#include "platform/keys.h"
#include "platform/outward.h"
#include "platform/rig.h"
#include "platform/rigsettings.h"
#include "platform/screen.h"
#include "platform/settings.h"
#include "platform/stationlink.h"
#include "platform/voice.h"

namespace plat {

// How long a "read a key without waiting" may block, so that idle loops use no CPU
// while the clock on the screen still refreshes several times a second.
inline constexpr int pollMs = 100;

class Platform {
public:
    virtual ~Platform() = default;

    text::Screen screen;
    // The settings in force (kestrel.conf and the environment), given by the program before
    // the platform starts its devices; a test sets them itself.
    conf::Settings settings;

    // Brings the terminal up to date with the model, then waits at most timeoutMs for a key.
    // Pasted text comes as characters with kb::Key::pasted set, never as other keys.
    virtual std::optional<kb::Key> pollKey(int timeoutMs) = 0;
    // Brings the terminal up to date with the model without reading a key: for what is shown
    // while work runs ("please standby") and would otherwise be drawn over before any key.
    virtual void present() {}
    // Throws away type-ahead: the keys read and not yet taken and those still waiting in the
    // terminal. Called right before a question whose answer destroys data, so that only a key
    // pressed after the question was shown can answer it.
    virtual void discardTypeahead() = 0;
    // True once the program should end: keys ran out (scripted) or a hang-up or terminate
    // signal arrived (real). Every wait for a key gives up then.
    virtual bool stopping() const = 0;

    // Milliseconds since the Unix epoch, UTC, of the machine's clock (without the offset).
    virtual int64_t systemMillis() = 0;

    // A tone of hz for ticks clock ticks (18.2 a second); 0 ticks plays nothing.
    virtual void tone(double hz, double ticks) = 0;
    // The terminal bell, whatever the program's sound switch says (a short beep where the
    // tones play on the sound card).
    virtual void bell() = 0;
    // Tones play one after another without holding the program up: how many milliseconds of
    // them are still to be heard (0 where tones do not queue), and a call to cut them short.
    virtual int64_t tonesPendingMs() { return 0; }
    virtual void silenceTones() {}
    // A notice for the operator from the platform (the sound card failed and the bell took
    // its place), given once; empty when there is none.
    virtual std::string takeNotice() { return {}; }

    // Sends bytes to the printer; false when it is not ready. Never blocks for long. The real
    // printer gets no control byte but CR, LF and FF (see platform/printer.h); text from records
    // goes through plat::printable first.
    virtual bool print(std::string_view bytes) = 0;

    // The directory that holds the data files (the current directory of the real program).
    virtual std::string dataDir() const = 0;
    // The current directory as the user would see it, for reports.
    virtual std::string currentDirectory() const = 0;

    // The radio. Its settings as the settings give them (radio.rig and the others of
    // platform/rigsettings.h); the program adds Presband.dat's and opens the radio they choose,
    // which the platform then owns until it closes. rig() is null while no radio is open.
    radio::RigInputs rigSettings() const { return radio::rigInputs(settings); }
    virtual bool openRig(const radio::RadioChoice& choice, std::string& error);
    virtual radio::Rig* rig() { return nullptr; }

    // The station link (platform/stationlink.h), opened by the program from the settings once
    // the logs are loaded; station() is null while none is open.
    virtual bool openStation(const station::Choice& choice, std::string& error);
    virtual station::StationLink* station() { return nullptr; }

    // The CW keyer; it sends nothing unless one was set.
    virtual cw::Keyer& keyer();
    // The voice keyer of phone logs, made at the first call (which loads nothing yet: the
    // sound device opens with VoiceKeyer::open). Plays nothing on a platform without one.
    virtual voice::VoiceKeyer& voice();
    // The UDP contact feed and the live scoreboard; they send nothing unless set.
    virtual net::FeedSender& feed();
    virtual net::ScorePoster& scoreboard();
    // The user's own directories for settings and for what is remembered between runs;
    // empty when there are none.
    virtual std::string userConfigDir() const { return {}; }
    virtual std::string userStateDir() const { return {}; }
    // The user's directory of files other programs make for this one (a call database);
    // empty when there is none.
    virtual std::string userDataDir() const { return {}; }

    // Starts work that may take a while (reading a large file) so that typing never waits for
    // it, and returns at once; the future is ready when the work is done. The real platform
    // runs it on a thread of its own; the scripted one before returning, so that a test sees
    // its result at the first key.
    virtual std::future<void> runAside(std::function<void()> work);

    // Set by the clock dialog: the program's clock runs this far ahead of the machine's.
    int64_t clockOffsetMs = 0;
};

// Reads a key the way the programs' "without waiting" loops do: at most pollMs.
std::optional<kb::Key> inkey(Platform& p);

// The program's clock, UTC with the offset of the clock dialog.
struct ClockReading {
    int year, month, day;
    int hour, minute, second;
};
ClockReading now(Platform& p);
// "HH:MM:SS"
std::string timeOfDay(Platform& p);
// "HH:MM"
std::string hoursMinutes(Platform& p);
int secondsSinceMidnight(Platform& p);
// "mm-dd-yyyy", the form of the PC's DATE$
std::string dateText(Platform& p);
// Sets the program's time of day from "HH:MM:SS"; false when the text is no valid time.
bool setTimeOfDay(Platform& p, std::string_view hhmmss);

}  // namespace plat
