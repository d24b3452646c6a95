// The radio through hamlib. A thread of its own opens the radio, reads the mode and the
// frequency of the VFO in use (and which VFO that is, once a second) with a short time-out,
// sends the morse it is given, and tries again quietly when the radio stops answering: a serial
// radio stays open, a daemon's connection is opened again. The caller only ever copies the
// latest reading that the next one agreed with. hamlib's own diagnostics are silenced: nothing
// it says reaches the terminal.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/rig.h"
#include "platform/rigsettings.h"

namespace radio {

struct HamlibTiming {
    // Between the starts of two readings that agree (one that does not is checked by the next
    // at once), after one that failed on a radio still open, and after the radio was opened.
    // hamlib's Kenwood backend answers IF, the command that gives the mode and the VFO in use,
    // from a copy for 500 ms.
    int pollMs = 550;
    int timeoutMs = 500;  // hamlib's time-out for one answer (a silent radio shows in about two)
    int retryMs = 1000;   // between attempts to open a radio, or a daemon that did not answer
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
