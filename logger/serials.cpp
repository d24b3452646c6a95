#include "logger/serials.h"

#include "common/rules.h"
#include "logger/contactrules.h"

namespace logger {
namespace {

// Where the number stands on the entry line: a blank after the sent report's field.
int pendingColumn(const LoggerState& st) { return 42 + reportLength(st) + 1; }

void holdAll(serials::Counter& c, const sidefile::SideLog& log, bool hold) {
    for (int n = 1; n < log.end(); ++n) {
        const int s = serials::serialOf(log, n);
        if (hold)
            c.hold(s);
        else
            c.release(s);
    }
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
}

// Every log's numbers, read once: the highest of them all gives the next. The repair has made
// again each side file it could not read, and told of one it could not write.
void holdSerials(LoggerState& st, const sidefile::SideLog& log) { holdAll(st.sentSerials.counter, log, true); }

bool sendsSerials(const LoggerState& st) { return serials::sendsSerials(st.sentSerials.choice, stationCall(st)); }

int pendingSerial(const LoggerState& st) { return sendsSerials(st) ? st.sentSerials.counter.next() : 0; }

void drawPendingSerial(const LoggerState& st) {
    if (int s = pendingSerial(st)) text::put(st.io.screen, 11, pendingColumn(st), 15, rules::serialText(s));
}

void giveSerial(sidefile::Entry& line, int serial) { line.serial = serials::serialValue(serial); }

void deleteSerial(const LoggerState& st, sidefile::Entry& line) {
    const int s = serials::serialOf(line);
    if (s != 0 && s == st.sentSerials.counter.highest()) line.serial.clear();
}

void lineReplaced(LoggerState& st, const std::optional<sidefile::Entry>& before, const sidefile::Entry& after) {
    serials::Counter& c = st.sentSerials.counter;
    c.hold(serials::serialOf(after));  // first: a number on both lines is never let go between
    c.release(serials::serialOf(before));
}

void linesReplaced(LoggerState& st, const sidefile::SideLog& before, const sidefile::SideLog& after) {
    holdAll(st.sentSerials.counter, after, true);
    holdAll(st.sentSerials.counter, before, false);
}

}  // namespace logger
