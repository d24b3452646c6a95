#include "prep/cabrillo.h"

#include <algorithm>

#include "platform/format.h"
#include "prep/score.h"

namespace prep {

namespace {

struct BandFrequency {
    std::string_view band;
    std::string_view frequency;
};

// 2 m is written "14400": five characters, as the column holds.
constexpr BandFrequency bandFrequencies[] = {
    {"160", "1800"},  {"80", "3500"},   {"40", "7000"},  {"20", "14000"},
    {"15", "21000"},  {"10", "28000"},  {"6", "50000"},  {"2", "14400"},
};

struct ProvinceRewrite {
    std::string_view received;
    std::string_view written;
};

constexpr ProvinceRewrite provinceRewrites[] = {
    {"SASK", "SK"}, {"ONT", "ON"}, {"ALB", "AB"}, {"PQ", "QC"},
    {"YU", "YT"},   {"NFLD", "NF"}, {"PEI", "PE"}, {"MAN", "MB"},
};

const std::string crlf = "\r\n";

std::string upper(std::string_view v) {
    std::string out(v);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// HH:MM gives HHMM: the first two and the last two characters.
std::string timeColumns(std::string_view stored) {
    std::string t = logfiles::trimRight(stored);
    size_t two = std::min<size_t>(2, t.size());
    return t.substr(0, two) + t.substr(t.size() - two);
}

}  // namespace

std::string PadField(std::string_view text, int width, char side) {
    size_t w = static_cast<size_t>(std::max(0, width));
    if (text.size() >= w) return std::string(text.substr(0, w));
    std::string blanks(w - text.size(), ' ');
    return side == 'L' ? blanks + std::string(text) : std::string(text) + blanks;
}

std::string_view frequencyText(std::string_view band) {
    for (const BandFrequency& b : bandFrequencies)
        if (b.band == band) return b.frequency;
    return {};
}

std::string rewriteProvince(std::string_view exchange) {
    std::string key = logfiles::trimRight(exchange);
    for (const ProvinceRewrite& p : provinceRewrites)
        if (p.received == key) return std::string(p.written);
    return std::string(exchange);
}

ReceivedExchange splitReport(std::string_view field) {
    size_t dash = field.find('-');
    if (dash == std::string_view::npos) return {};
    ReceivedExchange r{std::string(field.substr(0, dash)), std::string(field.substr(dash + 1))};
    if (!r.exchange.empty() && r.exchange[0] == '#') r.exchange.erase(0, 1);
    else r.exchange = rewriteProvince(r.exchange);
    return r;
}

std::string cabrilloCategory(const EntryInfo& e) {
    if (e.operatorClass == "S") {
        std::string c = "SINGLE-OP";
        c += e.bandClass == "A" ? " ALL" : " " + e.singleBand + "M";
        return c + " " + e.powerWord;
    }
    if (e.transmitterClass == "S") return "MULTI-ONE ALL " + e.powerWord;
    return "MULTI-MULTI ALL ANY";
}

std::string cabrilloHeader(const EntryInfo& e, double claimedScore) {
    std::string operators = "@" + e.chiefCall;
    if (e.multiOperator() && !e.operatorList.empty()) operators += ", " + e.operatorList;
    const std::string lines[] = {
        "START-OF-LOG: 2.0",
        "CREATED-BY: Kestrel Tally-Up " + std::string(versionText),
        "CALLSIGN: " + e.chiefCall,
        e.month == "07" ? "CONTEST: Canada Day" : "CONTEST: RAC Winter",
        "CATEGORY: " + cabrilloCategory(e),
        "CLAIMED-SCORE: " + numtext::plain(claimedScore),
        "CLUB: " + e.clubName,
        "NAME: " + e.chiefName,
        "ADDRESS: " + e.street,
        "ADDRESS: " + e.city + ", " + e.province,
        "ADDRESS: " + e.postalCode,
        "OPERATORS: " + operators,
        "SOAPBOX: ",
    };
    std::string out;
    for (const std::string& l : lines) out += l + crlf;
    return out;
}

std::string qsoLine(const EntryInfo& e, std::string_view name, const logfiles::ContactRecord& r) {
    std::string_view mode = name.substr(name.size() - std::min<size_t>(2, name.size()));
    std::string band = logfiles::trimRight(name.substr(0, name.size() - mode.size()));
    ReceivedExchange got = splitReport(r.report);
    return "QSO: " + PadField(frequencyText(band), 5, 'L') + " " + upper(mode) + " " +
           PadField(e.contestDate, 10, 'L') + " " + timeColumns(r.time) + " " + PadField(e.chiefCall, 13, 'R') +
           " " + PadField(r.sent, 3, 'R') + " " + PadField(e.province, 6, 'R') + " " +
           PadField(logfiles::trimRight(r.call), 13, 'R') + " " + PadField(got.report, 3, 'R') + " " +
           PadField(got.exchange, 6, 'R') + " ";
}

Result<std::string> cabrilloText(const std::string& dir, const EntryInfo& e, double claimedScore) {
    Result<std::string> out;
    Result<std::vector<std::string>> list = logfiles::readBandList(dir);
    if (!list.ok()) {
        out.error = list.error;
        return out;
    }
    out.value = cabrilloHeader(e, claimedScore);
    for (const std::string& entry : list.value) {
        std::optional<std::string> name = logName(entry);
        if (!name) {
            out.error = FileError::badFileName;
            return out;
        }
        Result<std::vector<logfiles::ContactRecord>> records = logfiles::readAllContacts(dir, *name + ".BND");
        if (!records.ok()) {
            out.error = records.error;
            return out;
        }
        for (const logfiles::ContactRecord& r : records.value)
            if (!logfiles::isErased(r)) out.value += qsoLine(e, *name, r) + crlf;
    }
    out.value += "END-OF-LOG:" + crlf;
    return out;
}

FileError WriteCabrilloFile(const std::string& dir, std::string_view fileName, const EntryInfo& e,
                            const ScoreFigures& score) {
    Result<std::string> body = cabrilloText(dir, e, score.claimed());
    if (!body.ok()) return body.error;
    return logfiles::replaceFile(dir, fileName, body.value);
}

}  // namespace prep
