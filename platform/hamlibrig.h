// The radio through hamlib. A thread of its own opens the radio, reads its frequency and mode
// a few times a second with a short time-out, sends the morse it is given, and when the radio
// stops answering closes it and tries again quietly; the caller only ever copies the latest
// reading. hamlib's own diagnostics are silenced: nothing it says reaches the terminal.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/rig.h"
#include "platform/rigsettings.h"

namespace radio {

struct HamlibTiming {
    int pollMs = 300;     // between readings of an answering radio
    int timeoutMs = 500;  // hamlib's time-out for one answer (a silent radio shows in about two)
    int retryMs = 1000;   // between attempts to reach a radio that does not answer
};

// hamlib keeps process-wide state and is safe in one thread at a time: every other use of it in
// the program (a list of its models, say) runs inside fn here, never beside a radio's thread.
// The radio's own morse keying goes through Rig::sendMorse.
void withHamlib(const std::function<void()>& fn);

// Starts reaching the radio; the snapshot says "connecting" until the first attempt ends.
// Null, with error saying why, when hamlib does not know the model or refuses the port.
std::unique_ptr<Rig> openHamlibRig(const RadioChoice& choice, std::string& error,
                                   const HamlibTiming& timing = {});

}  // namespace radio
