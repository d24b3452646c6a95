#include "platform/voice.h"

#include <strings.h>

#include <utility>

namespace voice {
namespace {

// A device name as the settings may give it: printable, no blanks, not too long.
bool plainName(std::string_view s) {
    if (s.empty() || s.size() > 200) return false;
    for (char c : s)
        if (static_cast<unsigned char>(c) <= 0x20 || static_cast<unsigned char>(c) >= 0x7f) return false;
    return true;
}

bool wholeNumber(std::string_view s, int most, int& out) {
    if (s.empty() || s.size() > 4) return false;
    int v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    if (v > most) return false;
    out = v;
    return true;
}

// A value the device cannot use: told on row 10; a variable stops the start instead.
void refuse(Setting& s, const conf::Value& v, std::string_view outcome, std::string_view expected) {
    if (v.fromEnvironment())
        s.refused.push_back(v.label() + "=" + v.text.substr(0, 20) + " is not " + std::string(expected));
    else
        s.problems.push_back(v.badNotice(outcome));
}

}  // namespace

Setting settingOf(const conf::Settings& settings) {
    Setting s;
    for (auto [name, target] : {std::pair{"voice.output", &s.output}, std::pair{"voice.input", &s.input}}) {
        const conf::Value& v = settings.get(name);
        if (!v || v->empty()) continue;
        if (plainName(*v))
            *target = *v;
        else
            refuse(s, v, "the default device", "an ALSA device or wav:FILE");
    }
    if (const conf::Value& v = settings.get("voice.ptt"); v && !v->empty()) {
        if (strcasecmp(v->c_str(), "radio") == 0)
            s.ptt = Setting::Ptt::radio;
        else if (strcasecmp(v->c_str(), "cwdaemon") == 0)
            s.ptt = Setting::Ptt::cwdaemon;
        else if (strcasecmp(v->c_str(), "none") == 0 || strcasecmp(v->c_str(), "vox") == 0)
            s.ptt = Setting::Ptt::none;
        else
            refuse(s, v, "PTT through the radio", "radio, cwdaemon or none");
    }
    if (const conf::Value& v = settings.get("voice.cq_repeat"); v && !v->empty()) {
        if (strcasecmp(v->c_str(), "off") == 0)
            s.cqRepeatSeconds = 0;
        else if (!wholeNumber(*v, maxRepeatSeconds, s.cqRepeatSeconds))
            refuse(s, v, "no auto-CQ", "seconds from 0 to 600, or off");
    }
    return s;
}

std::vector<ScriptedVoice::Call> ScriptedVoice::callsOf(std::string_view what) const {
    std::vector<Call> out;
    for (const Call& c : calls)
        if (c.what == what) out.push_back(c);
    return out;
}

void ScriptedVoice::play(int key, const std::string& path) {
    calls.push_back({"play", key, path});
    now = Status{State::playing, key, 0, 0};
}

void ScriptedVoice::stop() {
    calls.push_back({"stop", 0, {}});
    if (now.state == State::playing) now = {};
}

void ScriptedVoice::record(int key, const std::string& path) {
    calls.push_back({"record", key, path});
    now = Status{State::recording, key, level, 0};
}

void ScriptedVoice::finishRecording() {
    calls.push_back({"finish", now.key, {}});
    now = {};
}

std::string ScriptedVoice::takeNotice() { return std::exchange(notice, {}); }

}  // namespace voice
