// The voice keyer: the operator's recorded messages, played on a sound card of their own (the
// one wired to the radio), with the transmitter keyed around them; and the recording of those
// messages. The program hands it a file and a key, or asks it to stop; it never makes the
// program wait: the files are read, the card is fed and the PTT is keyed by a thread of its own.
//
// The settings (each from kestrel.conf or its variable):
//   voice.output     the ALSA device the messages play on, default "default"; wav:FILE writes
//                    what is played into a WAV file instead, in time as it would play
//   voice.input      the ALSA device messages are recorded from, default "default"; wav:FILE
//                    records what that file holds
//   voice.ptt        radio (the radio's PTT through hamlib, when a radio is set), cwdaemon (its
//                    PTT command) or none (the radio's VOX does it); default radio
//   voice.cq_repeat  seconds between the end of a CQ and the next (auto-CQ); 0 or off: none
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/settings.h"

namespace voice {

// A message longer than this is refused, and a recording ends there.
inline constexpr int maxSeconds = 60;

enum class State { idle, playing, recording };

struct Status {
    State state = State::idle;
    int key = 0;          // the F-key of what plays or is recorded
    int level = 0;        // recording: the loudest of the last moment, 0-100
    int64_t elapsedMs = 0;  // recording: how long so far
};

class VoiceKeyer {
public:
    virtual ~VoiceKeyer() = default;

    // Makes the output device ready, so that the first message starts at once: called when a
    // phone log with recordings becomes current. Later calls do nothing.
    virtual void open() = 0;
    // Plays the WAV file at path for key, in place of whatever plays now.
    virtual void play(int key, const std::string& path) = 0;
    // Stops what plays at once; the transmitter is let go.
    virtual void stop() = 0;
    // Records from the input device for key into path, until finishRecording (or maxSeconds).
    virtual void record(int key, const std::string& path) = 0;
    // Ends the recording and writes its file whole (a temporary file renamed into place).
    virtual void finishRecording() = 0;
    virtual Status status() const = 0;
    // A text for the operator (a file that cannot be played, the card that failed, a recording
    // written), each once; empty when there is none.
    virtual std::string takeNotice() = 0;
    // One line for the operator: the devices and the PTT.
    virtual std::string describe() const = 0;
};

// How the transmitter is keyed around a message.
class Ptt {
public:
    virtual ~Ptt() = default;
    // down: transmit. Called from the voice keyer's thread; never waits for long.
    virtual void key(bool down) = 0;
    virtual std::string describe() const = 0;
};

// What the settings ask for.
struct Setting {
    enum class Ptt { radio, cwdaemon, none };
    std::string output = "default";
    std::string input = "default";
    Ptt ptt = Ptt::radio;
    int cqRepeatSeconds = 0;
    std::vector<std::string> problems;  // row 10's notices for values not understood
    std::vector<std::string> refused;   // the same for a variable, to stop the start with
};
Setting settingOf(const conf::Settings& s);
// The longest pause the auto-CQ takes.
inline constexpr int maxRepeatSeconds = 600;

// Plays nothing; where a platform has no voice keyer.
class NoVoice final : public VoiceKeyer {
public:
    void open() override {}
    void play(int, const std::string&) override {}
    void stop() override {}
    void record(int, const std::string&) override {}
    void finishRecording() override {}
    Status status() const override { return {}; }
    std::string takeNotice() override { return {}; }
    std::string describe() const override { return "no voice keyer"; }
};

// The twin for in-process tests: records what the program asked for; the test ends a message
// (finish) or queues a notice.
class ScriptedVoice final : public VoiceKeyer {
public:
    struct Call {
        std::string what;  // "open", "play", "stop", "record", "finish"
        int key = 0;
        std::string path;
        bool operator==(const Call&) const = default;
    };
    std::vector<Call> calls;
    Status now;
    std::string notice;
    int level = 0;  // what a recording shows

    // The message that plays comes to its end.
    void finish() { now = {}; }
    // The calls of one kind.
    std::vector<Call> callsOf(std::string_view what) const;

    void open() override { calls.push_back({"open", 0, {}}); }
    void play(int key, const std::string& path) override;
    void stop() override;
    void record(int key, const std::string& path) override;
    void finishRecording() override;
    Status status() const override { return now; }
    std::string takeNotice() override;
    std::string describe() const override { return "scripted voice keyer"; }
};

}  // namespace voice
