// The radio as the logger sees it: the latest frequency and mode, read without waiting, and
// the state of the link to it. A real radio is reached through hamlib (platform/hamlibrig.h);
// a scripted one stands in for it in tests (platform/scriptedrig.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace radio {

enum class Link {
    connecting,    // the first attempt to reach the radio has not finished
    answering,
    notAnswering,  // the last attempt failed; the radio is tried again quietly
};

// The latest reading. Frequency and mode stay as last read while the radio does not answer,
// for the operator's information; a contact takes its frequency only from an answering radio.
struct Snapshot {
    Link link = Link::connecting;
    int64_t hz = 0;    // 0 before the first reading
    std::string mode;  // hamlib's name of the mode ("USB", "CW", "PKTUSB"); empty when unknown
};

// What the information screen shows about the radio.
struct Description {
    std::string radio;  // which radio and where: "Kenwood TS-850 on /dev/ttyS0 at 4800 baud"
    std::string link;   // "answering", "not answering (trying again)", "connecting"
    std::string last;   // "14025.0 kHz CW", or "no reading yet"
};

class Rig {
public:
    virtual ~Rig() = default;

    // The latest reading; never waits for the radio.
    virtual Snapshot snapshot() const = 0;

    // A message for the operator when something about the radio changed since the last call
    // (it stopped answering, it answers again, a morse text was refused); empty otherwise.
    // Each change is told once.
    virtual std::string takeNews() = 0;

    virtual Description describe() const = 0;

    // Morse sent by the radio's own keyer. Queued to the radio; never waits. False, and nothing
    // is queued, while the radio is not answering. A failure later is told through takeNews.
    virtual bool sendMorse(std::string_view text) = 0;
    // Stops the morse being sent, and drops what is still queued.
    virtual void stopMorse() = 0;
    // The speed of the morse sent from now on, in words per minute; queued like sendMorse. A
    // radio that cannot be set keeps its own speed.
    virtual void setMorseSpeed(int wpm) = 0;
    // Keys the transmitter (true) or lets it go, queued like sendMorse; may be called from any
    // thread. A PTT let go is still sent when the radio is being closed.
    virtual void setPtt(bool transmit) = 0;
    // How many morse texts the radio has refused so far (one without a keyer of its own
    // refuses them all), so that a keyer knows its text is not going out.
    virtual int morseRefused() const = 0;
};

// The message for the operator when the radio stops answering, and when it answers again.
inline constexpr std::string_view notAnsweringNews = "Radio not answering: logging without frequency";
inline constexpr std::string_view answeringNews = "Radio answering again";
// When the radio refused a morse text.
inline constexpr std::string_view morseRefusedNews = "Radio did not take the morse text";
// When the radio refused to key its transmitter for a voice message.
inline constexpr std::string_view pttRefusedNews = "Radio did not take the PTT: set voice ptt";

// The frequency a contact takes from the radio now: the kHz text of an answering radio,
// empty otherwise.
std::string contactFrequency(const Snapshot& s);

// ---- Frequencies and modes ----------------------------------------------------------------

// The frequency as the logs keep it: kHz with one decimal, "14025.0" (rounded to 100 Hz).
// At 1 GHz and above the decimal is dropped to stay within the 8 characters of a record; a
// frequency that still does not fit, or one of 0 Hz or less, gives "".
std::string frequencyText(int64_t hz);

enum class ContestMode { none, phone, cw };

// What a hamlib mode name means to a contest of phone and CW. Voice modes (SSB, AM, FM and
// their variants) are phone; CW, CWR and CWN are CW; data and digital modes (RTTY, PKTUSB,
// PSK, FAX, D-STAR, ...) and unknown names are none, as neither log can be assumed for them.
ContestMode contestMode(std::string_view hamlibMode);

// The contest band of a frequency in metres (160 80 40 20 15 10 6 2), or 0 outside them.
// The edges are those of the amateur bands in IARU Region 2, both included.
int contestBand(int64_t hz);

// The band/mode log a reading belongs to. metres 0: outside the contest bands; mode none:
// a mode the contest does not have.
struct Placement {
    int metres = 0;
    ContestMode mode = ContestMode::none;
    bool complete() const { return metres != 0 && mode != ContestMode::none; }
    bool operator==(const Placement&) const = default;
};
Placement place(int64_t hz, std::string_view hamlibMode);

// ---- Link state shared by the implementations -----------------------------------------------

// Readings of the radio taken one after another. One is believed only once the next agrees with
// it, on the same band and mode: a reading garbled by a frame the radio sent unasked, or taken as
// the dial crossed a band edge, moves nothing, and a radio that stopped turning is followed at
// the second reading.
class ReadingCheck {
public:
    // The reading just taken; true when it agrees with the one before it.
    bool agrees(int64_t hz, std::string_view hamlibMode);
    // A poll failed: the reading after it needs one more to agree with.
    void forget() { last_.reset(); }

private:
    std::optional<Placement> last_;
};

// Follows the link from attempt to attempt and words its changes for the operator. A failure
// is told once it has lasted failuresToTell attempts in a row, so that a single lost answer
// passes in silence; later failures are quiet, and an answer after a told failure is told once.
class LinkTracker {
public:
    explicit LinkTracker(int failuresToTell = 1) : failuresToTell_(failuresToTell) {}
    Link link() const { return link_; }
    // Returns the message for the operator, or "" when the change needs none.
    std::string answered();
    std::string failed();

private:
    int failuresToTell_;
    int failures_ = 0;
    bool told_ = false;
    Link link_ = Link::connecting;
};

// The link and last-reading lines of the information screen.
Description describeReading(std::string radioText, const Snapshot& s);

}  // namespace radio
