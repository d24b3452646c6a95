/*
 * Turns the command line into one run of the program and its exit status. The working directory is
 * entered first, then the settings are loaded, and their description can be printed without a
 * terminal being opened. The platform takes the settings over and lives until runTallyup() has
 * returned; a directory or terminal that fails ends in status 1 with the reason on stderr.
 */
#include <cstdio>

#include "common/version.h"
#include "platform/cli.h"
#include "platform/realplatform.h"
#include "prep/tallyup.h"

namespace {

constexpr std::string_view summary =
    "The preparation program for the RAC Canada Day and RAC Winter contests. Run it after the\n"
    "contest in the logger's directory: it asks for the entry information, shows the claimed\n"
    "score and writes the mail-in files there: <call>.log (Cabrillo 3.0, the one to upload),\n"
    "<call>.adi (ADIF), <call>.cbr (Cabrillo 2.0) and the summary <call>.sum. The frequencies\n"
    "the logger took from the radio go into the .log and .adi files. It works in DIRECTORY when\n"
    "one is named, else in the current directory.\n\n"
    "Settings: the [sound] and [exchange] sections of kestrel.conf (man kestrel), or:\n"
    "  KESTREL_SOUND=audio[:DEVICE]|wav:FILE|bell|off  its beeps: on the sound card (the default\n"
    "      when one opens, else the bell), into a WAV file, as terminal bells, or none\n"
    "  KESTREL_EXCHANGE=serial|province|auto  whether the station sent serial numbers (auto:\n"
    "      by the chief operator's call, a serial number outside Canada or for VE0)\n";

}  // namespace

int main(int argc, char** argv) {
    const cli::Invocation inv = cli::parseArguments(argc, argv, {"tallyup", version::tallyup, summary});
    // An exit status from the parser ends the run here, before a directory is entered or the
    // terminal opened.
    if (inv.exitStatus) return *inv.exitStatus;
    std::string error;
    if (!cli::enterDirectory(inv.directory, error)) {
        std::fprintf(stderr, "tallyup: %s\n", error.c_str());
        return 1;
    }
    conf::Settings settings = conf::load(conf::defaultPlaces());
    // settings is moved into the platform further down, so its description has to be printed
    // before that.
    if (inv.showSettings) {
        std::fputs(conf::describe(settings).c_str(), stdout);
        return 0;
    }
    auto io = plat::openTerminalPlatform(error, plat::TerminalFds{}, {}, std::move(settings));
    if (!io) {
        std::fprintf(stderr, "tallyup: %s\n", error.c_str());
        return 1;
    }
    int status = prep::runTallyup(*io);
    io.reset();  // the terminal is restored before the shell takes over again
    plat::reraiseStopSignal();  // ended by a signal: the exit status says which
    return status;
}
