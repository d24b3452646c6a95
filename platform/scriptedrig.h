// A radio for tests: the test tunes it, takes it away and brings it back; every change shows in
// the next snapshot at once, as if the radio had just been read.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/rig.h"

namespace radio {

class ScriptedRig final : public Rig {
public:
    explicit ScriptedRig(std::string radioText = "scripted radio") : radioText_(std::move(radioText)) {}

    // The radio is on hz in mode from now on, and answers unless it was taken away.
    void tune(int64_t hz, std::string mode);
    // The radio stops answering; its frequency and mode stay as last read.
    void goAway();
    // The radio answers again, with what it was last tuned to.
    void comeBack();

    // Texts taken by sendMorse, the number of stopMorse calls, the speeds set.
    std::vector<std::string> morseSent;
    int morseStops = 0;
    std::vector<int> morseSpeeds;
    // False: the radio refuses morse texts, as one without a keyer of its own does.
    bool takesMorse = true;

    Snapshot snapshot() const override { return shown_; }
    std::string takeNews() override;
    Description describe() const override { return describeReading(radioText_, shown_); }
    bool sendMorse(std::string_view text) override;
    void stopMorse() override { ++morseStops; }
    void setMorseSpeed(int wpm) override { morseSpeeds.push_back(wpm); }
    // Every PTT change in order (true: transmit); the voice keyer's thread calls setPtt.
    void setPtt(bool transmit) override;
    std::vector<bool> pttChanges() const;
    // Called with each change as it is made, on the caller's thread (a test's own record).
    std::function<void(bool)> onPtt;
    int morseRefused() const override { return refused_; }

private:
    void read();
    void tell(std::string news);

    std::string radioText_;
    LinkTracker tracker_;
    Snapshot shown_;
    int64_t tunedHz_ = 0;
    std::string tunedMode_;
    bool away_ = false;
    int refused_ = 0;
    std::deque<std::string> news_;
    // Held apart so that the twin stays movable, as the platform that holds it is.
    std::unique_ptr<std::mutex> pttMutex_ = std::make_unique<std::mutex>();
    std::vector<bool> ptt_;
};

}  // namespace radio
