/*
 * Turns the radio settings, or failing them the numbers of Presband.dat, into one RadioChoice or
 * an error text. chooseRig checks follow first, then sends a set rig other than "none" through
 * settingChoice to the rigctld or serial parser, and an unset one to presbandChoice. An empty
 * result with an empty error means that no radio was asked for; with an error text it means a bad
 * setting, so error has to start out cleared.
 */
#include "platform/rigsettings.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/format.h"

namespace radio {
namespace {

constexpr std::string_view rigctldWord = "rigctld";
constexpr std::string_view rigForms = "rigctld, rigctld:HOST:PORT, MODEL:DEVICE[:BAUD] or none";
constexpr std::array<int, 12> serialSpeeds = {300,   600,   1200,  2400,   4800,   9600,
                                              19200, 38400, 57600, 115200, 230400, 460800};
constexpr size_t shownValueLength = 40;

struct PresbandRadio {
    int hamlibModel;
    int baud;  // 0: the backend's own
};
// By Presband.dat's model index 1 to 3. The IC-735 backend would start at 9600 baud; the
// IC-731's CI-V port runs at 1200.
constexpr std::array<PresbandRadio, 3> presbandRadios = {{
    {hamlibTs850, 0},
    {hamlibIc735, 1200},
    {hamlibFt1000d, 0},
}};

// What chose the radio, for ALT I: the variable, or the settings file and its line.
std::string originOf(const std::string& label) {
    const size_t colon = label.find(": ");
    return colon == std::string::npos ? label : label.substr(0, colon);
}

// A value as the operator typed it, made safe for the screen and short enough for one row.
std::string shown(std::string_view value) {
    std::string out = "\"";
    for (char c : value.substr(0, shownValueLength)) {
        unsigned char u = static_cast<unsigned char>(c);
        out += u >= 0x20 && u < 0x7f ? c : '?';
    }
    if (value.size() > shownValueLength) out += "...";
    return out + "\"";
}

// The number must fill the whole of s: empty text, "4800x", "-1" and a number too big for int give
// nothing. 0 passes, and callers that cannot use it refuse it themselves.
std::optional<int> wholeNumber(std::string_view s) {
    int v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc() || end != s.data() + s.size() || v < 0) return std::nullopt;
    return v;
}

// Empty parts are kept, so "2009::4800" gives three, the middle one empty. The parts are views
// into the text of s and last no longer than it.
std::vector<std::string_view> splitAtColons(std::string_view s) {
    std::vector<std::string_view> parts;
    for (;;) {
        size_t colon = s.find(':');
        parts.push_back(s.substr(0, colon));
        if (colon == std::string_view::npos) return parts;
        s.remove_prefix(colon + 1);
    }
}

// "rigctld" or "rigctld:HOST:PORT"; HOST may itself hold colons (an IPv6 address).
std::optional<RadioChoice> rigctldChoice(std::string_view value, const std::string& label, std::string& error) {
    RadioChoice c{hamlibNetRigctl, defaultRigctld, 0, originOf(label)};
    if (value == rigctldWord) return c;
    // Relies on settingChoice having seen the colon after the word; the + 1 skips it.
    std::string_view address = value.substr(rigctldWord.size() + 1);
    // The last colon parts the port off, so "::1:4532" has host "::1" and port 4532; a colon at
    // position 0 means an empty host and is refused.
    size_t colon = address.rfind(':');
    std::optional<int> port;
    if (colon != std::string_view::npos && colon > 0) port = wholeNumber(address.substr(colon + 1));
    if (!port || *port < 1 || *port > 65535) {
        error = label + "=" + shown(value) + ": expected rigctld:HOST:PORT (a port from 1 to 65535)";
        return std::nullopt;
    }
    c.port = std::string(address);
    return c;
}

std::optional<RadioChoice> serialChoice(std::string_view value, const std::string& label, std::string& error) {
    std::vector<std::string_view> parts = splitAtColons(value);
    const std::string named = label + "=" + shown(value) + ": ";
    if (parts.size() < 2 || parts.size() > 3 || parts[1].empty()) {
        error = named + "expected " + std::string(rigForms);
        return std::nullopt;
    }
    std::optional<int> model = wholeNumber(parts[0]);
    if (!model || *model == 0) {
        error = named + shown(parts[0]) + " is not a hamlib model number (rigctl -l lists them)";
        return std::nullopt;
    }
    RadioChoice c{*model, std::string(parts[1]), 0, originOf(label)};
    if (parts.size() == 3) {
        std::optional<int> baud = wholeNumber(parts[2]);
        bool known = false;
        for (int s : serialSpeeds) known = known || (baud && *baud == s);
        // An unreadable baud leaves known false, so *baud is read below only when it holds a
        // value. A trailing colon gives an empty third part and ends here too.
        if (!known) {
            error = named + shown(parts[2]) + " is not a serial speed (300 to 460800 baud)";
            return std::nullopt;
        }
        c.baud = *baud;
    }
    return c;
}

std::optional<RadioChoice> settingChoice(const conf::Value& v, std::string& error) {
    const std::string label = v.label();
    if (*v == rigctldWord || v->starts_with(std::string(rigctldWord) + ":")) return rigctldChoice(*v, label, error);
    return serialChoice(*v, label, error);
}

std::optional<RadioChoice> presbandChoice(const RigInputs& in, std::string& error) {
    double m = in.presbandModel;
    if (m == 0) return std::nullopt;
    // Fractions and out-of-range numbers stop here, before the cast to an index: model 1 reads
    // entry 0, model 3 entry 2.
    if (m != std::floor(m) || m < 1 || m > static_cast<double>(presbandRadios.size())) {
        error = "Presband.dat: radio model " + numtext::shortest(m) + " is not 0 to 3; no radio";
        return std::nullopt;
    }
    const PresbandRadio& r = presbandRadios[static_cast<size_t>(m) - 1];
    RadioChoice c{r.hamlibModel, "", r.baud, "Presband.dat"};
    // A device set by the operator replaces the COM port, whose number is then not checked.
    if (in.device) {
        c.port = *in.device;
        return c;
    }
    double com = in.comPort;
    if (com != std::floor(com) || com < 1 || com > 256) {
        error = "Presband.dat: COM port " + numtext::shortest(com) + " is not 1 to 256; no radio";
        return std::nullopt;
    }
    c.port = "/dev/ttyS" + std::to_string(static_cast<int>(com) - 1);
    return c;
}

}  // namespace

// Leaves presbandModel and comPort at 0 for the caller to fill; at 0, an unset rig means no radio.
RigInputs rigInputs(const conf::Settings& s) {
    RigInputs in;
    in.rig = s.get("radio.rig");
    in.device = s.get("radio.device");
    in.follow = s.get("radio.follow");
    return in;
}

RigSetup chooseRig(const RigInputs& in, std::string& error) {
    RigSetup setup;
    error.clear();
    if (in.follow) {
        if (*in.follow == "off" || *in.follow == "OFF") {
            setup.follow = false;
        } else if (*in.follow != "on" && *in.follow != "ON") {
            // A bad follow value ends the choice here, so even a good rig setting gives no radio.
            error = in.follow.label() + "=" + shown(*in.follow) + ": expected on or off";
            setup.notice = in.follow.badNotice("no radio");
            return setup;
        }
    }
    if (in.rig && *in.rig == "none") return setup;
    std::optional<RadioChoice> choice = in.rig ? settingChoice(in.rig, error) : presbandChoice(in, error);
    if (error.empty()) setup.radio = std::move(choice);
    else setup.notice = in.rig ? in.rig.badNotice("no radio") : error;
    return setup;
}

}  // namespace radio
