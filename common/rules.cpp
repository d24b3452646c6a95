#include "common/rules.h"

#include <algorithm>

#include "common/strings.h"

namespace rules {
namespace {

using logfiles::ContactRecord;
using logfiles::PointTally;

std::string_view prefix3(std::string_view call) { return call.substr(0, 3); }

// A call area and the province its contacts count for, first match wins. A Maritime area counts
// only when the report holds the province's inserted text: VE1 covers three provinces, and
// CY9, CY0, VE9 and VA9 count nothing for a report without their province.
struct AreaRule {
    std::initializer_list<std::string_view> prefixes;
    Province province;
    bool reportNames;
};

const AreaRule areaRules[] = {
    {{"VO1", "VO2"}, logfiles::NF, false},
    {{"VY2"}, logfiles::PE, false},
    {{"VE1", "CY9", "CY0"}, logfiles::NS, true},
    {{"VE1", "VE9", "VA9"}, logfiles::NB, true},
    {{"VE1"}, logfiles::PE, true},
    {{"VE2", "VA2"}, logfiles::QU, false},
    {{"VE3", "VA3"}, logfiles::ON, false},
    {{"VE4", "VA4"}, logfiles::MB, false},
    {{"VE5", "VA5"}, logfiles::SK, false},
    {{"VE6", "VA6"}, logfiles::AB, false},
    {{"VE7", "VA7"}, logfiles::BC, false},
    {{"VE8", "VA8"}, logfiles::NT, false},
    {{"VY1"}, logfiles::YU, false},
    {{"VY0"}, logfiles::NU, false},
};

constexpr std::array<CallAreaChoice, callAreaChoices> areaChoices = {{
    {"VE1", true}, {"VE2", false}, {"VE3", false}, {"VE4", false}, {"VE5", false}, {"VE6", false},
    {"VE7", false}, {"VE8", false}, {"VO1", true}, {"VY1", false}, {"CY0", false}, {"VY0", false},
}};

// The call area whose stations must type their province: it covers the three Maritimes.
constexpr std::string_view typedProvinceArea = "VE1";
// The endings the typed-province rule accepts: the Maritimes' and Newfoundland's texts, in the
// inserted spellings and RAC's of today.
constexpr std::string_view typedProvinceEndings = "NB NS PEI NFLD NL";

std::string_view exchangeOf(std::string_view report) { return report.substr(0, report.find('/')); }

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

// The text after the exchange's first "-": where the province or the serial number stands.
std::string_view afterDash(std::string_view exchange) {
    size_t dash = exchange.find('-');
    return dash == std::string_view::npos ? std::string_view() : exchange.substr(dash + 1);
}

// The call-area rule alone: the province of call area p, given the report for the Maritimes.
int areaProvince(std::string_view p, std::string_view report) {
    for (const AreaRule& r : areaRules) {
        if (!strings::oneOf(p, r.prefixes)) continue;
        if (!r.reportNames || strings::contains(report, provinceTexts[r.province].inserted)) return r.province;
    }
    return noProvince;
}

// The province a record's call and report count for, by the record alone.
int recordProvince(const ContactRecord& r) {
    return provinceOf(storedCallArea(r).prefix, "", logfiles::trimRight(r.report));
}

// The report as far as the record's field keeps it.
std::string_view asStored(std::string_view report) { return report.substr(0, logfiles::reportField.width); }

bool endsWithBonusSuffix(std::string_view call) {
    std::string c = logfiles::trimRight(call);
    return std::any_of(bonusSuffixes.begin(), bonusSuffixes.end(),
                       [&](std::string_view s) { return std::string_view(c).ends_with(s); });
}

// The Canadian prefix a portable prefix cut to its first characters stood for: of those it
// begins, the first whose province text the exchange begins with, else the first. Empty when
// it begins none.
std::string cutPortableArea(std::string_view cut, std::string_view exchange) {
    size_t dash = exchange.find('-');
    std::string_view typed = dash == std::string_view::npos ? std::string_view() : exchange.substr(dash + 1);
    std::string first;
    for (std::string_view p : canadianPrefixes) {
        if (!p.starts_with(cut)) continue;
        const std::string area = correctedPrefix(p);
        std::string_view given = insertedProvinceText(area);
        if (!given.empty() && typed.starts_with(given)) return area;
        if (first.empty()) first = area;
    }
    return first;
}

}  // namespace

int canadianPrefixPosition(std::string_view call) {
    // The table as numbers of three bytes, compared without a call per entry: a recount asks
    // this several times of every record of every log.
    static const std::vector<uint32_t> packed = [] {
        std::vector<uint32_t> out;
        for (std::string_view q : canadianPrefixes) out.push_back(q.size() == 3 ? (uint32_t(uint8_t(q[0])) << 16) | (uint32_t(uint8_t(q[1])) << 8) | uint8_t(q[2]) : 0);
        return out;
    }();
    std::string_view p = prefix3(call);
    if (p.size() != 3) {
        for (size_t i = 0; i < canadianPrefixes.size(); ++i)
            if (p == canadianPrefixes[i]) return static_cast<int>(i) + 1;
        return 0;
    }
    const uint32_t key = (uint32_t(uint8_t(p[0])) << 16) | (uint32_t(uint8_t(p[1])) << 8) | uint8_t(p[2]);
    for (size_t i = 0; i < packed.size(); ++i)
        if (packed[i] == key && p == canadianPrefixes[i]) return static_cast<int>(i) + 1;
    return 0;
}

bool isMaritimeMobile(std::string_view call) { return call.starts_with("VE0"); }

std::string correctedPrefix(std::string_view typed) {
    std::string call(typed);
    auto p = [&] { return std::string_view(call).substr(0, 3); };
    if (strings::oneOf(p(), {"V01", "V02", "V04", "V05", "V06", "V07", "V08"})) call[1] = 'O';
    if (strings::oneOf(p(), {"VEO", "CYO"})) call[2] = '0';
    if (strings::oneOf(p(), {"VEI", "VYI"})) call[2] = '1';
    if (p() == "VYO") call[2] = '0';
    return call;
}

CallAreaChoice callAreaChoice(int choice) {
    if (choice < 1 || choice > callAreaChoices) return {};
    return areaChoices[choice - 1];
}

int callAreaChoiceOf(int province) {
    for (int choice = 1; choice <= callAreaChoices; ++choice)
        for (const AreaRule& r : areaRules)
            if (r.province == province && strings::oneOf(areaChoices[choice - 1].prefix, r.prefixes)) return choice;
    return 0;
}

std::string_view insertedProvinceText(std::string_view call) {
    std::string_view p = prefix3(call);
    const AreaRule* found = nullptr;
    for (const AreaRule& r : areaRules) {
        if (!strings::oneOf(p, r.prefixes)) continue;
        if (found && found->province != r.province) return {};  // the operator types which one
        if (!found) found = &r;
    }
    return found ? provinceTexts[found->province].inserted : std::string_view();
}

std::string_view insertedProvinceText(std::string_view call, size_t room) {
    std::string_view text = insertedProvinceText(call);
    if (text.size() <= room) return text;
    for (const ProvinceTexts& t : provinceTexts)
        if (t.inserted == text) return t.current;
    return text;
}

int namedProvince(std::string_view text) {
    const std::string key = strings::upper(trimmed(text));
    for (const ProvinceSpelling& s : provinceSpellings)
        if (key == s.text) return s.province;
    return noProvince;
}

std::string_view currentAbbreviation(std::string_view text) {
    const int p = namedProvince(text);
    return p == noProvince ? std::string_view{} : provinceTexts[p].current;
}

namespace {

bool isLetter(char c) { return c >= 'A' && c <= 'Z'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The call itself, without "/" parts: prefix, digits, suffix.
bool isBaseCall(std::string_view c) {
    // The suffix: the letters at the end.
    size_t end = c.size();
    size_t suffix = end;
    while (suffix > 0 && isLetter(c[suffix - 1])) --suffix;
    if (end - suffix < 1 || end - suffix > 5) return false;
    // The digits before it.
    size_t digits = suffix;
    while (digits > 0 && isDigit(c[digits - 1])) --digits;
    if (digits == suffix) return false;
    // What stands before them: A, AB, 1A (4U1UN) or 1AB (3DA0RS). A prefix of a letter and a
    // digit (S5, E2) leaves one letter here, its digit joining the call's own (S50A).
    std::string_view p = c.substr(0, digits);
    if (p.size() == 1) return isLetter(p[0]);
    if (p.size() == 2) return isLetter(p[1]) && (isLetter(p[0]) || isDigit(p[0]));
    if (p.size() == 3) return isDigit(p[0]) && isLetter(p[1]) && isLetter(p[2]);
    return false;
}

// What may stand before a "/": a country's or a call area's prefix (F, W1, VE2, KH6, 3DA0).
bool isPrefixPart(std::string_view p) {
    if (p.empty() || p.size() > 4) return false;
    bool letter = false;
    for (char c : p) {
        if (!isLetter(c) && !isDigit(c)) return false;
        letter = letter || isLetter(c);
    }
    return letter;
}

// What may stand after a "/": a call area, a portable or operating mark (VE3, QRP, MM, P, 4).
bool isMarkPart(std::string_view p) {
    if (p.empty() || p.size() > 4) return false;
    return std::all_of(p.begin(), p.end(), [](char c) { return isLetter(c) || isDigit(c); });
}

}  // namespace

bool isCallSign(std::string_view call) {
    if (call.size() < 3) return false;
    const size_t first = call.find('/');
    if (first == std::string_view::npos) return isBaseCall(call);
    const size_t second = call.find('/', first + 1);
    if (second != std::string_view::npos) {
        if (call.find('/', second + 1) != std::string_view::npos) return false;
        return isPrefixPart(call.substr(0, first)) && isBaseCall(call.substr(first + 1, second - first - 1)) &&
               isMarkPart(call.substr(second + 1));
    }
    std::string_view before = call.substr(0, first), after = call.substr(first + 1);
    // VE2/W1AW or W1AW/VE2: whichever side is the call itself.
    if (isBaseCall(after) && isPrefixPart(before)) return true;
    return isBaseCall(before) && isMarkPart(after);
}

namespace {

bool hasLetterAndDigit(std::string_view p) {
    return std::any_of(p.begin(), p.end(), isLetter) && std::any_of(p.begin(), p.end(), isDigit);
}

// The part of a call sign that says where the station is (see sendsSerialNumber).
std::string_view placeOf(std::string_view call) {
    const size_t first = call.find('/');
    if (first == std::string_view::npos) return call;
    const std::string_view before = call.substr(0, first), after = call.substr(first + 1);
    if (after.find('/') != std::string_view::npos) return before;  // VE2/W1AW/P
    if (isBaseCall(after) && isPrefixPart(before)) return before;  // VE2/W1AW
    return hasLetterAndDigit(after) ? after : before;             // W1AW/VE3, VE3ABC/QRP
}

}  // namespace

bool sendsSerialNumber(std::string_view ownCall) {
    const std::string call = correctedPrefix(strings::upper(ownCall));
    if (!isCallSign(call)) return false;
    const std::string place = correctedPrefix(placeOf(call));
    if (isMaritimeMobile(place)) return true;
    return canadianPrefixPosition(place) == 0 && !inCanadianCallBlocks(place);
}

std::string serialText(int serial) {
    std::string digits = std::to_string(serial < 0 ? 0 : serial);
    return digits.size() < 3 ? std::string(3 - digits.size(), '0') + digits : digits;
}

bool inCanadianCallBlocks(std::string_view call) {
    if (call.size() < 2) return false;
    const std::string two = strings::upper(call.substr(0, 2));
    for (const CallBlock& b : canadianCallBlocks)
        if (two >= b.first && two <= b.last) return true;
    return false;
}

bool mayNameProvince(std::string_view afterDash) {
    return std::any_of(std::begin(provinceSpellings), std::end(provinceSpellings),
                       [&](const ProvinceSpelling& s) { return s.text.starts_with(afterDash); });
}

int reportedProvince(std::string_view report) {
    std::string_view named = trimmed(afterDash(exchangeOf(report)));
    int found = noProvince;
    size_t length = 0;
    for (const ProvinceSpelling& s : provinceSpellings)
        if (named.starts_with(s.text) && s.text.size() > length) {
            found = s.province;
            length = s.text.size();
        }
    return found;
}

std::string storedExchange(std::string_view received, std::string_view portablePrefix) {
    std::string exchange(received);
    if (portablePrefix.empty()) return exchange;
    const size_t width = logfiles::reportField.width;
    const std::string tail = "/" + std::string(portablePrefix);
    if (exchange.size() + tail.size() <= width) return exchange + tail;
    const size_t dash = exchange.find('-');
    // A prefix outside Canada counts for nothing and gives way; a Canadian one decides what the
    // contact counts (a serial number before it is a VE0's), so the exchange gives way to it.
    if (canadianPrefixPosition(portablePrefix) == 0 || portablePrefix.size() != 3)
        return (exchange + tail).substr(0, width);
    if (int p = reportedProvince(exchange); p != noProvince && dash != std::string::npos) {
        const std::string_view named = trimmed(afterDash(exchange));
        if (named == provinceTexts[p].inserted) exchange.replace(dash + 1, std::string::npos, provinceTexts[p].current);
    }
    return exchange.substr(0, width - tail.size()) + tail;
}

int provinceOf(std::string_view call, std::string_view prefixOverride, std::string_view report) {
    if (int named = reportedProvince(report); named != noProvince) return named;
    return areaProvince(prefix3(prefixOverride.empty() ? call : prefixOverride), report);
}

std::string_view specialCallArea(std::string_view report) {
    std::string_view exchange = exchangeOf(report);
    size_t dash = exchange.find('-');
    std::string_view typed = dash == std::string_view::npos ? std::string_view() : exchange.substr(dash + 1);
    // The choices' province texts, looked up once: every DX record of a recount asks.
    static const std::vector<std::string_view> given = [] {
        std::vector<std::string_view> texts;
        for (const CallAreaChoice& c : areaChoices) texts.push_back(insertedProvinceText(c.prefix));
        return texts;
    }();
    for (size_t i = 0; i < given.size(); ++i)
        if (!given[i].empty() && typed.starts_with(given[i])) return areaChoices[i].prefix;
    return areaChoices[0].prefix;
}

StoredCallArea storedCallArea(const ContactRecord& r) {
    std::string call = logfiles::trimRight(r.call);
    std::string report = logfiles::trimRight(r.report);
    size_t slash = report.find('/');
    std::string portable = slash == std::string::npos ? "" : report.substr(slash + 1);
    if (portable.size() == 3 && canadianPrefixPosition(portable) > 0)
        return {correctedPrefix(portable), AreaSource::portablePrefix};
    // "599-NFLD/VO1" does not fit the report field, which keeps "599-NFLD/VO": the area is the
    // one the cut prefix begins and whose province text the exchange begins with.
    if (slash != std::string::npos && portable.size() < 3 && report.size() == size_t(logfiles::reportField.width))
        if (std::string area = cutPortableArea(portable, report.substr(0, slash)); !area.empty())
            return {area, AreaSource::portablePrefix};
    if (canadianPrefixPosition(call) == 0) return {std::string(specialCallArea(report)), AreaSource::specialPrefix};
    return {std::string(prefix3(call)), AreaSource::ownPrefix};
}

bool provinceMustBeTyped(std::string_view callArea, bool dx) { return !dx && callArea.starts_with(typedProvinceArea); }

bool typedProvinceGiven(std::string_view report) {
    std::string_view exchange = exchangeOf(report);
    if (exchange.empty()) return true;
    std::string_view lastTwo = exchange.size() >= 2 ? exchange.substr(exchange.size() - 2) : exchange;
    return strings::contains(typedProvinceEndings, lastTwo);
}

PointValues pointValues(const logfiles::PresentBandState& pb) {
    return PointValues{pb.dxPoints, pb.canadianPoints, pb.racBonus};
}

bool isRacStation(std::string_view call, std::string_view savedCall, std::string_view bonusText) {
    std::string s = logfiles::trimRight(savedCall.empty() ? call : savedCall);
    return endsWithBonusSuffix(s) && strings::contains(s, bonusText);
}

bool advancesDxSerial(bool dx, std::string_view call) { return dx && !isMaritimeMobile(call); }

bool needsCallArea(std::string_view call) {
    return !isMaritimeMobile(call) && canadianPrefixPosition(call) == 0 && inCanadianCallBlocks(call);
}

ContactClass classOf(const NewContact& n, std::string_view bonusText) {
    // Neither DX nor in the table (no call area was chosen): DX points, and no province.
    if (advancesDxSerial(n.dx, n.call) || canadianPrefixPosition(n.call) == 0) return ContactClass::dx;
    return isRacStation(n.storedCall, "", bonusText) ? ContactClass::racStation : ContactClass::canadian;
}

double classPoints(ContactClass c, const PointValues& v) {
    switch (c) {
        case ContactClass::dx: return v.dx;
        case ContactClass::canadian: return v.canadian;
        case ContactClass::racStation: return v.canadian + v.racBonus;
        case ContactClass::unknown: break;
    }
    return 0;
}

Counts countsOf(const NewContact& n, const PointValues& v, std::string_view bonusText) {
    Counts out;
    const ContactClass c = classOf(n, bonusText);
    out.points = classPoints(c, v);
    if (c == ContactClass::dx) {
        out.dxSerial = advancesDxSerial(n.dx, n.call);
        return out;
    }
    // The record keeps only the call as typed and the report, so they decide what is counted:
    // the point file can then always be recounted from the records, and a delete takes back
    // what the save counted.
    out.canadianNoRac = !endsWithBonusSuffix(n.storedCall);
    out.racStation = c == ContactClass::racStation;
    out.province = recordProvince(ContactRecord{std::string(n.storedCall), std::string(asStored(n.report)), "", "", "", 0});
    return out;
}

namespace {

// The bytes a field may hold, as a table: a recount asks of four fields of every record.
struct ByteSet {
    std::array<bool, 256> in{};
    constexpr explicit ByteSet(std::string_view bytes) {
        for (char c : bytes) in[static_cast<unsigned char>(c)] = true;
    }
};

// The characters the save writes into each text of a record, blanks padding them.
// The report: its field's characters, the serial marker, and the "/" of a portable station's
// prefix, whose field takes the call-sign characters ("*" among them).
constexpr ByteSet reportBytes{"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-#/* "};
constexpr ByteSet sentBytes{"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789- "};
constexpr ByteSet timeBytes{"0123456789: "};
constexpr ByteSet frequencyBytes{"0123456789. "};

bool onlyOf(std::string_view text, const ByteSet& allowed) {
    bool all = true;
    for (char c : text) all &= allowed.in[static_cast<unsigned char>(c)];
    return all;
}

// The exchange holds the serial marker the report field gives a DX contact.
bool serialExchange(std::string_view report) { return afterDash(exchangeOf(report)).starts_with("#"); }

}  // namespace

RecordFault recordFault(const ContactRecord& r) {
    if (!isCallSign(logfiles::trimRight(r.call))) return RecordFault::notCallSign;
    if (!onlyOf(r.report, reportBytes) || !onlyOf(r.sent, sentBytes) || !onlyOf(r.time, timeBytes) ||
        !onlyOf(r.frequency, frequencyBytes))
        return RecordFault::foreignBytes;
    if (r.points < minContactPoints || r.points > maxContactPoints) return RecordFault::impossiblePoints;
    return RecordFault::none;
}

std::string_view faultWords(RecordFault f) {
    switch (f) {
        case RecordFault::none: break;
        case RecordFault::notCallSign: return "no call sign";
        case RecordFault::foreignBytes: return "bytes no save writes";
        case RecordFault::impossiblePoints: return "points no save gives";
    }
    return {};
}

StoredAnalysis analysedCall(const ContactRecord& r) {
    const std::string call = logfiles::trimRight(r.call);
    const std::string report = logfiles::trimRight(r.report);
    const std::string tail = call.size() > 3 ? call.substr(3) : "";
    const size_t slash = report.find('/');
    const bool serial = serialExchange(report);
    const StoredCallArea area = storedCallArea(r);
    // The save keeps a Canadian prefix after the "/" whole; one cut short beside a serial
    // number was a prefix outside Canada.
    const bool cut = slash != std::string::npos && report.size() - slash - 1 < 3;
    if (area.source == AreaSource::portablePrefix && !(serial && cut)) {
        const std::string analysed = area.prefix + tail;
        return {analysed, isMaritimeMobile(analysed)};
    }
    // A portable prefix outside Canada, or a serial number whose "/" the field had no room for.
    if (slash != std::string::npos || serial) return {call, true};
    if (canadianPrefixPosition(call) > 0) return {call, isMaritimeMobile(call)};
    if (needsCallArea(call)) return {area.prefix + tail, false};
    return {call, true};
}

namespace {

NewContact asSaved(const ContactRecord& r, const StoredAnalysis& a) { return {a.call, r.call, a.dx, r.report}; }

bool counted(const ContactRecord& r) { return !logfiles::isErased(r) && recordFault(r) == RecordFault::none; }

}  // namespace

ContactClass classOf(const ContactRecord& r, std::string_view bonusText) {
    if (!counted(r)) return ContactClass::unknown;
    return classOf(asSaved(r, analysedCall(r)), bonusText);
}

Counts storedCounts(const ContactRecord& r, std::string_view bonusText) {
    if (!counted(r)) return {};
    Counts c = countsOf(asSaved(r, analysedCall(r)), PointValues{}, bonusText);
    c.points = r.points;
    return c;
}

int storedProvince(const ContactRecord& r, std::string_view bonusText) { return storedCounts(r, bonusText).province; }

double multipliersOf(const PointTally& t) {
    return static_cast<double>(std::count_if(t.province.begin(), t.province.end(), [](double n) { return n > 0; }));
}

bool countProvince(PointTally& t, int province, bool add) {
    if (province >= 0 && province < logfiles::provinceCount)
        t.province[province] = add ? t.province[province] + 1 : std::max(0.0, t.province[province] - 1);
    // Recounted rather than stepped: a counter already at 0 must not cost a multiplier.
    const double before = t.multipliers;
    t.multipliers = multipliersOf(t);
    return t.multipliers > before;
}

bool add(PointTally& t, const Counts& c) {
    t.points += c.points;
    if (c.racStation) t.racStations += 1;
    if (c.canadianNoRac) t.canadianNoRac += 1;
    return countProvince(t, c.province, true);
}

int takeBack(PointTally& t, const ContactRecord& r, std::string_view bonusText) {
    if (!counted(r)) return 0;
    const Counts c = storedCounts(r, bonusText);
    t.points -= c.points;
    t.contacts = std::max(0.0, t.contacts - 1);
    if (c.racStation) t.racStations = std::max(0.0, t.racStations - 1);
    if (c.canadianNoRac) t.canadianNoRac = std::max(0.0, t.canadianNoRac - 1);
    countProvince(t, c.province, false);
    return c.dxSerial ? -1 : 0;
}

Recount recount(const std::vector<ContactRecord>& records, const PointValues& v, std::string_view bonusText) {
    Recount out;
    PointTally& t = out.tally;
    t.frequency = t.reserved22 = t.reserved23 = "";
    for (size_t i = 0; i < records.size(); ++i) {
        const ContactRecord& r = records[i];
        if (logfiles::isErased(r)) continue;
        const int number = static_cast<int>(i) + 1;
        if (RecordFault f = recordFault(r); f != RecordFault::none) {
            out.setAside.push_back({number, f});
            continue;
        }
        // The counts and the class of the record from one analysis of its call, as
        // storedCounts() and classOf() would make it each.
        Counts c;
        ContactClass cls = ContactClass::unknown;
        if (counted(r)) {
            const StoredAnalysis a = analysedCall(r);
            const NewContact saved = asSaved(r, a);
            c = countsOf(saved, PointValues{}, bonusText);
            c.points = r.points;
            cls = classOf(saved, bonusText);
        }
        add(t, c);
        t.contacts += 1;
        if (c.dxSerial) out.dxContacts += 1;
        if (const double inForce = classPoints(cls, v); r.points != inForce)
            out.pointsDiffer.push_back({number, r.points, inForce});
    }
    return out;
}

PointTally recountTally(const std::vector<ContactRecord>& records, const PointValues& v, std::string_view bonusText) {
    return recount(records, v, bonusText).tally;
}

bool sameCount(const PointTally& file, const PointTally& recounted) {
    return file.points == recounted.points && file.province == recounted.province &&
           file.multipliers == recounted.multipliers && file.contacts == recounted.contacts &&
           file.racStations == recounted.racStations && file.canadianNoRac == recounted.canadianNoRac;
}

double claimedFactor(double multipliers) { return multipliers == 0 ? 1 : multipliers; }

double claimedScore(double points, double multipliers) { return points * claimedFactor(multipliers); }

bool countsForEntry(std::string_view contactFile, std::string_view singleBand) {
    if (singleBand.empty()) return true;
    int band = 0;
    for (char c : singleBand) {
        if (c < '0' || c > '9' || band > 100000) return false;
        band = band * 10 + (c - '0');
    }
    return logfiles::bandNumber(contactFile) == band;
}

}  // namespace rules
