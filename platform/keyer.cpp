/*
 * Turns the text of the CW keyer setting into a Setting, and a Setting into a keyer object.
 * settingOf fetches the text, parseSetting sorts it into a kind with its host, port or device, and
 * openKeyer builds the keyer to match. Text that makes no sense becomes Kind::invalid, whose
 * message travels on into a NoKeyer and reaches the operator as its notice. The rest is the bodies
 * of the two simple keyers and Platform's base methods, several of which hand out objects that do
 * nothing.
 */
#include "platform/keyer.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <system_error>
#include <utility>

#include "platform/cwdaemon.h"
#include "platform/platform.h"
#include "platform/winkeyer.h"

namespace cw {
namespace {

bool sameIgnoringCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

// Five digits at most keep v within 99999, so the sum cannot overflow; "00080" gives 80 and
// "065535" is refused for its length. port is written only on success.
bool parsePort(std::string_view text, int& port) {
    if (text.empty() || text.size() > 5) return false;
    int v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    if (v < 1 || v > 65535) return false;
    port = v;
    return true;
}

// "HOST", "HOST:PORT", "[V6]" or "[V6]:PORT" after "cwdaemon:".
bool parseAddress(std::string_view text, Setting& s) {
    // port stays empty when the text names none, and s.port then keeps its default.
    std::string_view host = text, port;
    if (!text.empty() && text.front() == '[') {
        size_t close = text.find(']');
        if (close == std::string_view::npos) return false;
        // For "[::1]:6789" close is 4, so the host is the 3 characters "::1" and rest is ":6789".
        host = text.substr(1, close - 1);
        std::string_view rest = text.substr(close + 1);
        if (!rest.empty()) {
            if (rest.front() != ':') return false;
            port = rest.substr(1);
            if (port.empty()) return false;
        }
    } else if (size_t colon = text.rfind(':'); colon != std::string_view::npos) {
        // The last colon starts the port, which is why an IPv6 address has to come in brackets.
        host = text.substr(0, colon);
        port = text.substr(colon + 1);
        if (port.empty()) return false;
    }
    if (!port.empty() && !parsePort(port, s.port)) return false;
    // Names and addresses only: the host is shown to the operator.
    if (host.size() > 64) return false;
    for (char c : host)
        if (!std::isalnum(static_cast<unsigned char>(c)) && std::string_view(".-_:%").find(c) == std::string_view::npos)
            return false;
    // An empty host keeps the default: ":7000" means localhost with port 7000.
    if (!host.empty()) s.host = std::string(host);
    return true;
}

}  // namespace

int clampWpm(int wpm) { return std::clamp(wpm, minWpm, maxWpm); }

Setting parseSetting(const char* value, std::string_view label) {
    Setting s;
    std::string_view v = value == nullptr ? std::string_view() : std::string_view(value);
    if (v.empty() || sameIgnoringCase(v, "off")) return s;
    if (sameIgnoringCase(v, "rig")) {
        s.kind = Setting::Kind::rig;
        return s;
    }
    constexpr std::string_view winkeyer = "winkeyer:";
    // The size must exceed the prefix, so "winkeyer:" without a device ends up as invalid.
    if (v.size() > winkeyer.size() && sameIgnoringCase(v.substr(0, winkeyer.size()), winkeyer)) {
        std::string_view device = v.substr(winkeyer.size());
        bool plain = device.size() <= 200 && std::all_of(device.begin(), device.end(), [](char c) {
            return static_cast<unsigned char>(c) > 0x20 && static_cast<unsigned char>(c) < 0x7f;
        });
        if (plain) {
            s.kind = Setting::Kind::winkeyer;
            s.device = std::string(device);
            return s;
        }
    }
    constexpr std::string_view daemon = "cwdaemon";
    if (v.size() >= daemon.size() && sameIgnoringCase(v.substr(0, daemon.size()), daemon)) {
        std::string_view rest = v.substr(daemon.size());
        // Only a colon may follow the name: "cwdaemon2" passes the prefix test but is refused
        // here.
        if (rest.empty() || (rest.front() == ':' && parseAddress(rest.substr(1), s))) {
            s.kind = Setting::Kind::cwdaemon;
            return s;
        }
    }
    // parseAddress may have stored a port before it refused the host, so the setting starts
    // afresh.
    s = Setting{};
    s.kind = Setting::Kind::invalid;
    // Raw bytes from the environment never reach the screen: only what is printable, cut short.
    std::string shown;
    for (char c : v.substr(0, 20)) shown += std::isprint(static_cast<unsigned char>(c)) ? c : '?';
    s.problem = std::string(label) + "=" + shown + " is not cwdaemon[:HOST:PORT], winkeyer:DEVICE or rig";
    return s;
}

Setting settingOf(const conf::Settings& s) {
    const conf::Value& v = s.get("keyer.cw");
    if (!v) return Setting{};
    Setting k = parseSetting(v->c_str(), v.label());
    if (k.kind == Setting::Kind::invalid) k.notice = v.badNotice("no keyer");
    return k;
}

// A rig maker that is empty or returns null leads to a NoKeyer with a reason. Kind::none gets a
// NoKeyer without one, so a keyer that was not asked for raises no notice.
std::unique_ptr<Keyer> openKeyer(const Setting& setting, const RigKeyerMaker& rig) {
    switch (setting.kind) {
        case Setting::Kind::none:
            return std::make_unique<NoKeyer>();
        case Setting::Kind::cwdaemon:
            return std::make_unique<CwdaemonKeyer>(setting.host, setting.port);
        case Setting::Kind::winkeyer:
            return std::make_unique<WinKeyer>(setting.device);
        case Setting::Kind::rig:
            if (rig) {
                if (auto k = rig()) return k;
            }
            return std::make_unique<NoKeyer>("KESTREL_CW=rig: no radio keyer available");
        case Setting::Kind::invalid:
            break;
    }
    return std::make_unique<NoKeyer>(setting.problem, setting.notice);
}

// reason_ is declared before notice_ and so is already set when notice_ copies it; the parameter
// reason has been moved from by then.
NoKeyer::NoKeyer(std::string reason, std::string notice)
    : reason_(std::move(reason)), notice_(notice.empty() ? reason_ : std::move(notice)) {}

std::string NoKeyer::takeNotice() { return std::exchange(notice_, {}); }

std::string NoKeyer::describe() const { return reason_.empty() ? "no CW keyer (KESTREL_CW not set)" : reason_; }

void ScriptedKeyer::changeLink(Link to, std::string text) {
    state = to;
    notice_ = std::move(text);
}

void ScriptedKeyer::send(std::string_view text) {
    sent.emplace_back(text);
    keying = true;
}

void ScriptedKeyer::abort() {
    ++aborts;
    keying = false;
}

void ScriptedKeyer::setSpeed(int wpm) {
    wpm_ = clampWpm(wpm);
    speeds.push_back(wpm_);
}

std::string ScriptedKeyer::takeNotice() { return std::exchange(notice_, {}); }

}  // namespace cw

