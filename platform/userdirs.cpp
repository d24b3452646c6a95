/*
 * Builds each directory path as plain text from environment values passed to one shared function,
 * without creating or checking anything on disk.
 */
#include "platform/userdirs.h"

#include <cstdlib>

namespace userdirs {

std::string kestrelDir(const char* xdgValue, const char* home, std::string_view underHome) {
    if (xdgValue != nullptr && xdgValue[0] == '/') return std::string(xdgValue) + "/kestrel";
    // An empty home fails here too, so h.back() below has a character to read.
    if (home == nullptr || home[0] != '/') return {};
    std::string h = home;
    // A home of "/" gives "/.config/kestrel", not "//.config/kestrel".
    if (h.back() != '/') h += '/';
    return h + std::string(underHome) + "/kestrel";
}

std::string configDir() { return kestrelDir(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"), ".config"); }
std::string stateDir() { return kestrelDir(std::getenv("XDG_STATE_HOME"), std::getenv("HOME"), ".local/state"); }
std::string dataDir() { return kestrelDir(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"), ".local/share"); }

}  // namespace userdirs
