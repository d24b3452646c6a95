/*
 * Hands CW text, speed and stops to whatever radio the lookup returns at that moment, and
 * estimates from the clock when the text would be out. send sets the deadline and the refusal
 * count that sending checks; abort clears the deadline. A send the radio turns away leaves a
 * notice for takeNotice to hand over.
 */
#include "platform/rigkeyer.h"

#include <time.h>

#include <algorithm>
#include <utility>

#include "platform/cwdaemon.h"

namespace cw {
namespace {

int64_t steadyMs() {
    struct timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1'000'000;
}

constexpr std::string_view noRadioNotice = "CW keyer: KESTREL_CW=rig, but no radio is set";
constexpr std::string_view notSentNotice = "CW keyer: the radio is not answering, not sent";

}  // namespace

RigKeyer::RigKeyer(FindRig rig, Clock clock) : rig_(std::move(rig)), clock_(clock ? std::move(clock) : Clock(steadyMs)) {}

void RigKeyer::send(std::string_view text) {
    radio::Rig* r = rig_();
    if (r == nullptr || text.empty()) return;
    r->setMorseSpeed(wpm_);
    // Read before sendMorse, so that a refusal of this text raises the count above it and
    // sending() turns false.
    refusedBefore_ = r->morseRefused();
    if (!r->sendMorse(text)) {
        notice_ = notSentNotice;
        return;
    }
    // Text sent while earlier text is still due goes behind it: at clock 1000 with a deadline of
    // 5000, a text of 3000 ms moves the deadline to 8000, not 4000.
    keyedByMs_ = std::max(clock_(), keyedByMs_) + longestKeyingMs(text, wpm_);
}

void RigKeyer::setSpeed(int wpm) {
    wpm_ = clampWpm(wpm);
    if (radio::Rig* r = rig_()) r->setMorseSpeed(wpm_);
}

void RigKeyer::abort() {
    keyedByMs_ = 0;
    if (radio::Rig* r = rig_()) r->stopMorse();
}

bool RigKeyer::sending() const {
    if (clock_() >= keyedByMs_) return false;
    radio::Rig* r = rig_();
    return r != nullptr && r->morseRefused() == refusedBefore_;
}

Link RigKeyer::link() const {
    radio::Rig* r = rig_();
    if (r == nullptr) return Link::down;
    switch (r->snapshot().link) {
        case radio::Link::connecting: return Link::waiting;
        case radio::Link::answering: return Link::up;
        case radio::Link::notAnswering: return Link::down;
    }
    return Link::down;
}

// The radio's own news say when it stops answering; the keyer adds only what is its own.
std::string RigKeyer::takeNotice() {
    // Told once in the keyer's life; a waiting notice_ stays for the next call.
    if (!toldNoRadio_ && rig_() == nullptr) {
        toldNoRadio_ = true;
        return std::string(noRadioNotice);
    }
    return std::exchange(notice_, {});
}

std::string RigKeyer::describe() const {
    if (rig_() == nullptr) return "the radio's keyer (KESTREL_CW=rig), but no radio is set";
    std::string state;
    switch (link()) {
        case Link::up: state = "answering"; break;
        case Link::waiting: state = "connecting"; break;
        case Link::down:
        case Link::none: state = "not answering"; break;
    }
    return "the radio's keyer, " + std::to_string(wpm_) + " WPM, " + state;
}

}  // namespace cw
