#include "prep/adif.h"

#include <charconv>

#include "common/rules.h"
#include "common/serials.h"
#include "prep/cabrillo3.h"
#include "prep/strings.h"

namespace prep {

namespace {

// Hz as MHz with at least three decimals: 14025000 gives "14.025", 14025500 "14.0255".
std::string megahertz(int64_t hz) {
    // The padding keeps leading zeros: 7005000 leaves 5000, which becomes "005000" and then
    // "7.005". A negative hz would break this.
    std::string fraction = std::to_string(hz % 1000000);
    fraction.insert(0, 6 - fraction.size(), '0');
    while (fraction.size() > 3 && fraction.back() == '0') fraction.pop_back();
    return std::to_string(hz / 1000000) + "." + fraction;
}

// "2024-12-28" gives "20241228", the form of an ADIF date.
std::string dateDigits(std::string_view contestDate) {
    std::string out;
    for (char c : contestDate)
        if (c != '-') out.push_back(c);
    return out;
}

// adifField() appended to out.
void appendField(std::string& out, std::string_view name, std::string_view value) {
    if (value.empty()) return;
    char length[24];
    // "14.025" under FREQ gives "<FREQ:6>14.025 ". The length is written before makePrintable
    // runs, so that function must keep the number of bytes the same.
    const auto end = std::to_chars(length, length + sizeof length, value.size()).ptr;
    out += '<';
    out += name;
    out += ':';
    out.append(length, end);
    out += '>';
    const size_t start = out.size();
    out += value;
    makePrintable(out, start);
    out += ' ';
}

// The fields every record of the station repeats, written out once.
struct StationFields {
    std::string contestDate;    // as the entry answers give it
    std::string contestDigits;  // without its dashes
    std::string date;  // QSO_DATE
    std::string sent;  // STX_STRING
    std::string tail;  // CONTEST_ID to the end of the record
    explicit StationFields(const EntryInfo& e)
        : contestDate(e.contestDate), contestDigits(token(dateDigits(e.contestDate))) {
        appendField(date, "QSO_DATE", contestDigits);
        // A station that sends serial numbers sends no province, and is in none.
        if (!e.sendsSerials) appendField(sent, "STX_STRING", ownProvince(e));
        appendField(tail, "CONTEST_ID", "RAC-" + std::string(cabrillo3Contest(e)));
        appendField(tail, "STATION_CALLSIGN", token(e.chiefCall));
        // Who logged each contact of a multi-operator entry is not recorded.
        appendField(tail, "OPERATOR", e.multiOperator() ? "" : token(e.chiefCall));
        if (!e.sendsSerials) appendField(tail, "MY_STATE", rules::currentAbbreviation(e.province));
        tail += "<EOR>";
        tail += crlf;
    }
};

void appendRecord(std::string& out, const StationFields& s, const LoggedContact& c) {
    const WorkedStation w = workedStation(c.record);
    const BandFacts* band = bandFacts(logBand(c.logName));
    const std::optional<int64_t> hz = radioFrequencyHz(c);
    appendField(out, "CALL", token(w.call));
    // The contest's date, written out once, unless the side line gives the day of the save.
    const std::string date = token(dateDigits(qsoDate(c, s.contestDate)));
    if (date == s.contestDigits)
        out += s.date;
    else
        appendField(out, "QSO_DATE", date);
    appendField(out, "TIME_ON", token(qsoTime(c.record.time)));
    appendField(out, "BAND", band ? band->adifBand : std::string_view{});
    appendField(out, "MODE", workedMode(c));
    appendField(out, "FREQ", hz ? megahertz(*hz) : "");
    appendField(out, "RST_SENT", token(c.record.sent));
    appendField(out, "RST_RCVD", token(w.report));
    if (const int serial = serials::serialOf(c.side); serial > 0)
        appendField(out, "STX", std::to_string(serial));
    else
        out += s.sent;
    if (w.province) {
        appendField(out, "SRX_STRING", w.exchange);
        appendField(out, "STATE", w.exchange);
    } else if (w.serial && allDigits(w.exchange)) {
        appendField(out, "SRX", w.exchange);
    } else {
        appendField(out, "SRX_STRING", token(w.exchange));
    }
    out += s.tail;
}

}  // namespace

std::string adifField(std::string_view name, std::string_view value) {
    std::string out;
    appendField(out, name, value);
    return out;
}

std::string adifHeader(std::string_view timestamp) {
    // The header has to open with something other than '<', or a reader takes the file to have no
    // header.
    std::string out = "ADIF export of a RAC contest log by Kestrel Tally-Up";
    out += crlf;
    appendField(out, "ADIF_VER", adifVersion);
    appendField(out, "PROGRAMID", "Kestrel Tally-Up");
    appendField(out, "PROGRAMVERSION", versionText);
    appendField(out, "CREATED_TIMESTAMP", timestamp);
    out += "<EOH>";
    out += crlf;
    return out;
}

// Formats the station's fields afresh on each call; adifText shares them across a whole log.
std::string adifRecord(const EntryInfo& e, const LoggedContact& c) {
    std::string out;
    appendRecord(out, StationFields(e), c);
    return out;
}

std::string adifText(const EntryInfo& e, const std::vector<LoggedContact>& contacts, std::string_view timestamp) {
    const StationFields station(e);
    std::string out = adifHeader(timestamp);
    // 260 bytes a record is only an estimate to save reallocations; longer records still fit.
    out.reserve(out.size() + 260 * contacts.size());
    for (const LoggedContact* c : inTimeOrder(contacts)) appendRecord(out, station, *c);
    return out;
}

}  // namespace prep
