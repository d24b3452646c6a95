/*
 * Starts the logger from the command line and turns its outcome into an exit status. main enters
 * the contest directory and loads the settings, then either prints them and ends, or checks the
 * environment, locks the directory, opens the terminal platform and runs the logger on it. The
 * helpers try the settings with the choosing functions of each device and collect the problems as
 * text. The order matters: these checks report on stderr while the terminal is still untouched,
 * and the platform is closed before the last message is printed.
 */
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "common/dirlock.h"
#include "common/logfiles.h"
#include "common/version.h"
#include "logger/startup.h"
#include "platform/cli.h"
#include "platform/hamlibrig.h"
#include "platform/keyer.h"
#include "platform/mosquittolink.h"
#include "platform/realplatform.h"
#include "platform/rigsettings.h"
#include "platform/voice.h"

namespace {

// Adjacent literals join into one string, so a line of the help ends only where \n stands, and
// continuation lines carry their own indent.
constexpr std::string_view summary =
    "The contest logger for the RAC Canada Day and RAC Winter contests. It runs full screen\n"
    "(80 x 25) and keeps every contact in the current directory as it is saved. Start it in a\n"
    "directory of its own for each contest (DIRECTORY, created when missing; else the current\n"
    "one); F1 shows the command keys while it runs. --settings prints the settings in force.\n\n"
    "Settings: kestrel.conf in ~/.config/kestrel/, then in the contest directory, then these\n"
    "variables, each overriding what comes before it (man kestrel lists every setting):\n"
    "  KESTREL_SOUND=audio[:DEVICE]|wav:FILE|bell|off  the tones: on the sound card (the default\n"
    "      when one opens, else the bell), into a WAV file, as terminal bells, or none\n"
    "  KESTREL_PRINTER=FILE|DEVICE  where printed lines go (default kestrel-print.txt)\n"
    "  KESTREL_RIG=rigctld[:HOST:PORT]|MODEL:DEVICE[:BAUD]|none  the radio, through hamlib;\n"
    "      unset: the radio of Presband.dat, if any (KESTREL_RIG_DEVICE for its serial device)\n"
    "  KESTREL_RIG_FOLLOW=on|off  whether the log follows the radio's band and mode (on)\n"
    "  KESTREL_CW=cwdaemon[:HOST[:PORT]]|winkeyer:DEVICE|rig|off  the CW keyer for F2-F7 (off)\n"
    "  KESTREL_VOICE=DEVICE|wav:FILE  where phone messages play (ALSA's default)\n"
    "  KESTREL_VOICE_INPUT=DEVICE|wav:FILE  where ALT V records them from (ALSA's default)\n"
    "  KESTREL_VOICE_PTT=radio|cwdaemon|none  how a phone message keys the transmitter (radio)\n"
    "  KESTREL_CQ_REPEAT=SECONDS|off  the pause before a phone CQ comes again (off)\n"
    "  KESTREL_EXCHANGE=serial|province|auto  what the station sends after the report (auto:\n"
    "      a serial number for a call signed in outside Canada or VE0, else the province)\n"

