#include "logger/radio.h"

#include <utility>

#include "common/strings.h"
#include "logger/bandmode.h"
#include "logger/frequency.h"
#include "logger/notice.h"

namespace logger {
namespace {

// The log of a reading: its band, in its mode; in the current mode when the radio is in one
// the contest does not have (a data mode, say).
std::string logFor(const LoggerState& st, const radio::Placement& p) {
    // On 20 metres in phone this gives "20PH.BND".
    bool phone = p.mode == radio::ContestMode::none ? st.phoneLog : p.mode == radio::ContestMode::phone;
    return std::to_string(p.metres) + (phone ? "PH" : "CW") + ".BND";
}

std::optional<std::string> listedName(const LoggerState& st, std::string_view file) {
    // The match ignores letter case but returns BandList's own spelling.
    for (const std::string& name : st.bandList)
        if (strings::equalsIgnoringCase(name, file)) return name;
    return std::nullopt;
}

KeyOutcome loadAndRestart(LoggerState& st) {
    return loadBandMode(st) == FileError::none ? KeyOutcome::restart : KeyOutcome::quit;
}

}  // namespace

void openRadio(LoggerState& st) {
    radio::RigInputs in = st.io.rigSettings();
    in.presbandModel = st.presband.radioModel;
    in.comPort = st.presband.comPort;
    std::string error;
    radio::RigSetup setup = radio::chooseRig(in, error);
    st.radio.follow = setup.follow;
    if (error.empty() && setup.radio) {
        st.radio.origin = setup.radio->origin;
        if (!st.io.openRig(*setup.radio, error)) error = "No radio: " + error;
    }
    if (error.empty()) return;
    // ALT I gives the whole reason; row 10 the short form of a bad setting.
    st.radio.problem = error;
    st.deviceNews.waiting.push_back(setup.notice.empty() ? error : setup.notice);
}

std::optional<KeyOutcome> followRadio(LoggerState& st) {
    radio::Rig* rig = st.io.rig();
    if (rig == nullptr) return std::nullopt;
    noteRadioReading(st);
    const radio::Snapshot s = rig->snapshot();
    if (!st.radio.follow || s.link != radio::Link::answering || s.hz <= 0) return std::nullopt;
    const radio::Placement p = radio::place(s.hz, s.mode);
    const std::optional<radio::Placement> before = st.radio.lastSeen;
    if (before == p) return std::nullopt;
    st.radio.lastSeen = p;
    if (p.metres == 0) {
        if (!before || before->metres != 0) {
            st.radio.outsideNotice = "Radio on " + radio::frequencyText(s.hz) + " kHz: outside the contest bands";
            tell(st, Urgency::warning, st.radio.outsideNotice);
        }
        return std::nullopt;
    }
    if (!st.radio.outsideNotice.empty()) withdrawNotice(st, std::exchange(st.radio.outsideNotice, {}));
    std::optional<std::string> target = listedName(st, logFor(st, p));
    if (!target || strings::equalsIgnoringCase(*target, st.currentFile)) return std::nullopt;
    if (logfiles::bandNumber(*target) == logfiles::bandNumber(st.currentFile)) {
        if (switchMode(st) != FileError::none) return KeyOutcome::quit;
    } else {
        stepToLog(st, *target);
    }
    const KeyOutcome outcome = loadAndRestart(st);
    // The reading that chose the log is its contacts' frequency until the next one on its band.
    noteRadioReading(st, s);
    return outcome;
}

}  // namespace logger
