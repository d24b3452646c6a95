#include "prep/exportdata.h"

#include <algorithm>
#include <array>

#include "common/logcheck.h"
#include "common/rules.h"
#include "prep/score.h"
#include "prep/station.h"
#include "prep/strings.h"

namespace prep {

namespace {

// 6 m and 2 m go by Cabrillo's band designators; the edges are Canada's amateur allocations.
constexpr BandFacts bands[] = {
    {"160", "1800", false, "160m", 1800, 2000},
    {"80", "3500", false, "80m", 3500, 4000},
    {"40", "7000", false, "40m", 7000, 7300},
    {"20", "14000", false, "20m", 14000, 14350},
    {"15", "21000", false, "15m", 21000, 21450},
    {"10", "28000", false, "10m", 28000, 29700},
    {"6", "50", true, "6m", 50000, 54000},
    {"2", "144", true, "2m", 144000, 148000},
};

// kHz text with at most three decimals, in Hz; none for anything else.
std::optional<int64_t> kilohertzText(std::string_view text) {
    const std::string_view t = trimmed(text);
    const size_t dot = t.find('.');
    const std::string_view whole = t.substr(0, dot);
    const std::string_view fraction = dot == std::string_view::npos ? "" : t.substr(dot + 1);
    // Seven digits at most keep the result far inside int64_t: 9999999.999 kHz is 9999999999 Hz. A
    // bare trailing dot, as in "14025.", leaves an empty fraction and passes.
    if (whole.size() > 7 || fraction.size() > 3 || !allDigits(whole) || (!fraction.empty() && !allDigits(fraction)))
        return std::nullopt;
    int64_t hz = 0;
    for (char c : whole) hz = hz * 10 + (c - '0');
    // Missing decimals count as zeros, so three digits are always added: "14025.5" goes from 14025
    // to 14025500.
    for (size_t i = 0; i < 3; ++i) hz = hz * 10 + (i < fraction.size() ? fraction[i] - '0' : 0);
    return hz;
}

}  // namespace

ContactListReading readLoggedContacts(const std::string& dir) {
    ContactListReading out;
    Result<std::vector<std::string>> list = logfiles::readBandList(dir);
    if (!list.ok()) {
        out.error = list.error;
        out.failedFile = std::string(logfiles::bandListFile);
        return out;
    }
    std::vector<std::string> files;
    for (const std::string& entry : list.value) {
        std::optional<std::string> name = logName(entry);
        if (!name) {
            out.error = FileError::badFileName;
            out.failedFile = entry;
            return out;
        }
        files.push_back(*name + ".BND");
    }
    // A log BandList names again is written once; a log never opened has no contact file.
    for (const std::string& file : logcheck::distinctLogs(files).logs) {
        if (!logfiles::exists(dir, file)) continue;
        Result<std::vector<logfiles::ContactRecord>> records = logfiles::readAllContacts(dir, file);
        if (!records.ok()) {
            out.error = records.error;
            out.failedFile = file;
            return out;
        }
        const std::string name = file.substr(0, file.size() - 4);
        const Result<sidefile::Reading> side = sidefile::read(dir, file);
        for (size_t i = 0; i < records.value.size(); ++i) {
            logfiles::ContactRecord& r = records.value[i];
            // A record set aside is no contact: the files hold what the score counts.
            if (logfiles::isErased(r) || rules::recordFault(r) != rules::RecordFault::none) continue;
            std::optional<sidefile::Entry> line = side.value.log.at(static_cast<int>(i) + 1);
            if (line && !sidefile::describes(*line, r)) line.reset();
            out.contacts.push_back(LoggedContact{name, std::move(r), std::move(line)});
        }
    }
    // One position of a station: the others' contacts from their caches, for the station's entry.
    addStationContacts(out.contacts, readStation(dir));
    return out;
}

// The comparison is exact, so the band must come without blanks, as logBand returns it.
const BandFacts* bandFacts(std::string_view metres) {
    for (const BandFacts& b : bands)
        if (b.metres == metres) return &b;
    return nullptr;
}

std::string logMode(std::string_view name) {
    return capitals(name.substr(name.size() - std::min<size_t>(2, name.size())));
}

// The trim lets "6 CW" give "6", which the band table can match. A name of two characters or fewer
// gives an empty band.
std::string logBand(std::string_view name) {
    return logfiles::trimRight(name.substr(0, name.size() - std::min<size_t>(2, name.size())));
}

std::string qsoTime(std::string_view stored) {
    std::string t = logfiles::trimRight(stored);
    size_t two = std::min<size_t>(2, t.size());
    return t.substr(0, two) + t.substr(t.size() - two);
}

std::string qsoDate(const LoggedContact& c, std::string_view fallback) {
    if (!c.side || !sidefile::validUtc(c.side->utc) || !c.side->typed.empty()) return std::string(fallback);
    const std::string time = logfiles::trimRight(c.record.time);
    if (std::string_view(c.side->utc).substr(11, 5) != time) return std::string(fallback);
    return c.side->utc.substr(0, 10);
}

namespace {

struct WorkedMode {
    std::string_view hamlib;
    std::string_view logMode;  // the log it belongs in
    std::string_view adif;
};

// hamlib's names of the voice and CW modes (rig_strrmode) and what they were worked as.
constexpr std::array<WorkedMode, 18> workedModes = {{
    {"USB", "PH", "SSB"},     {"LSB", "PH", "SSB"},     {"ISBUSB", "PH", "SSB"}, {"ISBLSB", "PH", "SSB"},
    {"AM", "PH", "AM"},       {"AMN", "PH", "AM"},      {"AMS", "PH", "AM"},     {"SAM", "PH", "AM"},
    {"SAL", "PH", "AM"},      {"SAH", "PH", "AM"},      {"DSB", "PH", "AM"},     {"ECSSUSB", "PH", "AM"},
    {"ECSSLSB", "PH", "AM"},  {"FM", "PH", "FM"},       {"FMN", "PH", "FM"},     {"CW", "CW", "CW"},
    {"CWR", "CW", "CW"},      {"CWN", "CW", "CW"},
}};

}  // namespace

std::string workedMode(const LoggedContact& c) {
    const std::string log = logMode(c.logName);
    if (c.side)
        for (const WorkedMode& m : workedModes)
            if (m.hamlib == c.side->mode && m.logMode == log) return std::string(m.adif);
    return log == "PH" ? "SSB" : log;
}

std::optional<int64_t> radioFrequencyHz(const LoggedContact& c) {
    // The edges belong to the band: in log "40CW" the text "7300" is kept as 7300000 Hz, while
    // "7300.001" gives no value.
    const BandFacts* band = bandFacts(logBand(c.logName));
    std::optional<int64_t> hz = kilohertzText(c.record.frequency);
    // A frequency outside the log's band would move the contact to another band in every
    // reader; the log the operator chose decides.
    if (!band || !hz || *hz < band->lowKHz * 1000 || *hz > band->highKHz * 1000) return std::nullopt;
    return hz;
}

WorkedStation workedStation(const logfiles::ContactRecord& r) {
    WorkedStation w;
    std::string_view report = trimmed(r.report);
    // The logger appends "/" and the prefix a portable station is in; the call is stored bare.
    const size_t slash = report.find('/');
    const std::string_view portable = slash == std::string_view::npos ? "" : report.substr(slash + 1);
    report = report.substr(0, slash);
    std::string_view call = r.call;
    while (!call.empty() && call.back() == ' ') call.remove_suffix(1);
    w.call = call;
    if (!portable.empty()) {
        w.call += '/';
        w.call += portable;
    }
    const size_t dash = report.find('-');
    w.report = report.substr(0, dash);
    const std::string_view exchange = dash == std::string_view::npos ? "" : trimmed(report.substr(dash + 1));
    if (!exchange.empty() && exchange[0] == '#') {
        w.serial = true;
        w.exchange = exchange.substr(1);
    } else if (const int p = rules::reportedProvince(r.report); p != rules::noProvince) {
        // RAC's abbreviation alone, also where a record of older runs kept text after it.
        w.province = true;
        w.exchange = rules::provinceTexts[p].current;
    } else {
        w.exchange = exchange;
    }
    return w;
}

std::vector<const LoggedContact*> inTimeOrder(const std::vector<LoggedContact>& contacts) {
    // The four characters of HHMM as one number sort as the text does.
    std::vector<std::pair<uint32_t, const LoggedContact*>> keyed;
    keyed.reserve(contacts.size());
    for (const LoggedContact& c : contacts) {
        uint32_t key = 0;
        std::string t = qsoTime(c.record.time);
        // "0947" becomes 0x30393437. Text shorter than four characters is filled up with zero
        // bytes.
        for (size_t i = 0; i < 4; ++i) key = key << 8 | (i < t.size() ? static_cast<unsigned char>(t[i]) : 0);
        // The address of the caller's element is kept, so the result holds only while that vector
        // is neither destroyed nor resized.
        keyed.emplace_back(key, &c);
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<const LoggedContact*> out;
    out.reserve(keyed.size());
    for (const auto& k : keyed) out.push_back(k.second);
    return out;
}

}  // namespace prep
