/*
 * Keeps the radio's last reading on the current log's band in st.radio and hands out its text and
 * mode. The file name stored with each reading ties it to one log: the readers compare it with
 * st.currentFile, so a reading made under another log counts as none. contactMode takes no reading
 * itself and relies on one noted earlier.
 */
#include "logger/frequency.h"

#include "logger/recordtext.h"

namespace logger {
namespace {

// Remembers the reading when it lies on the current log's band.
void noteReading(LoggerState& st, const radio::Snapshot& s) {
    std::string text = radio::contactFrequency(s);
    // An off-band reading leaves the earlier one standing, which a contact can still take.
    if (text.empty() || radio::contestBand(s.hz) != logfiles::bandNumber(st.currentFile)) return;
    st.radio.readOnFile = st.currentFile;
    st.radio.readText = text;
    st.radio.readMode = s.mode;
}

}  // namespace

void noteRadioReading(LoggerState& st) {
    if (radio::Rig* rig = st.io.rig()) noteReading(st, rig->snapshot());
}

void noteRadioReading(LoggerState& st, const radio::Snapshot& s) { noteReading(st, s); }

void forgetRadioReading(LoggerState& st) {
    st.radio.readOnFile.clear();
    st.radio.readText.clear();
    st.radio.readMode.clear();
}

std::string contactMode(const LoggerState& st) {
    return st.radio.readOnFile == st.currentFile ? st.radio.readMode : "";
}

std::string contactFrequency(LoggerState& st) {
    radio::Rig* rig = st.io.rig();
    if (rig == nullptr) return "";
    radio::Snapshot s = rig->snapshot();
    if (s.link != radio::Link::answering) return "";
    noteReading(st, s);
    return st.radio.readOnFile == st.currentFile ? st.radio.readText : "";
}

std::string frequencyOfLog(LoggerState& st) {
    radio::Rig* rig = st.io.rig();
    if (rig == nullptr) return "";
    // The link isn't checked here, unlike in contactFrequency.
    noteReading(st, rig->snapshot());
    if (st.radio.readOnFile == st.currentFile) return st.radio.readText;
    // A new point file holds "1" here, no frequency.
    return frequencyValue(st.tally.frequency) > 6 ? st.tally.frequency : "";
}

}  // namespace logger
