#include <cstdio>
#include <filesystem>

#include "common/dirlock.h"
#include "common/version.h"
#include "logger/startup.h"
#include "platform/cli.h"
#include "platform/hamlibrig.h"
#include "platform/keyer.h"
#include "platform/realplatform.h"
#include "platform/rigsettings.h"

namespace {

constexpr std::string_view summary =
    "The contest logger for the RAC Canada Day and RAC Winter contests. It runs full screen\n"
    "(80 x 25) and keeps every contact in the current directory as it is saved. Start it in a\n"
    "directory of its own for each contest; F1 shows the command keys while it runs.\n\n"
    "Environment:\n"
    "  KESTREL_SOUND=audio[:DEVICE]|wav:FILE|bell|off  the tones: on the sound card (the default\n"
    "      when one opens, else the bell), into a WAV file, as terminal bells, or none\n"
    "  KESTREL_PRINTER=FILE|DEVICE  where printed lines go (default kestrel-print.txt)\n"
    "  KESTREL_RIG=rigctld[:HOST:PORT]|MODEL:DEVICE[:BAUD]|none  the radio, through hamlib;\n"
    "      unset: the radio of Presband.dat, if any (KESTREL_RIG_DEVICE for its serial device)\n"
    "  KESTREL_RIG_FOLLOW=on|off  whether the log follows the radio's band and mode (on)\n"
    "  KESTREL_CW=cwdaemon[:HOST[:PORT]]|rig|off  the CW keyer for F2-F7 (default off)\n";

// A setting of the environment that names no radio or keyer ends the program before it takes
// the terminal, saying which: nothing is guessed.
bool settingsUsable() {
    std::string error;
    radio::chooseRig(radio::rigEnvironment(), error);
    if (error.empty()) {
        if (cw::Setting cw = cw::settingFromEnvironment(); cw.kind == cw::Setting::Kind::invalid) error = cw.problem;
    }
    if (error.empty()) return true;
    std::fprintf(stderr, "kestrel: %s\n", error.c_str());
    return false;
}

std::unique_ptr<radio::Rig> openRig(const radio::RadioChoice& choice, std::string& error) {
    return radio::openHamlibRig(choice, error);
}

}  // namespace

int main(int argc, char** argv) {
    if (auto status = cli::handleArguments(argc, argv, {"kestrel", version::logger, summary})) return *status;
    if (!settingsUsable()) return 2;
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
    auto io = plat::openTerminalPlatform(error, plat::TerminalFds{}, openRig);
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
