/*
 * Builds the feed's XML datagrams as strings from the data handed in. Each message builder opens a
 * Doc under a root name, appends elements in a fixed order and closes it under the same name.
 * contactInfo and contactReplace take their common part from contactFields, while contactDelete
 * and radioInfo write their own lists. No state outlives a call, so the builders can run in any
 * order.
 */
#include "logger/feedtext.h"

#include <array>
#include <utility>

#include "common/strings.h"

namespace feed {
namespace {

// The views point at string literals, so what bandOf returns stays valid for the life of the
// program.
constexpr std::array<std::pair<std::string_view, std::string_view>, 8> bands = {{
    {"160", "1.8"}, {"80", "3.5"}, {"40", "7"}, {"20", "14"}, {"15", "21"}, {"10", "28"}, {"6", "50"}, {"2", "144"},
}};

// tag and flag return the Doc itself, so the order of a chain is the order of the elements.
struct Doc {
    std::string out;
    explicit Doc(std::string_view root) : out("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<" + std::string(root) + ">\n") {}
    // Only value is escaped; name goes out as given, so it must already be a valid XML element
    // name.
    Doc& tag(std::string_view name, std::string_view value) {
        out += "\t<" + std::string(name) + ">" + strings::xmlText(value) + "</" + std::string(name) + ">\n";
        return *this;
    }
    Doc& tag(std::string_view name, int64_t value) { return tag(name, std::to_string(value)); }
    Doc& flag(std::string_view name, bool value) { return tag(name, value ? "True" : "False"); }
    // Doc does not keep its root name, so root must repeat the one given to the constructor or the
    // XML is not well formed.
    std::string end(std::string_view root) { return out + "</" + std::string(root) + ">\n"; }
};

// The fields contactinfo and contactreplace share, in the feed's order.
void contactFields(Doc& d, const Contact& c) {
    // A frequency of 0 goes out as 0 in rxfreq and txfreq and sets RadioInterfaced to 0. An empty
    // serial number becomes "0", so sntnr and rcvnr are never blank.
    d.tag("app", c.app)
        .tag("contestname", c.contestName)
        .tag("contestnr", "1")
        .tag("timestamp", c.timestamp)
        .tag("mycall", c.myCall)
        .tag("band", c.band)
        .tag("rxfreq", c.frequency10Hz)
        .tag("txfreq", c.frequency10Hz)
        .tag("operator", c.operatorCall)
        .tag("mode", c.mode)
        .tag("call", c.call)
        .tag("countryprefix", "")
        .tag("wpxprefix", "")
        .tag("stationprefix", c.myCall)
        .tag("continent", "")
        .tag("snt", c.sent)
        .tag("sntnr", c.sentNumber.empty() ? "0" : c.sentNumber)
        .tag("rcv", c.received)
        .tag("rcvnr", c.receivedNumber.empty() ? "0" : c.receivedNumber)
        .tag("gridsquare", "")
        .tag("exchange1", c.exchange)
        .tag("section", c.exchange)
        .tag("comment", "")
        .tag("qth", "")
        .tag("name", "")
        .tag("power", "")
        .tag("misctext", "")
        .tag("zone", "0")
        .tag("prec", "")
        .tag("ck", "0")
        .tag("ismultiplier1", c.multiplier ? "1" : "0")
        .tag("ismultiplier2", "0")
        .tag("ismultiplier3", "0")
        .tag("points", c.points)
        .tag("radionr", "1")
        .tag("run1run2", "1")
        .tag("RoverLocation", "")
        .tag("RadioInterfaced", c.frequency10Hz > 0 ? "1" : "0")
        .tag("NetworkedCompNr", "0")
        .flag("IsOriginal", true)
        .tag("NetBiosName", c.stationName)
        .tag("IsRunQSO", c.run ? "1" : "0")
        .tag("StationName", c.stationName)
        .tag("ID", c.id)
        .flag("IsClaimedQso", true);
}

}  // namespace

std::string_view bandOf(std::string_view metres) {
    // The whole text must match: "20" gives "14", while "20m" or "30" finds no entry.
    for (const auto& [m, mhz] : bands)
        if (m == metres) return mhz;
    return {};
}

std::string contactInfo(const Contact& c) {
    Doc d("contactinfo");
    contactFields(d, c);
    return d.end("contactinfo");
}

std::string contactReplace(const Contact& c, std::string_view oldCall, std::string_view oldTimestamp) {
    Doc d("contactreplace");
    contactFields(d, c);
    d.tag("oldcall", oldCall).tag("oldtimestamp", oldTimestamp);
    return d.end("contactreplace");
}

// Writes its own eight elements, so an element added to contactFields does not reach this message.
std::string contactDelete(const Contact& c) {
    Doc d("contactdelete");
    d.tag("app", c.app)
        .tag("timestamp", c.timestamp)
        .tag("call", c.call)
        .tag("contestnr", "1")
        .tag("mycall", c.myCall)
        .tag("band", c.band)
        .tag("StationName", c.stationName)
        .tag("ID", c.id);
    return d.end("contactdelete");
}

// The one frequency fills both Freq and TXFreq, in keeping with IsSplit fixed at False.
std::string radioInfo(const Radio& r) {
    Doc d("RadioInfo");
    d.tag("app", r.app)
        .tag("StationName", r.stationName)
        .tag("RadioNr", "1")
        .tag("Freq", r.frequency10Hz)
        .tag("TXFreq", r.frequency10Hz)
        .tag("Mode", r.mode)
        .tag("OpCall", r.operatorCall)
        .flag("IsRunning", r.running)
        .tag("FocusEntry", "0")
        .tag("Antenna", "0")
        .tag("Rotors", "")
        .tag("FocusRadioNr", "1")
        .flag("IsStereo", false)
        .flag("IsSplit", false)
        .tag("ActiveRadioNr", "1")
        .flag("IsTransmitting", false)
        .tag("FunctionKeyCaption", "")
        .tag("RadioName", r.radioName)
        .flag("IsConnected", r.connected);
    return d.end("RadioInfo");
}

}  // namespace feed
