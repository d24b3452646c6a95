/*
 * Turns log records into feed datagrams and the station's score into a scoreboard document, and
 * hands both to the platform's senders. A record is joined with its side line by fedContact, and
 * feedContact then fills the feed's fields, whether the contact is new, replaced, deleted or
 * resent. The contact calls also set st.outward.changed, which outwardPass reads to decide whether
 * a score post is due. A resend keeps its place in st.outward, so that each pass can queue a batch
 * and return to the entry line.
 */
#include "logger/outward.h"

#include <unistd.h>

#include <cstdio>

#include "common/rules.h"
#include "common/serials.h"
#include "common/version.h"
#include "prep/entryinfo.h"
#include "prep/remembered.h"
#include "prep/scoreboard.h"
#include "logger/feedtext.h"
#include "logger/station.h"

namespace logger {
namespace {

std::string twoDigits(int v) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02d", v);
    return buf;
}

// The date and the blank after it are exactly 11 characters, which recordTimestamp relies on when
// it cuts them off. One clock reading serves all the fields, so they cannot straddle a change of
// minute or day.
std::string utcNow(LoggerState& st) {
    const plat::ClockReading c = plat::now(st.io);
    return std::to_string(c.year) + "-" + twoDigits(c.month) + "-" + twoDigits(c.day) + " " + twoDigits(c.hour) + ":" +
           twoDigits(c.minute) + ":" + twoDigits(c.second);
}

// The contest being logged, by the date: December's is the Winter contest.
std::string contestName(LoggerState& st) { return plat::now(st.io).month == 12 ? "CANADA-WINTER" : "CANADA-DAY"; }

// A setting that is present but empty counts as not set.
std::string settingOr(LoggerState& st, std::string_view name, std::string fallback) {
    const conf::Value& v = st.io.settings.get(name);
    return v && !v->empty() ? *v : fallback;
}

std::string stationName(LoggerState& st) {
    char host[256] = {};
    // The last byte is kept out of the call's reach and stays zero, so a host name cut short still
    // ends properly.
    if (::gethostname(host, sizeof host - 1) != 0) host[0] = '\0';
    return settingOr(st, "feed.station", host);
}

// The record's "HH:MM" on today's date, for a contact whose save time was not kept.
std::string recordTimestamp(LoggerState& st, const logfiles::ContactRecord& r) {
    std::string t = logfiles::trimRight(r.time);
    // "18:03" becomes "18:03:00"; a text of another shape gives midnight.
    if (t.size() == 5 && t[2] == ':') t += ":00";
    else t = "00:00:00";
    return utcNow(st).substr(0, 11) + t;
}

// The mode of a contact as the feed names modes: the radio's at the save, as its side line
// keeps it, when it is of the log's kind; else CW, or phone as the bands usually carry it (LSB
// below 10 MHz).
std::string modeOf(std::string_view logName, std::string_view worked) {
    const bool cw = logName.ends_with("CW");
    const radio::ContestMode kind = cw ? radio::ContestMode::cw : radio::ContestMode::phone;
    // A mode of the other kind, or one that is neither, is passed over and the log's name decides:
    // a contact in 40CW goes out as CW even if the radio stood in a phone mode.
    if (!worked.empty() && radio::contestMode(worked) == kind) return worked == "CWR" ? "CW" : std::string(worked);
    if (cw) return "CW";
    const int metres = logfiles::bandNumber(std::string(logName) + ".BND");
    // Longer waves mean lower frequencies: 40 metres gives LSB, 20 metres USB.
    return metres >= 40 ? "LSB" : "USB";
}

// Kilohertz text to units of 10 Hz: "14025.0" gives 1402500. The added half rounds to the nearest
// unit, where the cast alone would drop a fraction. Empty text, text with anything after the
// number, and values not above zero give 0.
int64_t tensOfHertz(std::string_view khzText) {
    const std::string t = logfiles::trimRight(khzText);
    if (t.empty()) return 0;
    char* end = nullptr;
    const double khz = std::strtod(t.c_str(), &end);
    if (end == t.c_str() || *end != '\0' || khz <= 0) return 0;
    return static_cast<int64_t>(khz * 100 + 0.5);
}

feed::Contact feedContact(LoggerState& st, const FedContact& c) {
    const logfiles::ContactRecord& r = c.record;
    feed::Contact f;
    f.app = settingOr(st, "feed.app", "Kestrel");
    f.contestName = contestName(st);
    f.stationName = stationName(st);
    // A contact without a kept save time gets its record's time on today's date.
    f.timestamp = c.timestamp.empty() ? recordTimestamp(st, r) : c.timestamp;
    f.myCall = st.presband.operatorCall;
    f.operatorCall = st.presband.operatorCall;
    const std::string metres = std::to_string(logfiles::bandNumber(c.logName + ".BND"));
    f.band = std::string(feed::bandOf(metres));
    f.frequency10Hz = tensOfHertz(r.frequency);
    f.mode = modeOf(c.logName, c.mode);
    // The worked call with a portable station's prefix, as the mail-in files give it.
    const std::string report = logfiles::trimRight(r.report);
    // For a report "59-#012/VE2" the call gains "/VE2", the received report is "59", and what
    // follows the dash loses its "#" to give the number "012". Without a dash the whole exchange
    // is the received report.
    const size_t slash = report.find('/');
    f.call = logfiles::trimRight(r.call) + (slash == std::string::npos ? "" : report.substr(slash));
    const std::string exchange = slash == std::string::npos ? report : report.substr(0, slash);
    const size_t dash = exchange.find('-');
    f.received = exchange.substr(0, dash);
    f.sent = logfiles::trimRight(r.sent);
    f.sentNumber = c.sentNumber;
    // A province is looked for first, so text that names one is sent as its current abbreviation
    // and is not tried as a serial number.
    const int province = rules::reportedProvince(report);
    if (province != rules::noProvince) {
        f.exchange = std::string(rules::provinceTexts[static_cast<size_t>(province)].current);
    } else if (dash != std::string::npos) {
        // A serial number is stored after "#".
        std::string after = exchange.substr(dash + 1);
        if (!after.empty() && after[0] == '#') after.erase(0, 1);
        // Only digits make a number; other text, or nothing after the dash, goes to the exchange
        // field.
        if (!after.empty() && after.find_first_not_of("0123456789") == std::string::npos) f.receivedNumber = after;
        else f.exchange = after;
    }
    f.points = r.points;
    f.multiplier = c.newMultiplier;
    f.id = c.id;
    return f;
}

void sendRadio(LoggerState& st, int64_t now) {
    radio::Rig* rig = st.io.rig();
    if (rig == nullptr) return;
    const radio::Snapshot s = rig->snapshot();
    feed::Radio r;
    r.app = settingOr(st, "feed.app", "Kestrel");
    r.stationName = stationName(st);
    r.operatorCall = st.presband.operatorCall;
    r.connected = s.link == radio::Link::answering;
    // A radio that does not answer is sent with frequency 0, not with its last reading.
    r.frequency10Hz = r.connected ? s.hz / 10 : 0;
    r.mode = s.mode;
    r.radioName = rig->describe().radio;
    // What counts as a change: 14025004 and 14025009 Hz both give 1402500, so a move within the
    // same 10 Hz sends nothing until the interval is over.
    const std::string key = std::to_string(r.frequency10Hz) + " " + r.mode + (r.connected ? " up" : " down");
    OutwardUse& o = st.outward;
    if (o.lastRadioMs && key == o.lastRadio && now - *o.lastRadioMs < radioInfoIntervalMs) return;
    o.lastRadio = key;
    o.lastRadioMs = now;
    st.io.feed().send(feed::radioInfo(r));
}

// The next few contacts of a resend, in BandList order; each log is read once.
void continueResend(LoggerState& st) {
    OutwardUse& o = st.outward;
    if (!o.resending) return;
    net::FeedSender& feed = st.io.feed();
    // Each round handles at most one batch of one log. With 450 contacts in a log, 200, 200 and 50
    // are queued, each round waiting until the queue is below the batch size.
    while (feed.queued() < resendBatch) {
        if (o.resendLog >= st.bandList.size()) {
            o.resending = false;
            o.resendRecords.reset();
            return;
        }
        const std::string& file = st.bandList[o.resendLog];
        if (!o.resendRecords) {
            Result<std::vector<logfiles::ContactRecord>> all = logfiles::readAllContacts(st.dir, file);
            Result<sidefile::Reading> side = sidefile::read(st.dir, file);
            // An unreadable log counts as empty and the resend goes on to the next; without a
            // readable side file the contacts still go out, on their records alone.
            o.resendRecords = all.ok() ? std::move(all.value) : std::vector<logfiles::ContactRecord>{};
            o.resendSide = side.ok() ? std::move(side.value.log) : sidefile::SideLog{};
            o.resendRecord = 0;
        }
        const std::vector<logfiles::ContactRecord>& records = *o.resendRecords;
        const std::string name = logfiles::baseName(file);
        for (size_t sent = 0; o.resendRecord < records.size() && sent < resendBatch; ++o.resendRecord) {
            const logfiles::ContactRecord& r = records[o.resendRecord];
            // Erased records are not sent and do not use up the batch, but they keep their
            // numbers, since side lines are found by record number, counted from 1.
            if (logfiles::isErased(r)) continue;
            const int n = static_cast<int>(o.resendRecord) + 1;
            feed.send(feed::contactInfo(feedContact(st, fedContact(name, r, o.resendSide.at(n)))));
            ++sent;
        }
        if (o.resendRecord < records.size()) return;  // the rest at the next pass
        ++o.resendLog;
        // Dropping the records makes the next round read the next log and start at its first
        // record.
        o.resendRecords.reset();
    }
}

}  // namespace

