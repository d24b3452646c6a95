#include <cstdio>

#include "platform/realplatform.h"
#include "prep/tallyup.h"

int main() {
    std::string error;
    auto io = plat::openTerminalPlatform(error);
    if (!io) {
        std::fprintf(stderr, "tallyup: %s\n", error.c_str());
        return 1;
    }
    int status = prep::runTallyup(*io);
    io.reset();
    return status;
}
