// Which radio the logger reaches, from the environment or, without KESTREL_RIG, from the radio
// settings of Presband.dat:
//
//   KESTREL_RIG         "rigctld" (hamlib's network daemon on localhost:4532), "rigctld:HOST:PORT",
//                       "MODEL:DEVICE[:BAUD]" (a hamlib model number, as `rigctl -l` lists them,
//                       and a serial device), or "none"
//   KESTREL_RIG_DEVICE  the serial device for the radio of Presband.dat instead of COM n's
//                       /dev/ttyS(n-1)
//   KESTREL_RIG_FOLLOW  "on" (default) or "off": whether the logger follows the radio's band
#pragma once

#include <optional>
#include <string>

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
    std::string origin;  // what chose the radio, for the operator: "KESTREL_RIG", "Presband.dat"
    bool operator==(const RadioChoice&) const = default;
};

struct RigSetup {
    std::optional<RadioChoice> radio;  // none: the logger works without a radio
    bool follow = true;
};

struct RigInputs {
    std::optional<std::string> rig;  // KESTREL_RIG, KESTREL_RIG_DEVICE, KESTREL_RIG_FOLLOW
    std::optional<std::string> device;
    std::optional<std::string> follow;
    double presbandModel = 0;  // Presband.dat: radio model index (0 none, 1 TS-850, 2 IC-731, 3 FT-1000)
    double comPort = 0;        // and COM port number
};

// The three settings of the process's environment; an empty one counts as unset.
RigInputs rigEnvironment();

// The radio the inputs name. On a bad setting, error names the setting and its value, and the
// setup has no radio; nothing is guessed.
RigSetup chooseRig(const RigInputs& in, std::string& error);

}  // namespace radio
