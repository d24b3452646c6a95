/*
 * Turns the entry information and the logged contacts into one Cabrillo 2.0 text: header tags, a
 * fixed-column line for each contact, an end tag. cabrilloText() takes the string cabrilloHeader()
 * built and appends every contact to it, so the line builder has to clean only the part it added
 * itself. The received report field is split, and its province rewritten, before the columns are
 * laid out. No state is kept between calls.
 */
#include "prep/cabrillo.h"

#include <algorithm>

#include "common/rules.h"
#include "common/serials.h"
#include "platform/format.h"
#include "prep/strings.h"

namespace prep {

namespace {

// The rewrites this file has always made; the other mail-in files take RAC's current
// abbreviations from prep/provinces.h.
struct ProvinceRewrite {
    std::string_view received;
    std::string_view written;
};

// Compared exactly, capitals included; an abbreviation that is not listed goes out as it was
// received.
constexpr ProvinceRewrite provinceRewrites[] = {
    {"SASK", "SK"}, {"ONT", "ON"}, {"ALB", "AB"}, {"PQ", "QC"},
    {"YU", "YT"},   {"NFLD", "NF"}, {"PEI", "PE"}, {"MAN", "MB"},
};

// padField appended to out.
void appendPadded(std::string& out, std::string_view text, size_t width, char side) {
    // Cutting first keeps width - text.size() from wrapping round, since both are unsigned:
    // "VE3ABC" in 3 columns becomes "VE3" with no blanks.
    text = text.substr(0, std::min(text.size(), width));
    if (side == 'L') out.append(width - text.size(), ' ');
    out.append(text);
    if (side != 'L') out.append(width - text.size(), ' ');
}

// The QSO line of cabrilloQsoLine(), appended to out.
void appendCabrilloLine(std::string& out, const EntryInfo& e, std::string_view name, const logfiles::ContactRecord& r,
                        std::string_view date, int serial) {
    // out may already hold the header and earlier lines; start marks where this line begins, for
    // makePrintable() at the end.
    const size_t start = out.size();
    const ReceivedExchange got = receivedExchange(r.report);
    const std::string call = logfiles::trimRight(r.call);
    out += "QSO: ";
    appendPadded(out, cabrilloFrequency(logBand(name)), 5, 'L');
    out += ' ';
    // Every field keeps its columns, a short or blank one too.
    appendPadded(out, logMode(name), 2, 'R');
    out += ' ';
    appendPadded(out, date, 10, 'L');
    out += ' ';
    appendPadded(out, qsoTime(r.time), 4, 'R');
    const std::string sent = serial > 0 ? rules::serialText(serial) : e.province;
    // The views point into sent, call and got, so those must stay alive through the loop. With the
    // blank before each, the six fields take 14 + 4 + 7 + 14 + 4 + 7 = 50 columns after the 29
    // already written; the closing blank makes 80.
    for (auto [text, width] : {std::pair<std::string_view, size_t>{e.chiefCall, 13}, {r.sent, 3}, {sent, 6},
                               {call, 13}, {got.report, 3}, {got.exchange, 6}}) {
        out += ' ';
        appendPadded(out, text, width, 'R');
    }
    out += ' ';
    makePrintable(out, start);
}

}  // namespace

std::string padField(std::string_view text, int width, char side) {
    // A negative width counts as 0 and gives an empty text; converted directly to size_t it would
    // become a huge number.
    size_t w = static_cast<size_t>(std::max(0, width));
    if (text.size() >= w) return std::string(text.substr(0, w));
    std::string blanks(w - text.size(), ' ');
    return side == 'L' ? blanks + std::string(text) : std::string(text) + blanks;
}

std::string_view cabrilloFrequency(std::string_view band) {
    const BandFacts* b = bandFacts(band);
    return b ? b->cabrillo : std::string_view{};
}

std::string rewriteProvince(std::string_view exchange) {
    // Blanks at the end do not hinder a match, so "ONT " gives "ON"; without a match the text goes
    // back untrimmed.
    std::string key = logfiles::trimRight(exchange);
    for (const ProvinceRewrite& p : provinceRewrites)
        if (p.received == key) return std::string(p.written);
    return std::string(exchange);
}

ReceivedExchange receivedExchange(std::string_view field) {
    size_t dash = field.find('-');
    if (dash == std::string_view::npos) return {};
    ReceivedExchange r{std::string(field.substr(0, dash)), std::string(field.substr(dash + 1))};
    // A "#" exempts the exchange from the province table: "599-#012" gives "599" and "012", while
    // "599-ONT" gives "599" and "ON".
    if (!r.exchange.empty() && r.exchange[0] == '#') r.exchange.erase(0, 1);
    else r.exchange = rewriteProvince(r.exchange);
    return r;
}

std::string cabrilloCategory(const EntryInfo& e) {
    if (e.operatorClass == "S") {
        std::string c = "SINGLE-OP";
        // A single-band entry on "20" with power word "HIGH" gives "SINGLE-OP 20M HIGH".
        c += e.bandClass == "A" ? " ALL" : " " + e.singleBand + "M";
        return c + " " + e.powerWord;
    }
    if (e.transmitterClass == "S") return "MULTI-ONE ALL " + e.powerWord;
    return "MULTI-MULTI ALL ANY";
}

std::string cabrilloHeader(const EntryInfo& e, double claimedScore) {
    std::string operators = "@" + e.chiefCall;
    if (e.multiOperator() && !e.operatorList.empty()) operators += ", " + e.operatorList;
    // A blank club makes an empty element, which the loop below drops; the other tags are written
    // even when their value is blank.
    const std::string lines[] = {
        "START-OF-LOG: 2.0",
        "CREATED-BY: Kestrel Tally-Up " + std::string(versionText),
        "CALLSIGN: " + e.chiefCall,
        e.month == "07" ? "CONTEST: Canada Day" : "CONTEST: RAC Winter",
        "CATEGORY: " + cabrilloCategory(e),
        "CLAIMED-SCORE: " + numtext::plain(claimedScore),
        e.clubName.empty() ? "" : "CLUB: " + e.clubName,
        "NAME: " + e.chiefName,
        "ADDRESS: " + e.street,
        "ADDRESS: " + e.city + ", " + e.province,
        "ADDRESS: " + e.postalCode,
        "OPERATORS: " + operators,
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

std::string cabrilloQsoLine(const EntryInfo& e, std::string_view name, const logfiles::ContactRecord& r, int serial) {
    std::string line;
    // The line carries the contest date itself, where cabrilloText() asks qsoDate() for each
    // contact.
    appendCabrilloLine(line, e, name, r, e.contestDate, serial);
    return line;
}

std::string cabrilloText(const EntryInfo& e, double claimedScore, const std::vector<LoggedContact>& contacts) {
    std::string out = cabrilloHeader(e, claimedScore);
    // 80 columns and a line end of 2 make 82 for each contact; the 16 leave room for the end tag.
    out.reserve(out.size() + 82 * contacts.size() + 16);
    for (const LoggedContact& c : contacts) {
        appendCabrilloLine(out, e, c.logName, c.record, qsoDate(c, e.contestDate), serials::serialOf(c.side));
        out += crlf;
    }
    out += "END-OF-LOG:";
    out += crlf;
    return out;
}

}  // namespace prep
