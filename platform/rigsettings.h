// Which radio the logger reaches, from the settings (platform/settings.h: kestrel.conf's
// [radio] section, each key overridden by its environment variable) or, without a radio set
// there, from the radio settings of Presband.dat:
//
//   rig, KESTREL_RIG         "rigctld" (hamlib's network daemon on localhost:4532), "rigctld:HOST:PORT",
//                       "MODEL:DEVICE[:BAUD]" (a hamlib model number, as `rigctl -l` lists them,
//                       and a serial device), or "none"
//   device, KESTREL_RIG_DEVICE  the serial device for the radio of Presband.dat instead of COM n's
//                       /dev/ttyS(n-1)
//   follow, KESTREL_RIG_FOLLOW  "on" (default) or "off": whether the logger follows the radio's band
#pragma once

#include <optional>
#include <string>

#include "platform/settings.h"

namespace radio {

// hamlib's model numbers of the radios this program names (hamlib/riglist.h).
inline constexpr int hamlibNetRigctl = 2;
inline constexpr int hamlibTs850 = 2009;
inline constexpr int hamlibFt1000d = 1003;
// hamlib has no IC-731 backend; the IC-735's speaks the same CI-V dialect (4-byte frequencies).
inline constexpr int hamlibIc735 = 3019;

inline constexpr const char* defaultRigctld = "localhost:4532";

struct RadioChoice {
    int hamlibModel = 0;
    std::string port;    // HOST:PORT of a rigctld, else a serial device
    int baud = 0;        // 0: the backend's own speed
    // What chose the radio, for the operator: "KESTREL_RIG", "kestrel.conf line 3", "Presband.dat".
    std::string origin;
    bool operator==(const RadioChoice&) const = default;
};

struct RigSetup {
    std::optional<RadioChoice> radio;  // none: the logger works without a radio
    bool follow = true;
    std::string notice;  // a bad setting in its short form for row 10
};

struct RigInputs {
    conf::Value rig;  // radio.rig, radio.device, radio.follow
    conf::Value device;
    conf::Value follow;
    double presbandModel = 0;  // Presband.dat: radio model index (0 none, 1 TS-850, 2 IC-731, 3 FT-1000)
    double comPort = 0;        // and COM port number
};

// The three radio settings.
RigInputs rigInputs(const conf::Settings& s);

// The radio the inputs name. On a bad setting, error names the setting (its variable, or its
// file and line) and its value, and the setup has no radio; nothing is guessed.
RigSetup chooseRig(const RigInputs& in, std::string& error);

}  // namespace radio
