#include "logger/startup.h"

#include <malloc.h>

#include "common/erasure.h"
#include "common/rules.h"
#include "logger/bandmode.h"
#include "logger/callhelp.h"
#include "logger/cwkeys.h"
#include "logger/entry.h"
#include "logger/notice.h"
#include "logger/outward.h"
#include "logger/radio.h"
#include "logger/repair.h"
#include "logger/screen.h"
#include "logger/serials.h"
#include "logger/station.h"
#include "logger/writes.h"

namespace logger {
namespace {

// "Error 53: 20CW.PNT: not found (in /home/op/contest)": the code as the logger has always
// given it, then what failed, naming the file and the directory.
std::string fatalMessage(const LoggerState& st) {
    const std::string code = "Error " + std::to_string(errorCode(st.fatal));
    if (st.fatalProblem.empty()) return code;
    std::string words = st.fatalProblem;
    const std::string tail = " (error " + std::to_string(errorCode(st.fatal)) + ")";
    if (words.ends_with(tail)) words.resize(words.size() - tail.size());
    // The words may quote a name from a file; the shell gets no byte of it but plain text.
    for (char& c : words)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7f) c = '?';
    return code + ": " + words + " (in " + st.io.currentDirectory() + ")";
}

ExitStatus fatalExit(LoggerState& st) {
    const std::string message = fatalMessage(st);
    text::Screen& s = st.io.screen;
    text::colours(s, 7, 0);
    text::setWindow(s, 1, 25);
    text::clear(s);
    text::put(s, 1, 1, 7, message);
    return ExitStatus{1, message};
}

// The kestrel.conf lines left out go up on row 10 with the devices' news, the first few by file
// and line; --settings lists them all.
void tellSettingsProblems(LoggerState& st) {
    constexpr size_t named = 3;
    const std::vector<std::string>& problems = st.io.settings.problems();
    for (size_t i = 0; i < problems.size() && i < named; ++i) st.deviceNews.waiting.push_back(problems[i]);
    if (problems.size() > named)
        st.deviceNews.waiting.push_back(std::to_string(problems.size() - named) +
                                        " more settings lines not used: kestrel --settings lists them");
}

}  // namespace

ExitStatus startLogger(plat::Platform& io) {
    LoggerState st(io);
    // An ERASEALL a kill cut short is finished before anything of the old contest is read.
    const bool erased = erasure::interrupted(st.dir);
    const std::vector<std::string> notErased = erasure::finish(st.dir);
    logfiles::ensureBonusFile(st.dir);
    st.bonusText = logfiles::readBonusText(st.dir);
    if (st.bonusText.empty()) st.bonusText = "RAC";
    const rules::PointValues standard;
    st.presband.dxPoints = standard.dx;
    st.presband.canadianPoints = standard.canadian;
    st.presband.racBonus = standard.racBonus;
    st.carryWindow = 10;
    applyColourPalette(st.palette);
    text::colours(io.screen, st.palette.background, st.palette.background);
    text::clear(io.screen);

    const std::vector<std::string> recounted = recountUnreadablePointFiles(st.dir);
    if (loadBandMode(st) != FileError::none) return fatalExit(st);
    // The repair reads every log's side lines: the serial counter is shown them, and the current
    // log takes its own from there rather than holding a second copy while the repair runs.
    const std::string current = logfiles::resolve(st.dir, st.currentFile);
    st.side = sidefile::SideLog{};
    const auto eachSideLog = [&](const std::string& log, sidefile::SideLog& lines) {
        holdSerials(st, lines);
        if (logfiles::resolve(st.dir, log) == current) st.side = std::move(lines);
    };
    const RepairReport repair = repairInterruptedSaves(st, eachSideLog);
    if ((repair.rewroteFiles() || repair.error != FileError::none) && loadBandMode(st) != FileError::none)
        return fatalExit(st);
    if (operatorFileUnreadable(st.dir, logfiles::readFirstSignIn(st.dir).error))
        tell(st, Urgency::warning, "Operator.dat: first line unreadable; kept as it is.");
    if (recounted.size() == 1)
        tell(st, Urgency::warning, recounted[0] + " was unreadable: recounted from its log.");
    else if (!recounted.empty())
        tell(st, Urgency::warning, std::to_string(recounted.size()) + " point files were unreadable: recounted.");
    if (erased)
        tell(st, Urgency::warning,
             notErased.empty() ? "An ERASEALL cut short was finished: no old data."
                               : naming("ERASEALL finished but for ", notErased.front(), ": delete it."));
    tellRepairs(st, repair);
    tellSettingsProblems(st);
    startSerials(st);
    // The passes over every log are done: what they held goes back to the system, so that the
    // logger keeps only the current log's calls and side lines.
    ::malloc_trim(0);
    // The radio's settings may come from Presband.dat, so the radio opens once the log is loaded.
    openRadio(st);
    setUpKeyer(st);
    openStation(st);
    setUpCallHelp(st);
    entryLoop(st);
    if (st.fatal != FileError::none) return fatalExit(st);
    if (!st.io.stopping()) outwardQuit(st);
    return ExitStatus{0, st.exitMessage};
}

}  // namespace logger
