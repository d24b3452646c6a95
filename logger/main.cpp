#include <cstdio>
#include <filesystem>

#include "common/dirlock.h"
#include "common/version.h"
#include "logger/startup.h"
#include "platform/cli.h"
#include "platform/realplatform.h"

namespace {

constexpr std::string_view summary =
    "The contest logger for the RAC Canada Day and RAC Winter contests. It runs full screen\n"
    "(80 x 25) and keeps every contact in the current directory as it is saved. Start it in a\n"
    "directory of its own for each contest; F1 shows the command keys while it runs.\n\n"
    "Environment: KESTREL_SOUND=bell|off (alerts as terminal bells, default bell),\n"
    "KESTREL_PRINTER=<file or device> (the printer, default kestrel-print.txt).\n";

}  // namespace

int main(int argc, char** argv) {
    if (auto status = cli::handleArguments(argc, argv, {"kestrel", version::logger, summary})) return *status;
    // Two loggers on one directory would overwrite each other's records: the second is refused
    // before it takes the terminal, and the lock is held until the process ends.
    dirlock::Taken dir = dirlock::take(".");
    if (!dir.lock.held()) {
        std::error_code ec;
        const std::string here = std::filesystem::current_path(ec).string();
        if (!dir.holder.empty())
            std::fprintf(stderr, "kestrel: %s is in use by another kestrel (%s); one logger at a time works on a contest's files.\n",
                         here.empty() ? "this directory" : here.c_str(), dir.holder.c_str());
        else
            std::fprintf(stderr, "kestrel: cannot lock this directory: %s\n", dir.problem.c_str());
        return 1;
    }
    std::string error;
    auto io = plat::openTerminalPlatform(error);
    if (!io) {
        std::fprintf(stderr, "kestrel: %s\n", error.c_str());
        return 1;
    }
    logger::ExitStatus status = logger::startLogger(*io);
    io.reset();  // the terminal is restored before anything is printed
    if (!status.message.empty()) std::fprintf(stderr, "%s\n", status.message.c_str());
    plat::reraiseStopSignal();  // ended by a signal: the exit status says which
    return status.code;
}
