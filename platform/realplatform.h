// The platform of the real programs: the terminal through ncursesw, the machine's clock,
// tones as terminal bells, a printer file or device, the current directory.
#pragma once

#include <memory>
#include <string>

#include "platform/platform.h"

namespace plat {

// Takes over the terminal. On failure returns null and says why in error.
// Destroying the platform restores the terminal.
std::unique_ptr<Platform> openTerminalPlatform(std::string& error);

}  // namespace plat
