/*
 * Builds the Cabrillo 3.0 text: a header of category and address tags, then the contacts in time
 * order. cabrillo3Text() works out the station's own columns once and shares them among the lines,
 * while everything about a contact is worked out line by line. Fields are padded to a least width
 * but never cut, so a long one moves the rest of its line to the right. The mode category comes
 * from the contacts and the other categories from the entry, which is why the header needs both.
 */
#include "prep/cabrillo3.h"

#include <cstdio>

#include "common/logfiles.h"
#include "common/rules.h"
#include "common/serials.h"
#include "prep/strings.h"

namespace prep {

namespace {

// At least width characters: a longer text stays whole, since the fields are told apart by
// the blanks between them.
void appendLeft(std::string& out, std::string_view text, size_t width) {
    out.append(text);
    if (text.size() < width) out.append(width - text.size(), ' ');
}

void appendRight(std::string& out, std::string_view text, size_t width) {
    // The test comes before the subtraction because the sizes are unsigned; a text as long as
    // width or longer gets no blanks.
    if (text.size() < width) out.append(width - text.size(), ' ');
    out.append(text);
}

// kHz for HF, the band designator for 6 m and 2 m; the band's own frequency without a radio's.
std::string frequencyColumn(const LoggedContact& c) {
    const BandFacts* band = bandFacts(logBand(c.logName));
    if (!band) return {};
    // For these bands a radio's frequency is not even looked at.
    if (band->designator) return std::string(band->cabrillo);
    // Adding 500 before the division rounds to the nearest kHz: 7030500 Hz gives 7031, and 7030499
    // Hz gives 7030.
    if (std::optional<int64_t> hz = radioFrequencyHz(c)) return std::to_string((*hz + 500) / 1000);
    return std::string(band->cabrillo);
}

// What every line of the station repeats, worked out once.
struct StationColumns {
    std::string call;
    std::string date;
    std::string province;
    // The date is the fallback handed to qsoDate() for each contact, and the province is used on
    // the lines that send no serial number.
    explicit StationColumns(const EntryInfo& e) : call(token(e.chiefCall)), date(token(e.contestDate)), province(ownProvince(e)) {}
};

// Every text from the record goes through token(), so the line needs no other cleaning.
void appendCabrillo3Line(std::string& out, const StationColumns& s, const LoggedContact& c) {
    // Marks the start of this line, so that taking off blanks at the end cannot reach into the
    // text before it.
    const size_t start = out.size();
    const WorkedStation w = workedStation(c.record);
    out += "QSO: ";
    appendRight(out, frequencyColumn(c), 5);
    out += ' ';
    out += token(logMode(c.logName));
    out += ' ';
    appendRight(out, token(qsoDate(c, s.date)), 10);
    out += ' ';
    out += token(qsoTime(c.record.time));
    out += ' ';
    appendLeft(out, s.call, 13);
    out += ' ';
    appendLeft(out, token(c.record.sent), 3);
    out += ' ';
    // The exchange sent: the contact's serial number where it was sent one, else the province.
    const int serial = serials::serialOf(c.side);
    appendLeft(out, serial > 0 ? rules::serialText(serial) : s.province, 6);
    out += ' ';
    appendLeft(out, token(w.call), 13);
    out += ' ';
    appendLeft(out, token(w.report), 3);
    out += ' ';
    // The last field needs no padding, as nothing follows it; if it is empty, the padding of the
    // report before it is taken off as well.
    out += token(w.exchange);
    while (out.size() > start && out.back() == ' ') out.pop_back();
}

}  // namespace

std::string categoryBand(const EntryInfo& e) {
    // A multi-operator entry is "ALL" whatever band answer it still holds, because only a single
    // operator's band class counts.
    if (e.multiOperator() || e.bandClass != "S") return "ALL";
    return token(e.singleBand) + "M";
}

// Code 7 asks for no power; it is entered as high power.
std::string_view categoryPower(const EntryInfo& e) {
    // The view returned is of the literal, not of e.powerWord, so it stays valid after the entry
    // changes. A word that matches none, such as "ANY", falls through to "HIGH".
    for (std::string_view p : {"HIGH", "LOW", "QRP"})
        if (e.powerWord == p) return p;
    return "HIGH";
}

std::string_view categoryMode(const std::vector<LoggedContact>& contacts) {
    bool phone = false, cw = false;
    for (const LoggedContact& c : contacts) {
        std::string mode = logMode(c.logName);
        phone = phone || mode == "PH";
        cw = cw || mode == "CW";
    }
    // Equal flags mean both modes or neither, so an empty list of contacts gives "MIXED" too.
    if (phone == cw) return "MIXED";
    return phone ? "SSB" : "CW";
}

std::string operators(const EntryInfo& e) {
    // The calls are separated by blanks, e.g. "VE3ABC VE3DEF", and unused places in otherOperators
    // are skipped so that they leave no double blank.
    std::string out = token(e.chiefCall);
    if (e.multiOperator())
        for (const std::string& o : e.otherOperators)
            if (!token(o).empty()) out += " " + token(o);
    return out;
}

namespace {

std::string wholeNumber(double v) {
    char buf[64];
    // "%.0f" writes no decimals and no exponent, so 1234567 stays "1234567"; snprintf() cuts at
    // the buffer's size and still ends the text.
    std::snprintf(buf, sizeof buf, "%.0f", v);
    return buf;
}

}  // namespace

std::string_view cabrillo3Contest(const EntryInfo& e) { return e.month == "12" ? "CANADA-WINTER" : "CANADA-DAY"; }

std::string ownProvince(const EntryInfo& e) {
    // An empty result means the province is not one RAC abbreviates, and the typed text is used;
    // cabrillo3Header() takes the same test for whether the country is Canada.
    const std::string_view rac = rules::currentAbbreviation(e.province);
    return rac.empty() ? token(e.province) : std::string(rac);
}

// Only LOCATION turns to "DX"; the address tag still names the province through ownProvince().
std::string location(const EntryInfo& e) { return e.sendsSerials ? "DX" : ownProvince(e); }

std::string cabrillo3Header(const EntryInfo& e, double claimedScore, const std::vector<LoggedContact>& contacts) {
    const bool canadian = !rules::currentAbbreviation(e.province).empty();
    // Only the club can make an empty element, which the loop drops; a station outside Canada
    // still gets its ADDRESS-COUNTRY tag, with a blank value.
    const std::string lines[] = {
        "START-OF-LOG: 3.0",
        "CREATED-BY: Kestrel Tally-Up " + std::string(versionText),
        "CONTEST: " + std::string(cabrillo3Contest(e)),
        "CALLSIGN: " + token(e.chiefCall),
        "LOCATION: " + location(e),
        std::string("CATEGORY-OPERATOR: ") + (e.multiOperator() ? "MULTI-OP" : "SINGLE-OP"),
        "CATEGORY-BAND: " + categoryBand(e),
        "CATEGORY-POWER: " + std::string(categoryPower(e)),
        "CATEGORY-MODE: " + std::string(categoryMode(contacts)),
        std::string("CATEGORY-TRANSMITTER: ") + (e.categoryCode == multiMultiAny ? "UNLIMITED" : "ONE"),
        "CLAIMED-SCORE: " + wholeNumber(claimedScore),
        e.clubName.empty() ? "" : "CLUB: " + e.clubName,
        "NAME: " + e.chiefName,
        "ADDRESS: " + e.street,
        "ADDRESS-CITY: " + e.city,
        "ADDRESS-STATE-PROVINCE: " + ownProvince(e),
        "ADDRESS-POSTALCODE: " + e.postalCode,
        std::string("ADDRESS-COUNTRY: ") + (canadian ? "Canada" : ""),
        "OPERATORS: " + operators(e),
        "SOAPBOX: ",
    };
    std::string out;
    for (const std::string& l : lines) {
        if (l.empty()) continue;  // a tag without a value to give
        out += printable(l);
        out += crlf;
    }
    return out;
}

std::string cabrillo3QsoLine(const EntryInfo& e, const LoggedContact& c) {
    std::string line;
    // Gives the line without its line end, which cabrillo3Text() adds itself.
    appendCabrillo3Line(line, StationColumns(e), c);
    return line;
}

std::string cabrillo3Text(const EntryInfo& e, double claimedScore, const std::vector<LoggedContact>& contacts) {
    const StationColumns station(e);
    std::string out = cabrillo3Header(e, claimedScore, contacts);
    // An estimate only: fields are not cut here, so a line may be longer, and the string then
    // grows by itself.
    out.reserve(out.size() + 82 * contacts.size() + 16);
    // The sorting yields pointers to contacts, so the caller's list keeps its own order.
    for (const LoggedContact* c : inTimeOrder(contacts)) {
        appendCabrillo3Line(out, station, *c);
        out += crlf;
    }
    out += "END-OF-LOG:";
    out += crlf;
    return out;
}

}  // namespace prep