FedContact fedContact(std::string logName, const logfiles::ContactRecord& r, const std::optional<sidefile::Entry>& line,
                      bool newMultiplier) {
    FedContact c;
    c.logName = std::move(logName);
    c.record = r;
    c.newMultiplier = newMultiplier;
    if (line) c.mode = line->mode;
    // Without a side line the time, identifier, serial number and mode stay empty, and feedContact
    // falls back where it can.
    if (!line) return c;
    // "2027-07-01T18:03:12Z" as the feed writes it, "2027-07-01 18:03:12".
    if (line->typed != "1" && sidefile::validUtc(line->utc)) c.timestamp = line->utc.substr(0, 10) + " " + line->utc.substr(11, 8);
    if (sidefile::validId(line->id)) c.id = line->id;
    if (const int serial = serials::serialOf(line); serial > 0) c.sentNumber = std::to_string(serial);
    return c;
}

void contactSent(LoggerState& st, const FedContact& c) {
    // Set even with the feed off, because the scoreboard depends on it too.
    st.outward.changed = true;
    if (st.io.feed().enabled()) st.io.feed().send(feed::contactInfo(feedContact(st, c)));
}

void contactReplaced(LoggerState& st, const FedContact& c, const FedContact& before) {
    st.outward.changed = true;
    if (!st.io.feed().enabled()) return;
    // The old contact goes through the same conversion, so its call carries the portable part and
    // its time has the feed's form.
    const feed::Contact old = feedContact(st, before);
    st.io.feed().send(feed::contactReplace(feedContact(st, c), old.call, old.timestamp));
}

