// The platform of the real programs: the terminal through ncursesw, the machine's clock,
// tones on the sound card, in a WAV file or as terminal bells, a printer file or device, the
// current directory. Job control works as in any full-screen program: on SIGTSTP the terminal
// is given back before the stop; on SIGCONT raw mode and the whole screen come back (a job
// continued in the background waits for the foreground).
//
// Settings (platform/settings.h; each from kestrel.conf or its environment variable):
//   KESTREL_SOUND    where the tones go: audio[:DEVICE], wav:FILE, bell or off; unset, the
//                    sound card when one opens, else the bell (platform/sound.h). The bell
//                    rings for alert tones of 3 ticks or more, at most once in 0.4 s.
//   KESTREL_PRINTER  the file or device printed lines are appended to; default
//                    "kestrel-print.txt" in the current directory.
//   KESTREL_CW       the CW keyer (platform/keyer.h); unset: none. "rig" keys through the
//                    radio the program opens (platform/rigkeyer.h).
//   KESTREL_RIG, KESTREL_RIG_DEVICE, KESTREL_RIG_FOLLOW  the radio (platform/rigsettings.h),
//                    reached through the opener the program gives; without one, no radio.
//   XDG_CONFIG_HOME, XDG_STATE_HOME, HOME  the user's directories (platform/userdirs.h).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/platform.h"

namespace plat {

// The terminal to take over: standard input and output unless told otherwise.
struct TerminalFds {
    int in = 0;
    int out = 1;
};

// What reaches a radio (radio::openHamlibRig); a program that has none opens no radio, so that
// only the program that uses a radio links the library for it.
using RigOpener = std::function<std::unique_ptr<radio::Rig>(const radio::RadioChoice&, std::string& error)>;
// What reaches the world outside by UDP and HTTP (net::openFeed, net::openScoreboard), given by
// the program that uses them, as the radio's opener is.
struct OutwardOpener {
    std::function<std::unique_ptr<net::FeedSender>(const conf::Settings&)> feed;
    std::function<std::unique_ptr<net::ScorePoster>(const conf::Settings&)> scoreboard;
};
// What reaches a station's broker (station::openMosquittoLink), given the same way.
using StationOpener =
    std::function<std::unique_ptr<station::StationLink>(const station::Choice&, std::string& error)>;

// Takes over the terminal. On failure returns null and says why in error.
// Destroying the platform restores the terminal. Only one can be open at a time.
std::unique_ptr<Platform> openTerminalPlatform(std::string& error);
// The devices follow settings; without them, the settings files and the environment of the
// current directory are read.
std::unique_ptr<Platform> openTerminalPlatform(std::string& error, TerminalFds fds, RigOpener rigs = {},
                                               std::optional<conf::Settings> settings = std::nullopt,
                                               OutwardOpener outward = {}, StationOpener stations = {});

// After a terminate, hang-up or interrupt signal ended the program: ends the process by that
// signal (its default action), so that whoever started it sees why it ended. Call it last,
// once the platform is destroyed and everything else is done; it returns when no such signal
// came. The platform's own safety net for a program stuck after the signal ends the same way.
void reraiseStopSignal();

}  // namespace plat
