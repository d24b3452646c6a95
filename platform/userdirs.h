// Where a user's own files live, after the XDG base directory rules: settings under
// $XDG_CONFIG_HOME (default ~/.config), what is remembered between runs under $XDG_STATE_HOME
// (default ~/.local/state), the files it reads but other programs make (a call database)
// under $XDG_DATA_HOME (default ~/.local/share), each in a "kestrel" directory of its own.
#pragma once

#include <string>
#include <string_view>

namespace userdirs {

// xdgValue + "/kestrel", else home + "/" + underHome + "/kestrel". A relative xdgValue is
// ignored, as the rules say; empty when there is no home directory either.
std::string kestrelDir(const char* xdgValue, const char* home, std::string_view underHome);

// From the environment.
std::string configDir();
std::string stateDir();
std::string dataDir();

}  // namespace userdirs