void contactDeleted(LoggerState& st, const FedContact& c) {
    st.outward.changed = true;
    if (st.io.feed().enabled()) st.io.feed().send(feed::contactDelete(feedContact(st, c)));
}

std::string scoreboardDocument(LoggerState& st) {
    prep::Tallyup t(st.io);
    prep::recallAnswers(t);
    prep::completeAnswers(t.entry);
    const LogTotals& totals = stationTotals(st);
    const std::vector<logfiles::PointTally>& tallies = stationTallies(st);
    prep::ScoreboardPost p{t.entry, {}, {}, totals.claimedScore, utcNow(st), "Kestrel", std::string(version::logger)};
    p.call = t.entry.chiefCall.empty() ? st.presband.operatorCall : t.entry.chiefCall;
    if (t.entry.chiefCall.empty()) t.entry.chiefCall = p.call;
    // Logs and tallies are paired by position, so the shorter list sets the end.
    for (size_t i = 0; i < st.bandList.size() && i < tallies.size(); ++i)
        p.logs.push_back({logfiles::baseName(st.bandList[i]), tallies[i]});
    return prep::dynamicResultsXml(p);
}

void outwardPass(LoggerState& st) {
    const int64_t now = st.io.systemMillis();
    OutwardUse& o = st.outward;
    net::ScorePoster& board = st.io.scoreboard();
    // The flag stays set until a post is made, so changes within the interval go out together:
    // after a post at 0 s, contacts at 30 s and 90 s share the first pass from 120 s on.
    if (board.enabled() && o.changed && (!o.lastPostMs || now - *o.lastPostMs >= scoreboardIntervalMs) &&
        postsStationScore(st)) {
        board.post(scoreboardDocument(st));
        o.lastPostMs = now;
        o.changed = false;
    }
    if (st.io.feed().enabled()) {
        sendRadio(st, now);
        continueResend(st);
    }
}

void resendLog(LoggerState& st) {
    if (!st.io.feed().enabled()) return;
    st.outward.resending = true;
    st.outward.resendLog = 0;
    st.outward.resendRecord = 0;
    // A second request starts again from the first log and reads it afresh. The first batch is
    // queued at once, and outwardPass carries on with the rest.
    st.outward.resendRecords.reset();
    continueResend(st);
}

void outwardQuit(LoggerState& st) {
    net::ScorePoster& board = st.io.scoreboard();
    // Neither the interval nor the changed flag is asked here, so the final score goes out even
    // just after a regular post.
    if (!board.enabled() || !postsStationScore(st)) return;
    board.post(scoreboardDocument(st));
    // Long enough for a scoreboard on the net to answer; a server that never does is left.
    board.finish(3000);
}

}  // namespace logger
