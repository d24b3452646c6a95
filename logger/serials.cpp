#include "logger/serials.h"

#include "common/rules.h"
#include "common/strings.h"
#include "logger/contactrules.h"
#include "logger/notice.h"

namespace logger {
namespace {

// Where the number stands on the entry line: a blank after the sent report's field.
int pendingColumn(const LoggerState& st) { return 42 + reportLength(st) + 1; }

// The current log's numbers, read from its side file when the log changed since.
serials::LogSerials& currentLog(LoggerState& st) {
    SerialUse& u = st.sentSerials;
    if (!strings::equalsIgnoringCase(u.logFile, st.currentFile)) {
        Result<serials::LogSerials> r = serials::readLog(st.dir, st.currentFile);
        if (!r.ok()) reportUnsaved(st, "NOT READ", ChangeOutcome{r.error, serials::sideFileName(st.currentFile), true});
        u.log = std::move(r.value);
        u.logFile = st.currentFile;
    }
    return u.log;
}

int& at(serials::LogSerials& log, int record) {
    if (static_cast<size_t>(record) >= log.size()) log.resize(static_cast<size_t>(record) + 1, 0);
    return log[static_cast<size_t>(record)];
}

int serialOf(LoggerState& st, int record) { return at(currentLog(st), record); }

FileChange storeChange(const LoggerState& st, int record, int serial, int before) {
    const std::string dir = st.dir, file = st.currentFile;
    return {serials::sideFileName(file), [=] { return serials::store(dir, file, record, serial); },
            [=] { return serials::store(dir, file, record, before); }};
}

// The numbers of the log once record n is erased: the later ones a place down, the erased
// one on the record the move empties.
serials::LogSerials afterErase(serials::LogSerials log, int record, int last) {
    const int erased = at(log, record);
    at(log, last);
    for (int k = record; k < last; ++k) log[static_cast<size_t>(k)] = log[static_cast<size_t>(k) + 1];
    log[static_cast<size_t>(last)] = erased;
    return log;
}

}  // namespace

std::string stationCall(const LoggerState& st) {
    return st.presband.operatorCall.empty() ? st.lastSignedIn : st.presband.operatorCall;
}

void startSerials(LoggerState& st) {
    SerialUse& u = st.sentSerials;
    if (const conf::Value& v = st.io.settings.get(serials::settingName)) {
        if (std::optional<serials::Choice> c = serials::choiceNamed(*v))
            u.choice = *c;
        else
            st.deviceNews.waiting.push_back(v.badNotice("the call decides"));
    }
    // Every log's numbers, read once: the highest of them all gives the next.
    std::vector<std::string> logs = st.bandList;
    logs.push_back(st.currentFile);
    for (size_t i = 0; i < logs.size(); ++i) {
        bool seen = false;
        for (size_t j = 0; j < i && !seen; ++j) seen = strings::equalsIgnoringCase(logs[j], logs[i]);
        if (seen) continue;
        Result<serials::LogSerials> r = serials::readLog(st.dir, logs[i]);
        if (!r.ok()) reportUnsaved(st, "NOT READ", ChangeOutcome{r.error, serials::sideFileName(logs[i]), true});
        for (int s : r.value) u.counter.hold(s);
        if (strings::equalsIgnoringCase(logs[i], st.currentFile)) {
            u.log = std::move(r.value);
            u.logFile = st.currentFile;
        }
    }
}

bool sendsSerials(const LoggerState& st) { return serials::sendsSerials(st.sentSerials.choice, stationCall(st)); }

int pendingSerial(const LoggerState& st) { return sendsSerials(st) ? st.sentSerials.counter.next() : 0; }

void drawPendingSerial(const LoggerState& st) {
    if (int s = pendingSerial(st)) text::put(st.io.screen, 11, pendingColumn(st), 15, rules::serialText(s));
}

std::optional<FileChange> serialOfSave(LoggerState& st, int record, int serial) {
    if (serial == 0) return std::nullopt;
    return storeChange(st, record, serial, serialOf(st, record));
}

void saveDone(LoggerState& st, int record, int serial) {
    if (serial == 0) return;
    int& held = at(currentLog(st), record);
    st.sentSerials.counter.release(held);
    held = serial;
    st.sentSerials.counter.hold(serial);
}

std::optional<FileChange> serialOfDeleteLast(LoggerState& st, int record) {
    const int s = serialOf(st, record);
    if (s == 0 || s != st.sentSerials.counter.highest()) return std::nullopt;
    return storeChange(st, record, 0, s);
}

void deleteLastDone(LoggerState& st, int record) {
    int& held = at(currentLog(st), record);
    if (held == 0 || held != st.sentSerials.counter.highest()) return;
    st.sentSerials.counter.release(held);
    held = 0;
}

std::optional<FileChange> serialsOfErase(LoggerState& st, int record, int last) {
    const serials::LogSerials& before = currentLog(st);
    bool any = false;
    for (int s : before) any = any || s != 0;
    if (!any) return std::nullopt;
    const std::string dir = st.dir, file = st.currentFile;
    return FileChange{serials::sideFileName(file),
                      [=, after = afterErase(before, record, last)] { return serials::storeAll(dir, file, after); },
                      [=] { return serials::storeAll(dir, file, before); }};
}

void eraseDone(LoggerState& st, int record, int last) {
    serials::LogSerials& log = currentLog(st);
    log = afterErase(std::move(log), record, last);  // the same numbers in other places
}

}  // namespace logger
