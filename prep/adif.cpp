#include "prep/adif.h"

#include "prep/cabrillo3.h"
#include "prep/provinces.h"

namespace prep {

namespace {

const std::string crlf = "\r\n";

bool allDigits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// Hz as MHz with at least three decimals: 14025000 gives "14.025", 14025500 "14.0255".
std::string megahertz(int64_t hz) {
    std::string fraction = std::to_string(hz % 1000000);
    fraction.insert(0, 6 - fraction.size(), '0');
    while (fraction.size() > 3 && fraction.back() == '0') fraction.pop_back();
    return std::to_string(hz / 1000000) + "." + fraction;
}

std::string adifMode(std::string_view logMode) { return logMode == "PH" ? "SSB" : std::string(logMode); }

std::string dateDigits(std::string_view contestDate) {
    std::string out;
    for (char c : contestDate)
        if (c != '-') out.push_back(c);
    return out;
}

}  // namespace

std::string adifField(std::string_view name, std::string_view value) {
    if (value.empty()) return {};
    return "<" + std::string(name) + ":" + std::to_string(value.size()) + ">" + printable(value) + " ";
}

std::string adifHeader(std::string_view timestamp) {
    return "ADIF export of a RAC contest log by Kestrel Tally-Up" + crlf + adifField("ADIF_VER", adifVersion) +
           adifField("PROGRAMID", "Kestrel Tally-Up") + adifField("PROGRAMVERSION", versionText) +
           adifField("CREATED_TIMESTAMP", timestamp) + "<EOH>" + crlf;
}

std::string adifRecord(const EntryInfo& e, const LoggedContact& c) {
    const WorkedStation w = workedStation(c.record);
    const BandFacts* band = bandFacts(logBand(c.logName));
    const std::optional<int64_t> hz = radioFrequencyHz(c);
    std::string received;
    if (w.province) {
        received = adifField("SRX_STRING", w.exchange) + adifField("STATE", w.exchange);
    } else if (w.serial && allDigits(w.exchange)) {
        received = adifField("SRX", w.exchange);
    } else {
        received = adifField("SRX_STRING", token(w.exchange));
    }
    const std::optional<std::string_view> myState = racProvince(e.province);
    std::string out = adifField("CALL", token(w.call)) + adifField("QSO_DATE", token(dateDigits(e.contestDate))) +
                      adifField("TIME_ON", token(qsoTime(c.record.time))) +
                      adifField("BAND", band ? band->adifBand : std::string_view{}) +
                      adifField("MODE", adifMode(logMode(c.logName))) + adifField("FREQ", hz ? megahertz(*hz) : "") +
                      adifField("RST_SENT", token(c.record.sent)) + adifField("RST_RCVD", token(w.report)) +
                      adifField("STX_STRING", ownProvince(e)) + received +
                      adifField("CONTEST_ID", "RAC-" + std::string(cabrillo3Contest(e))) +
                      adifField("STATION_CALLSIGN", token(e.chiefCall)) +
                      // Who logged each contact of a multi-operator entry is not recorded.
                      adifField("OPERATOR", e.multiOperator() ? "" : token(e.chiefCall)) +
                      adifField("MY_STATE", myState ? *myState : std::string_view{});
    return out + "<EOR>" + crlf;
}

std::string adifText(const EntryInfo& e, const std::vector<LoggedContact>& contacts, std::string_view timestamp) {
    std::string out = adifHeader(timestamp);
    for (const LoggedContact* c : inTimeOrder(contacts)) out += adifRecord(e, *c);
    return out;
}

}  // namespace prep