    "  KESTREL_STATION=mqtt[s]://[USER@]HOST[:PORT]/STATION  the station's broker, shared by\n"
    "      its positions (unset: this position logs alone)\n"
    "  KESTREL_POSITION=NAME  this position's name in the station (run, mult, pos3)\n"
    "  KESTREL_ENTRY_FLOW=quick|classic  a contact in the call and two Enters, or two Enters a\n"
    "      report (quick)\n"
    "  KESTREL_ENTER_SENDS=on|off  whether Enter sends the keyer's messages (on)\n";

// A variable of the environment that names no radio or keyer ends the program before it takes
// the terminal, saying which: nothing is guessed. A bad line of kestrel.conf is told on row 10
// instead, and its device stays off.
bool environmentUsable() {
    const conf::Settings env = conf::load(conf::Places{});  // the variables alone
    std::string error;
    // The chosen radio is dropped; only the error text counts. Each later check runs only while
    // that text is empty, so the first problem found is the one printed.
    radio::chooseRig(radio::rigInputs(env), error);
    if (error.empty()) {
        if (cw::Setting cw = cw::settingOf(env); cw.kind == cw::Setting::Kind::invalid) error = cw.problem;
    }
    if (error.empty()) {
        // Only refused values stop the start. The voice setting's other problems are left to
        // unusableValues, which lists both kinds.
        if (voice::Setting v = voice::settingOf(env); !v.refused.empty()) error = v.refused.front();
    }
    if (error.empty()) error = station::variableProblem(env);
    if (error.empty()) return true;
    std::fprintf(stderr, "kestrel: %s\n", error.c_str());
    return false;
}

// What --settings shows for the radio when no setting names one: Presband.dat's.
std::map<std::string, std::string> presbandRadio(const conf::Settings& settings) {
    radio::RigInputs in = radio::rigInputs(settings);
    // An empty map means nothing to add: a setting already names the radio, or, below,
    // Presband.dat could not be read.
    if (in.rig) return {};
    Result<logfiles::PresentBandState> pb = logfiles::readPresentBand(".");
    if (!pb.ok()) return {};
    in.presbandModel = pb.value.radioModel;
    in.comPort = pb.value.comPort;
    std::string error;
    radio::RigSetup setup = radio::chooseRig(in, error);
    // The parentheses set a problem apart from a usable value in the same column of text.
    if (!error.empty()) return {{"radio.rig", "(" + error + ")"}};
    if (!setup.radio) return {{"radio.rig", "none"}};
    // Built in the MODEL:DEVICE[:BAUD] form of KESTREL_RIG: model 3 on /dev/ttyS0 at 4800 baud
    // gives "3:/dev/ttyS0:4800", and a baud of 0 leaves "3:/dev/ttyS0".
    std::string text = std::to_string(setup.radio->hamlibModel) + ":" + setup.radio->port;
    if (setup.radio->baud != 0) text += ":" + std::to_string(setup.radio->baud);
    return {{"radio.rig", text}};
}

std::unique_ptr<radio::Rig> openRig(const radio::RadioChoice& choice, std::string& error) {
    return radio::openHamlibRig(choice, error);
}

std::unique_ptr<station::StationLink> openStation(const station::Choice& choice, std::string& error) {
    return station::openMosquittoLink(choice, error);
}

// The values a device could not use, in the words ALT I would give.
std::vector<std::string> unusableValues(const conf::Settings& settings) {
    std::vector<std::string> out;
    std::string error;
    radio::chooseRig(radio::rigInputs(settings), error);
    if (!error.empty()) out.push_back(error);
    if (cw::Setting cw = cw::settingOf(settings); cw.kind == cw::Setting::Kind::invalid) out.push_back(cw.problem);
    voice::Setting v = voice::settingOf(settings);
    for (const std::vector<std::string>* list : {&v.refused, &v.problems})
        out.insert(out.end(), list->begin(), list->end());
    if (std::string p = station::chooseStation(settings, 2000, 1, 1, ".").problem; !p.empty()) out.push_back(p);
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    const cli::Invocation inv = cli::parseArguments(argc, argv, {"kestrel", version::logger, summary});
    if (inv.exitStatus) return *inv.exitStatus;
    std::string error;
    // This comes before the settings and the lock because both depend on the working directory:
    // the contest's own kestrel.conf is looked for there, and Presband.dat and the lock are
    // reached through ".".
    if (!cli::enterDirectory(inv.directory, error)) {
        std::fprintf(stderr, "kestrel: %s\n", error.c_str());
        return 1;
    }
    conf::Settings settings = conf::load(conf::defaultPlaces());
    // Answered before the environment check and the lock, so the settings can be shown while
    // another logger holds the directory or when a variable is unusable. Unusable values are
    // listed, yet the status stays 0.
    if (inv.showSettings) {
        std::fputs(conf::describe(settings, presbandRadio(settings)).c_str(), stdout);
        for (const std::string& p : unusableValues(settings)) std::printf("Not usable: %s\n", p.c_str());
        return 0;
    }
    // Status 2 marks an unusable variable; a directory, lock or terminal failure gives 1.
    if (!environmentUsable()) return 2;
    // Two loggers on one directory would overwrite each other's records: the second is refused
    // before it takes the terminal, and the lock is held until the process ends.
    dirlock::Taken dir = dirlock::take(".");
    if (!dir.lock.held()) {
        std::error_code ec;
        // With the error_code overload a failed lookup gives an empty path instead of an
        // exception, and the message then says "this directory".
        const std::string here = std::filesystem::current_path(ec).string();
        // A known holder means another logger has the directory; without one, the lock failed for
        // the reason in dir.problem.
        if (!dir.holder.empty())
            std::fprintf(stderr, "kestrel: %s is in use by another kestrel (%s); one logger at a time works on a contest's files.\n",
                         here.empty() ? "this directory" : here.c_str(), dir.holder.c_str());
        else
            std::fprintf(stderr, "kestrel: cannot lock this directory: %s\n", dir.problem.c_str());
        return 1;
    }
    // The settings are moved into the platform here, so whatever main needs from them has to be
    // read earlier.
    auto io = plat::openTerminalPlatform(error, plat::TerminalFds{}, openRig, std::move(settings),
                                         plat::OutwardOpener{net::openFeed, net::openScoreboard}, openStation);
    if (!io) {
        std::fprintf(stderr, "kestrel: %s\n", error.c_str());
        return 1;
    }
    // The status is held by value, so its message and code outlive the platform released on the
    // next line.
    logger::ExitStatus status = logger::startLogger(*io);
    io.reset();  // the terminal is restored before anything is printed
    if (!status.message.empty()) std::fprintf(stderr, "%s\n", status.message.c_str());
    // Comes after the message, since a signal raised again can end the process here; the return
    // below serves the ordinary exit.
    plat::reraiseStopSignal();  // ended by a signal: the exit status says which
    return status.code;
}