namespace plat {

std::future<void> Platform::runAside(std::function<void()> work) {
    try {
        // work is copied into the task, so the handler below can still call it. The future from
        // std::async waits for the work in its destructor, so a caller that must not wait has to
        // keep it.
        return std::async(std::launch::async, work);
    } catch (const std::system_error&) {
        // No thread to be had: the work is done now, late but not lost.
        work();
        // The caller gets a future that is already ready. An exception from work passes straight
        // to the caller on this path instead of being kept in the future.
        std::promise<void> done;
        done.set_value();
        return done.get_future();
    }
}

// One object serves every Platform that does not override this, so a speed set through one is seen
// through the others.
cw::Keyer& Platform::keyer() {
    static cw::NoKeyer none;
    return none;
}

voice::VoiceKeyer& Platform::voice() {
    static voice::NoVoice none;
    return none;
}

net::FeedSender& Platform::feed() {
    static net::NoFeed none;
    return none;
}

net::ScorePoster& Platform::scoreboard() {
    static net::NoPoster none;
    return none;
}

bool Platform::openRig(const radio::RadioChoice&, std::string& error) {
    error = "no radio can be reached from here";
    return false;
}

bool Platform::openStation(const station::Choice&, std::string& error) {
    error = "no station link can be reached from here";
    return false;
}

}  // namespace plat
