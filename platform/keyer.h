// The CW keyer: what sends the contest messages in morse. The programs hand it text and a
// speed and may abort; it never makes them wait. It says how its link stands, and gives a
// text for the operator once whenever that changes.
//
// The keyer.cw setting (KESTREL_CW overrides kestrel.conf):
//   unset, empty or "off"     no keyer; sending does nothing
//   "cwdaemon[:HOST[:PORT]]"  Debian's cwdaemon over UDP, default localhost:6789
//                             (an IPv6 address in brackets: cwdaemon:[::1]:6789)
//   "rig"                     the radio's own keyer through hamlib (made by the radio's side)
//   "winkeyer:DEVICE"         a K1EL WinKeyer on a serial port (platform/winkeyer.h)
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/settings.h"

namespace cw {

// The speeds every keyer here takes; cwdaemon's range is 4-60 WPM.
inline constexpr int minWpm = 5;
inline constexpr int maxWpm = 60;
inline constexpr int defaultWpm = 25;
inline constexpr int wpmStep = 2;
int clampWpm(int wpm);

// The longest text one send takes (cwdaemon reads one datagram of at most 256 bytes).
inline constexpr size_t maxTextLength = 250;

enum class Link {
    none,     // no keyer: nothing is sent
    waiting,  // set, not heard from yet
    up,       // it answered
    down,     // it does not answer, or nothing listens where it should be
};

class Keyer {
public:
    virtual ~Keyer() = default;

    // Starts sending text (after what is still going out) and returns at once.
    virtual void send(std::string_view text) = 0;
    // The speed for what follows, in words per minute (clamped to minWpm..maxWpm).
    virtual void setSpeed(int wpm) = 0;
    virtual int speed() const = 0;
    // Stops the sending now and drops what was still to go.
    virtual void abort() = 0;
    // True from a send until the keyer has said it is done with it, or it was aborted.
    virtual bool sending() const = 0;
    // Takes what the keyer answered and checks its deadlines; never waits. The real
    // platform calls it on every poll for a key.
    virtual void poll() {}
    // True once after the operator keyed by hand on the keyer's own paddle while a message
    // went out (break-in): the message is over, as after an abort.
    virtual bool takeBreakIn() { return false; }

    virtual Link link() const = 0;
    // The text for the operator when the link changed since the last call; empty when not.
    virtual std::string takeNotice() = 0;
    // One line for the operator: which keyer, its speed and how its link stands.
    virtual std::string describe() const = 0;
};

// What KESTREL_CW asks for.
struct Setting {
    enum class Kind { none, cwdaemon, rig, winkeyer, invalid };
    Kind kind = Kind::none;
    std::string host = "localhost";
    std::string device;  // the WinKeyer's serial port
    int port = 6789;
    std::string problem;  // for invalid: what the operator is told
    std::string notice;   // for invalid: the short form for row 10, when problem is too long
};
// label names the setting in a problem: its variable, or its file and line.
Setting parseSetting(const char* value, std::string_view label = "KESTREL_CW");
// The keyer.cw setting (KESTREL_CW overrides kestrel.conf).
Setting settingOf(const conf::Settings& s);

// Makes the keyer of the radio's own keyer, given by the radio's side; null or empty when
// there is none. hamlib's morse calls (rig_send_morse, rig_stop_morse, the KEYSPD level,
// rig_wait_morse) wait for the radio, so such a keyer hands them to the thread that already
// talks to the radio and reports the link and the end of sending from its results.
using RigKeyerMaker = std::function<std::unique_ptr<Keyer>()>;
// The keyer a setting asks for. Never null: a setting that cannot be met gives a keyer that
// sends nothing and says why in its first notice.
std::unique_ptr<Keyer> openKeyer(const Setting& setting, const RigKeyerMaker& rig = {});

// Sends nothing. reason, when given, is its first notice and its description.
class NoKeyer final : public Keyer {
public:
    explicit NoKeyer(std::string reason = {}, std::string notice = {});
    void send(std::string_view) override {}
    void setSpeed(int wpm) override { wpm_ = clampWpm(wpm); }
    int speed() const override { return wpm_; }
    void abort() override {}
    bool sending() const override { return false; }
    Link link() const override { return Link::none; }
    std::string takeNotice() override;
    std::string describe() const override;

private:
    std::string reason_;
    std::string notice_;
    int wpm_ = defaultWpm;
};

// The twin for in-process tests: records what the program asked for; the test sets the
// link and queues notices.
class ScriptedKeyer final : public Keyer {
public:
    std::vector<std::string> sent;
    std::vector<int> speeds;  // every setSpeed, clamped
    int aborts = 0;
    bool keying = false;  // set by a send, cleared by an abort or the test
    bool brokeIn = false;  // the test's paddle broke in: given once by takeBreakIn
    Link state = Link::up;
    std::string description = "scripted keyer";

    // The link changes and the operator is to be told text.
    void changeLink(Link to, std::string text);

    void send(std::string_view text) override;
    void setSpeed(int wpm) override;
    int speed() const override { return wpm_; }
    void abort() override;
    bool sending() const override { return keying; }
    bool takeBreakIn() override { return std::exchange(brokeIn, false); }
    Link link() const override { return state; }
    std::string takeNotice() override;
    std::string describe() const override { return description; }

private:
    std::string notice_;
    int wpm_ = defaultWpm;
};

}  // namespace cw
