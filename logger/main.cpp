#include <cstdio>

#include "logger/startup.h"
#include "platform/realplatform.h"

int main() {
    std::string error;
    auto io = plat::openTerminalPlatform(error);
    if (!io) {
        std::fprintf(stderr, "kestrel: %s\n", error.c_str());
        return 1;
    }
    logger::ExitStatus status = logger::startLogger(*io);
    io.reset();
    if (!status.message.empty()) std::fprintf(stderr, "%s\n", status.message.c_str());
    return status.code;
}
