#include "logger/cwkeys.h"

#include <optional>

#include "common/rules.h"
#include "logger/callhelp.h"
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

// The call as the other station sends it: the one typed, not the call area a special prefix or
// a portable station's prefix put in its place for the score.
std::string callAsHeard(const CallAnalysis& a) {
    if (!a.savedCall.empty()) return a.savedCall;
    if (!a.baseCall.empty()) return a.baseCall + "/" + a.portablePrefix;
    return a.call;
}

// The call is the one being entered once the call field is done with; in the call field it is
// what has been typed so far. The report is what the sent-report field holds as a key is
// pressed there, else the one taken; an Enter's message (no field) takes the contact as it stands.
cwfiles::Context contextOf(const LoggerState& st, const Field* f) {
    std::string call = callAsHeard(st.call);
    if (call.empty() && st.inCallField && f) call = f->text.substr(0, static_cast<size_t>(f->position));
    const bool inSentReport = f && !st.inCallField && f->row == 11 && f->col == sentReportCol;
    std::string report = inSentReport ? f->text.substr(0, static_cast<size_t>(f->position)) : st.contact.sent;
    std::string me = stationCall(st);
    const int serial = pendingSerial(st);
    return cwfiles::Context{me, call, ourProvince(me), report, serial ? rules::serialText(serial) : ""};
}

// The key's message filled in; a macro without a value is told, and nothing is to be sent.
std::optional<std::string> expanded(LoggerState& st, int fkey, const Field* f) {
    cwfiles::Expanded message = cwfiles::expand(st.keyer.messages, fkey, contextOf(st, f));
    if (message.ok()) return message.text;
    errorTone(st);
    tellNow(st, "F" + std::to_string(fkey) + ": " + message.problem);
    return std::nullopt;
}

void send(LoggerState& st, int fkey, const std::string& text) {
    if (text.empty()) return;  // the key was set to send nothing
    cw::Keyer& keyer = st.io.keyer();
    if (keyer.sending()) keyer.abort();
    keyer.send(text);
    st.keyer.sendingKey = fkey;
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
    if (std::optional<std::string> text = expanded(st, fkey, &f)) send(st, fkey, *text);
    return KeyOutcome::stay;
}

int enterKey(bool run, EnterPoint at) {
    switch (at) {
        case EnterPoint::emptyCall: return run ? 2 : 0;
        case EnterPoint::call: return run ? 3 : 6;
        case EnterPoint::save: return run ? 4 : 3;
    }
    return 0;
}

PreparedMessage prepareEnterMessage(LoggerState& st, EnterPoint at) {
    const EntryStyle& style = entryStyle(st);
    const int fkey = style.enterSends ? enterKey(style.run, at) : 0;
    if (fkey == 0) return {};
    // In a phone log the voice keyer plays the key's recording, where there is one.
    if (st.phoneLog) return voiceRecorded(st, fkey) ? PreparedMessage{fkey, {}, true} : PreparedMessage{};
    if (!keyerInUse(st)) return {};
    std::optional<std::string> text = expanded(st, fkey, nullptr);
    return text ? PreparedMessage{fkey, *text, false} : PreparedMessage{};
}

void sendPrepared(LoggerState& st, const PreparedMessage& m) {
    if (m.fkey == 0) return;
    if (m.voice)
        playVoice(st, m.fkey);
    else
        send(st, m.fkey, m.text);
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
    // The speed is read back from the keyer, so what is saved is what the keyer holds and not the
    // sum asked for.
    FileError e = cwfiles::saveSpeed(st.io.userStateDir(), keyer.speed());
    // The flag keeps further presses of the speed keys from queueing the same notice again.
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
