#include "logger/cwkeys.h"

#include "common/rules.h"
#include "logger/contactrules.h"
#include "logger/devices.h"
#include "logger/notice.h"
#include "logger/screen.h"
#include "logger/serials.h"
#include "logger/voicekeys.h"

namespace logger {
namespace {

constexpr int cqKey = 2;

// Our province in the spelling sent today ("ON"); empty where the call does not say it.
std::string ourProvince(const std::string& myCall) {
    int p = rules::provinceOf(myCall, "", "");
    return p == rules::noProvince ? "" : std::string(rules::provinceTexts[static_cast<size_t>(p)].current);
}

// The call is the one being entered once the call field is done with; in the call field it is
// what has been typed so far. The report is what the sent-report field holds as the key is
// pressed there, else the one taken.
cwfiles::Context contextOf(const LoggerState& st, const Field& f) {
    std::string call = st.call.call;
    if (call.empty() && st.inCallField) call = f.text.substr(0, static_cast<size_t>(f.position));
    const bool inSentReport = !st.inCallField && f.row == 11 && f.col == sentReportCol;
    std::string report = inSentReport ? f.text.substr(0, static_cast<size_t>(f.position)) : st.contact.sent;
    std::string me = stationCall(st);
    const int serial = pendingSerial(st);
    return cwfiles::Context{me, call, ourProvince(me), report, serial ? rules::serialText(serial) : ""};
}

}  // namespace

void setUpKeyer(LoggerState& st) {
    for (std::string& p : voice::settingOf(st.io.settings).problems) st.deviceNews.waiting.push_back(std::move(p));
    cw::Keyer& keyer = st.io.keyer();
    if (keyer.link() == cw::Link::none) return;
    const std::string userDir = st.io.userConfigDir();
    if (!userDir.empty()) {
        if (FileError e = cwfiles::ensureUserFile(userDir); e != FileError::none)
            st.keyer.problems.push_back(std::string(cwfiles::messagesFileName) + " not written in " + userDir +
                                        " (error " + std::to_string(errorCode(e)) + ")");
    }
    cwfiles::Loaded loaded = cwfiles::load(userDir, st.dir);
    st.keyer.messages = loaded.messages;
    for (std::string& p : loaded.problems) st.keyer.problems.push_back(std::move(p));
    if (!st.keyer.problems.empty()) st.deviceNews.waiting.push_back("CW messages: a file not used (see ALT I)");
    keyer.setSpeed(cw::clampWpm(cwfiles::loadSpeed(st.io.userStateDir()).value_or(cw::defaultWpm)));
}

bool keyerInUse(const LoggerState& st) { return !st.phoneLog && st.io.keyer().link() != cw::Link::none; }

KeyOutcome sendMessage(LoggerState& st, const Field& f, int fkey) {
    if (!keyerInUse(st)) return KeyOutcome::notHot;
    cwfiles::Expanded message = cwfiles::expand(st.keyer.messages, fkey, contextOf(st, f));
    if (!message.ok()) {
        errorTone(st);
        tellNow(st, "F" + std::to_string(fkey) + ": " + message.problem);
        return KeyOutcome::stay;
    }
    if (message.text.empty()) return KeyOutcome::stay;  // the key was set to send nothing
    cw::Keyer& keyer = st.io.keyer();
    if (keyer.sending()) keyer.abort();
    keyer.send(message.text);
    st.keyer.sendingKey = fkey;
    return KeyOutcome::stay;
}

KeyOutcome stopSending(LoggerState& st) {
    if (!keyerInUse(st)) return KeyOutcome::notHot;
    st.io.keyer().abort();
    st.keyer.sendingKey = 0;
    return KeyOutcome::stay;
}

KeyOutcome changeSpeed(LoggerState& st, int direction) {
    if (!keyerInUse(st)) return KeyOutcome::notHot;
    cw::Keyer& keyer = st.io.keyer();
    keyer.setSpeed(keyer.speed() + direction * cw::wpmStep);
    FileError e = cwfiles::saveSpeed(st.io.userStateDir(), keyer.speed());
    if (e != FileError::none && !st.keyer.speedNotSaved) {
        st.keyer.speedNotSaved = true;
        st.deviceNews.waiting.push_back("CW speed not remembered for the next run (error " +
                                        std::to_string(errorCode(e)) + ")");
    }
    return KeyOutcome::stay;
}

void stopCallingCq(LoggerState& st) {
    stopVoiceCq(st);
    if (st.keyer.sendingKey != cqKey || !keyerInUse(st)) return;
    cw::Keyer& keyer = st.io.keyer();
    if (keyer.sending()) keyer.abort();
    st.keyer.sendingKey = 0;
}

void followKeyer(LoggerState& st) {
    cw::Keyer& keyer = st.io.keyer();
    if (!keyer.takeBreakIn()) return;
    keyer.abort();
    st.keyer.sendingKey = 0;
}

}  // namespace logger
