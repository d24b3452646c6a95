// The radio's own keyer as the CW keyer (KESTREL_CW=rig): the text, the speed and the stops go
// to the radio the platform has open. The radio is looked up on every call, as it opens only
// once the program has read its settings, after the keyer was made.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/keyer.h"
#include "platform/rig.h"

namespace cw {

class RigKeyer final : public Keyer {
public:
    using FindRig = std::function<radio::Rig*()>;
    // Milliseconds of a clock that only goes forward.
    using Clock = std::function<int64_t()>;
    explicit RigKeyer(FindRig rig, Clock clock = {});

    // The speed goes to the radio before each text, so that a radio that came back since, or
    // was not open when the speed was set, keys at the speed shown.
    void send(std::string_view text) override;
    void setSpeed(int wpm) override;
    int speed() const override { return wpm_; }
    void abort() override;
    // The radio does not say when it is done: true until the text would be keyed at the
    // slowest, counted from the send, or until the radio refuses it.
    bool sending() const override;
    Link link() const override;
    std::string takeNotice() override;
    std::string describe() const override;

private:
    FindRig rig_;
    Clock clock_;
    int wpm_ = defaultWpm;
    int64_t keyedByMs_ = 0;
    int refusedBefore_ = 0;  // the radio's refusals before the text last sent
    bool toldNoRadio_ = false;
    std::string notice_;
};

}  // namespace cw
