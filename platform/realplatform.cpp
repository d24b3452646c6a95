#include "platform/realplatform.h"

namespace plat {

std::unique_ptr<Platform> openTerminalPlatform(std::string& error) {
    error = "the terminal backend is not built yet";
    return nullptr;
}

}  // namespace plat
