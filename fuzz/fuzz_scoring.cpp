// Scoring with point values from files: line 2 of Presband.dat from the input, read as the
// logger reads it, then contacts from the input through the rules. What a class scores is a
// contact's points; a contact taken back after it was added leaves the tally as it was; taking
// back every record of a recount leaves nothing; what the save counts for a contact is what the
// start-up recount counts for its record, whatever the point values, so that the repair never
// rewrites a point file the saves kept right; and a recount counts the same under any values.
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdint>
#include <numeric>
#include <span>
#include <string>
#include <vector>

#include "common/logfiles.h"
#include "common/rules.h"
#include "common/textfile.h"
#include "fuzz/fuzzdir.h"
#include "logger/callsign.h"
#include "logger/contactrules.h"
#include "logger/scoring.h"
#include "logger/tables.h"

using fuzzing::check;
using logfiles::ContactRecord;
using logfiles::PointTally;

namespace {

constexpr std::string_view sampleCalls[] = {
    "VE3ABC", "VA3XYZ", "VE1AA", "VE9ZZ", "VY2PEI", "VO1AA", "VO2AA", "VE8NT", "VY0NU", "VY1YU",
    "CY0SI",  "CY9SP", "VE3RAC", "VA7RAC", "VE1RAC", "VE0MM", "VEOMM", "V01AA", "CYOAA", "VEIAA",
    "W1AW",   "DL1ABC", "XM3AA", "CG3AA", "VX9AA", "K1RAC", "VA9RAC", "XJ1RAC"};
constexpr std::string_view samplePortable[] = {"VE3", "VE1", "VO1", "VY2", "VE8", "VE0", "W1", "VEO", "CY9", "V01", "VEI", "VYO"};
constexpr std::string_view sampleExchanges[] = {"NS", "NB", "PEI", "NFLD", "ONT", "PQ", "SASK", "QUE"};

bool rarely(FuzzedDataProvider& in, int oneIn) { return in.ConsumeIntegralInRange(0, oneIn - 1) == oneIn - 1; }

std::string pick(FuzzedDataProvider& in, std::span<const std::string_view> from) {
    return std::string(from[in.ConsumeIntegralInRange<size_t>(0, from.size() - 1)]);
}

// Characters of the set the field takes, up to length.
std::string typedText(FuzzedDataProvider& in, std::string_view chars, size_t length) {
    std::string out;
    const size_t n = in.ConsumeIntegralInRange<size_t>(0, length);
    for (size_t i = 0; i < n; ++i) out += chars[in.ConsumeIntegralInRange<size_t>(0, chars.size() - 1)];
    return out;
}

// Line 2 of Presband.dat, as the logger reads it; none when the file is refused.
std::optional<rules::PointValues> readValues(FuzzedDataProvider& in) {
    std::string values;
    for (int i = 0; i < 3; ++i) {
        std::string v;
        if (rarely(in, 8)) {
            v = textfile::LineWriter().num(in.ConsumeFloatingPoint<double>()).line();
            v.resize(v.size() - 2);
        } else if (rarely(in, 8)) {
            v = in.ConsumeRandomLengthString(12);
        } else {
            v = std::to_string(in.ConsumeIntegralInRange(-40000, 40000));
        }
        values += (i ? "," : "") + v;
    }
    fuzzing::putFile("Presband.dat", "\"40CW.BND\",\"VE3OP\",1\r\n" + values + "\r\n0,0,0,0,0\r\n\"\",\"\",\"\",\"\",\"\"\r\n");
    Result<logfiles::PresentBandState> pb = logfiles::readPresentBand(fuzzing::dataDir());
    if (!pb.ok()) return std::nullopt;
    return rules::pointValues(pb.value);
}

bool fitsRecord(double v) { return v == std::floor(v) && v >= INT16_MIN && v <= INT16_MAX; }

bool sameCounts(const rules::Counts& a, const rules::Counts& b) {
    return a.points == b.points && a.racStation == b.racStation && a.canadianNoRac == b.canadianNoRac &&
           a.province == b.province && a.dxSerial == b.dxSerial;
}

bool sameTally(const PointTally& a, const PointTally& b) {
    return a.points == b.points && a.province == b.province && a.multipliers == b.multipliers &&
           a.racStations == b.racStations && a.canadianNoRac == b.canadianNoRac;
}

// A tally as a point file the logger wrote may hold it: whole numbers, counters not below 0.
PointTally startingTally(FuzzedDataProvider& in) {
    PointTally t;
    if (in.ConsumeBool()) return t;
    auto counter = [&in] { return static_cast<double>(in.ConsumeIntegralInRange<int64_t>(0, 1'000'000)); };
    t.points = static_cast<double>(in.ConsumeIntegralInRange<int64_t>(-1'000'000, 1'000'000));
    for (double& p : t.province) p = rarely(in, 2) ? counter() : 0;
    t.multipliers = rules::multipliersOf(t);
    t.contacts = counter();
    t.racStations = counter();
    t.canadianNoRac = counter();
    return t;
}

// One contact as contact entry takes it: the call typed (a portable station's prefix after
// "/"), corrected and classified, a special prefix's call area chosen, the received report with
// the province text or the serial marker the field inserts. Then the record the save writes.
struct Saved {
    logger::CallAnalysis call;
    std::string received;
    ContactRecord record;
};

std::optional<Saved> enterContact(FuzzedDataProvider& in, const rules::PointValues& v, std::string_view bonus) {
    Saved s;
    logger::CallAnalysis& a = s.call;
    std::string typed = rarely(in, 4) ? typedText(in, logger::CallSignChars, logger::callLength) : pick(in, sampleCalls);
    if (rarely(in, 4)) {
        std::string answer = rarely(in, 4) ? typedText(in, logger::CallSignChars, logger::portableLength)
                                           : pick(in, samplePortable);
        if (logger::applyPortable(a, typed, answer)) typed = a.call;
    }
    // The checks contact entry makes before it goes on.
    if (typed.find_first_of("0123456789") == std::string::npos || typed.size() < 3) return std::nullopt;
    a.call = logfiles::trimRight(logger::correctCallSign(typed).call);
    // What the record keeps must be a call sign: the save asks for another otherwise.
    if (!rules::isCallSign(a.call.substr(0, logfiles::callField.width)) ||
        !rules::isCallSign(std::string(logger::recordCall(a)).substr(0, logfiles::callField.width)))
        return std::nullopt;
    a.typedProvinceRequired = rules::provinceMustBeTyped(a.call, a.dx);
    // A "/" answer that made the call DX settles it; otherwise the call's own prefix does, and
    // the call area is asked where the prefix may be Canada's.
    if (!a.dx) {
        logger::classifyCall(a);
        if (a.dx && logger::needsSpecialPrefix(a))
            logger::applySpecialPrefix(a, in.ConsumeIntegralInRange(1, rules::callAreaChoices));
    }

    std::string& r = s.received;
    r = in.ConsumeBool() ? "599" : "59";
    // The field inserts the province text in the room a portable station's prefix leaves.
    int room = logger::receivedLength - static_cast<int>(r.size()) - 1;
    if (!a.portablePrefix.empty()) room -= 1 + static_cast<int>(a.portablePrefix.size());
    const std::string province(rules::insertedProvinceText(a.call, static_cast<size_t>(std::max(room, 0))));
    if (a.canadian && r.size() + 1 + province.size() <= logger::receivedLength) r += "-" + province;
    if (a.dx) r += "-#";
    if (a.dx) r += std::to_string(in.ConsumeIntegralInRange(1, 999999));
    // The field takes, after a Canadian's "-", only what may still name a province.
    auto typeOn = [&](const std::string& text) {
        for (char ch : text) {
            const size_t dash = r.find('-');
            if (a.canadian && dash != std::string::npos && !rules::mayNameProvince(r.substr(dash + 1) + ch)) continue;
            r += ch;
        }
    };
    if (a.typedProvinceRequired || rarely(in, 3)) typeOn(pick(in, sampleExchanges));
    if (rarely(in, 4)) typeOn(typedText(in, logger::ReportChars, logger::receivedLength));
    r.resize(std::min<size_t>(r.size(), logger::receivedLength));
    if (a.typedProvinceRequired && !rules::typedProvinceGiven(r)) return std::nullopt;  // refused
    r = rules::storedExchange(r, a.portablePrefix);

    PointTally scratch;
    bool newMultiplier = false;
    const logger::ScoreOutcome score = logger::scoreContact(scratch, a, r, v, bonus, newMultiplier);
    std::string stored = a.call;
    if (!a.savedCall.empty()) stored = a.savedCall;
    if (!a.baseCall.empty()) stored = a.baseCall;
    s.record = ContactRecord{stored, r, "599", "14:05", "", static_cast<int16_t>(score.points)};
    s.record = logfiles::decodeContact(logfiles::encodeContact(s.record));
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const std::optional<rules::PointValues> read = readValues(in);
    if (!read) return 0;
    const rules::PointValues v = *read;
    // Whatever class a contact falls in, its points are points a save gives, so that a record
    // holding others is set aside as no save's.
    for (rules::ContactClass c : {rules::ContactClass::dx, rules::ContactClass::canadian, rules::ContactClass::racStation}) {
        const double points = rules::classPoints(c, v);
        check(fitsRecord(points) && points >= rules::minContactPoints && points <= rules::maxContactPoints,
              "class points are a contact's points");
    }
    const std::string bonus = in.ConsumeBool() ? "RAC" : in.ConsumeRandomLengthString(4);

    PointTally tally = startingTally(in);
    std::vector<ContactRecord> records;
    while (records.size() < 64 && in.remaining_bytes() > 0) {
        ContactRecord r;
        if (in.ConsumeBool()) {
            std::optional<Saved> s = enterContact(in, v, bonus);
            if (!s) continue;
            const rules::Counts counted =
                rules::countsOf({s->call.call, logger::recordCall(s->call), s->call.dx, s->received}, v, bonus);
            check(fitsRecord(counted.points) && s->record.points == counted.points, "a contact's points fit its record");
            // Whatever the point values, the record counts again as saved: its class comes
            // from its call and report.
            if (rules::recordFault(s->record) != rules::RecordFault::none) {
                std::fprintf(stderr, "set aside: \"%s\" \"%s\" \"%s\" \"%s\" \"%s\" %d\n", s->record.call.c_str(),
                             s->record.report.c_str(), s->record.sent.c_str(), s->record.time.c_str(),
                             s->record.frequency.c_str(), s->record.points);
                check(false, "a saved contact is never set aside");
            }
            if (!sameCounts(rules::storedCounts(s->record, bonus), counted)) {
                std::fprintf(stderr, "record \"%s\" \"%s\" %d\n", s->record.call.c_str(), s->record.report.c_str(),
                             s->record.points);
                check(false, "a saved contact's record counts what the save counted");
            }
            r = s->record;
        } else {
            // A record as a file may hold it: any call, report and points.
            r.call = in.ConsumeRandomLengthString(9);
            r.report = in.ConsumeRandomLengthString(11);
            switch (in.ConsumeIntegralInRange(0, 3)) {
                case 0: r.points = static_cast<int16_t>(v.dx); break;
                case 1: r.points = static_cast<int16_t>(v.canadian); break;
                case 2: r.points = static_cast<int16_t>(v.canadian + v.racBonus); break;
                default: r.points = in.ConsumeIntegral<int16_t>();
            }
            r = logfiles::decodeContact(logfiles::encodeContact(r));
        }
        if (logfiles::isErased(r)) continue;

        // A contact added and taken back (a delete, or the first half of an edit) leaves the
        // tally as it was.
        const PointTally before = tally;
        const rules::Counts c = rules::storedCounts(r, bonus);
        check(c.province >= rules::noProvince && c.province < logfiles::provinceCount, "a province or none");
        check(rules::recordFault(r) == rules::RecordFault::none || (c.points == 0 && c.province == rules::noProvince),
              "a record set aside counts nothing");
        rules::add(tally, c);
        check(tally.multipliers == rules::multipliersOf(tally), "multipliers recounted");
        check(rules::takeBack(tally, r, bonus) == (c.dxSerial ? -1 : 0), "take-back gives back the DX serial step");
        check(sameTally(tally, before), "take-back after add restores the tally");
        records.push_back(r);
    }

    // Every record of a recount taken back, in an order from the input, leaves nothing.
    const rules::Recount whole = rules::recount(records, v, bonus);
    PointTally t = whole.tally;
    check(t.contacts + static_cast<double>(whole.setAside.size()) == static_cast<double>(records.size()),
          "a recount counts every record but those it sets aside");
    check(rules::sameCount(rules::recountTally(records, rules::PointValues{}, bonus), t),
          "a recount counts the same whatever the point values");
    const double score = rules::claimedScore(t.points, t.multipliers);
    check(std::isfinite(score), "a claimed score");
    std::vector<size_t> order(records.size());
    std::iota(order.begin(), order.end(), 0);
    for (size_t i = order.size(); i > 1; --i) std::swap(order[i - 1], order[in.ConsumeIntegralInRange<size_t>(0, i - 1)]);
    for (size_t i : order) rules::takeBack(t, records[i], bonus);
    check(sameTally(t, PointTally{}) && t.contacts == 0, "taking back every record leaves an empty tally");
    return 0;
}
