/*
 * Keeps this position's contacts and those of the other positions in step through a broker,
 * leaving the moving of messages to its caller. The settings become a Choice, from which Core is
 * built; Core passes its own slots through OwnSlots and the others' through Replica, and returns
 * or appends what is to be sent. A session runs connecting, then message for what the broker
 * holds, then synced, which sends the difference and marks the link up; lost ends it. Before
 * synced, slots and status are only recorded, and synced catches up with them in one go.
 */
#include "platform/stationlink.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <ctime>
#include <filesystem>
#include <utility>

#include "common/logfiles.h"
#include "common/strings.h"

namespace station {
namespace {

constexpr int64_t cacheEveryMs = 1000;

std::string thousands(int n) {
    std::string digits = std::to_string(n);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A space goes in wherever a multiple of three digits is left: in 2412 that is before the
        // 4, giving 2 412.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ' ';
        out += digits[i];
    }
    return out;
}

std::optional<int> portNumber(std::string_view s) {
    int v = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    // from_chars stops at the first character that is no digit, so the end pointer is compared to
    // refuse 80x. Refusing 0 leaves it free to mean that no port was given.
    if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size() || v < 1 || v > 65535) return std::nullopt;
    return v;
}

struct Address {
    bool tls = false;
    std::string user, host, station;
    int port = 0;  // 0: the scheme's own
};

// "mqtt[s]://[USER@]HOST[:PORT][/STATION]", or a plain "HOST[:PORT]"; an IPv6 host in brackets.
std::optional<Address> parseAddress(std::string_view text, std::string& why) {
    Address a;
    if (text.starts_with("mqtts://")) {
        a.tls = true;
        text.remove_prefix(8);
    } else if (text.starts_with("mqtt://")) {
        text.remove_prefix(7);
    } else if (text.find("://") != std::string_view::npos) {
        why = "mqtt:// or mqtts:// only";
        return std::nullopt;
    }
    if (size_t slash = text.find('/'); slash != std::string_view::npos) {
        a.station = std::string(text.substr(slash + 1));
        text = text.substr(0, slash);
    }
    // The last @ divides user from host, so a user name may itself hold an @.
    if (size_t at = text.rfind('@'); at != std::string_view::npos) {
        a.user = std::string(text.substr(0, at));
        if (a.user.find(':') != std::string::npos) {
            why = "no password in the address: name a password_file";
            return std::nullopt;
        }
        text.remove_prefix(at + 1);
    }
    std::string_view port;
    if (text.starts_with("[")) {
        size_t close = text.find(']');
        if (close == std::string_view::npos) {
            why = "no ] after the IPv6 address";
            return std::nullopt;
        }
        a.host = std::string(text.substr(1, close - 1));
        std::string_view rest = text.substr(close + 1);
        if (!rest.empty()) {
            if (rest[0] != ':') {
                why = "a : before the port";
                return std::nullopt;
            }
            port = rest.substr(1);
            // A colon with nothing after it must not pass for no port at all; x is a text that
            // portNumber is sure to refuse.
            if (port.empty()) port = "x";
        }
    } else if (size_t colon = text.find(':'); colon != std::string_view::npos) {
        // An IPv6 host without brackets is cut at its first colon: fe80::1 leaves :1 as the port,
        // which is refused.
        a.host = std::string(text.substr(0, colon));
        port = text.substr(colon + 1);
        if (port.empty()) port = "x";
    } else {
        a.host = std::string(text);
    }
    if (a.host.empty()) {
        why = "no host";
        return std::nullopt;
    }
    if (!port.empty()) {
        std::optional<int> p = portNumber(port);
        if (!p) {
            why = "the port must be 1-65535";
            return std::nullopt;
        }
        a.port = *p;
    }
    return a;
}

}  // namespace

std::string Choice::brokerText() const {
    // parseAddress took the brackets off an IPv6 host; they go back on here so that the port can
    // be told from the address.
    const bool v6 = host.find(':') != std::string::npos;
    return std::string(tls ? "mqtts://" : "mqtt://") + (v6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

Setup chooseStation(const conf::Settings& s, int year, int month, int day, const std::string& dir) {
    Setup out;
    const conf::Value& broker = s.get("station.broker");
    // No broker is not a problem: both choice and problem stay empty, and the logger works alone.
    if (!broker || broker->empty() || *broker == "none") return out;
    // Every refusal returns out before choice is filled, so a Setup never has both a choice and a
    // problem. The setting at fault words the notice when it has a value; otherwise the bare
    // reason is used, as for a contest name made from the date.
    auto refuse = [&](const conf::Value& v, const std::string& why) {
        out.problem = v ? v.badNotice(why) : why;
        return out;
    };
    std::string why;
    std::optional<Address> a = parseAddress(*broker, why);
    if (!a) return refuse(broker, why);
    Choice c;
    c.host = a->host;
    c.tls = a->tls;
    c.port = a->port != 0 ? a->port : (a->tls ? 8883 : 1883);
    c.dir = dir;

    const conf::Value& stationName = s.get("station.station");
    // A station in the address wins over the station setting, and the refusal below blames
    // whichever of the two supplied the name.
    c.tree.station = !a->station.empty() ? a->station : (stationName ? *stationName : std::string());
    if (c.tree.station.empty()) return refuse(broker, "no station named (mqtt://HOST/STATION or station =)");
    if (std::string p = stationlog::nameProblem("station", c.tree.station); !p.empty())
        return refuse(!a->station.empty() ? broker : stationName, p);

    const conf::Value& position = s.get("station.position");
    if (!position || position->empty()) {
        out.problem = "Station link off: no position named (KESTREL_POSITION or position =)";
        return out;
    }
    if (std::string p = stationlog::nameProblem("position", *position); !p.empty()) return refuse(position, p);
    c.position = *position;

    const conf::Value& contest = s.get("station.contest");
    c.tree.contest = contest && !contest->empty() ? *contest : stationlog::contestOfDate(year, month, day);
    if (std::string p = stationlog::nameProblem("contest", c.tree.contest); !p.empty()) return refuse(contest, p);

    const conf::Value& user = s.get("station.user");
    c.user = !a->user.empty() ? a->user : (user ? *user : std::string());
    if (const conf::Value& pw = s.get("station.password_file"); pw) {
        std::string problem;
        c.password = conf::readSecret(pw, problem);
        if (!problem.empty()) {
            out.problem = problem;
            return out;
        }
    }
    if (const conf::Value& ca = s.get("station.ca_file"); ca && !ca->empty()) {
        // Checked here so that an unreadable file is reported as a settings problem before any
        // connection is tried.
        if (::access(ca->c_str(), R_OK) != 0) return refuse(ca, "cannot read " + logfiles::shownName(*ca));
        c.caFile = *ca;
        c.tls = true;
    }
    out.choice = std::move(c);
    return out;
}

// Makes the same address and name checks as chooseStation, but only on values that are present: a
// missing station or position is no problem here.
std::string variableProblem(const conf::Settings& s) {
    const conf::Value& broker = s.get("station.broker");
    if (broker && !broker->empty() && *broker != "none") {
        std::string why;
        std::optional<Address> a = parseAddress(*broker, why);
        if (!a) return broker.label() + ": " + why;
        if (!a->station.empty())
            if (std::string p = stationlog::nameProblem("station", a->station); !p.empty()) return broker.label() + ": " + p;
    }
    const conf::Value& position = s.get("station.position");
    if (position && !position->empty())
        if (std::string p = stationlog::nameProblem("position", *position); !p.empty()) return position.label() + ": " + p;
    return {};
}

std::string upNews(int positions, int contacts) {
    return "Station link up: " + thousands(positions) + (positions == 1 ? " position, " : " positions, ") +
           thousands(contacts) + (contacts == 1 ? " contact" : " contacts");
}

// ---- Replica ----------------------------------------------------------------------------------

Replica::Replica(stationlog::Tree tree, std::string self, std::string dir)
    : tree_(std::move(tree)), self_(std::move(self)), dir_(std::move(dir)) {}

void Replica::loadCaches() {
    std::error_code ec;
    // With ec given, a directory that cannot be opened yields no entries, so the replica just
    // starts empty.
    for (const auto& entry : std::filesystem::directory_iterator(dir_.empty() ? "." : dir_, ec)) {
        const std::string name = entry.path().filename().string();
        // A name no longer than the extension has no position in front of it, and the subtraction
        // below would wrap round if it were shorter.
        if (name.size() <= stationlog::cacheExtension.size()) continue;
        const std::string ext = name.substr(name.size() - stationlog::cacheExtension.size());
        const std::string position = name.substr(0, name.size() - ext.size());
        // This position's own slots come from its files through publish, so a cache under its own
        // name is passed over.
        if (!strings::equalsIgnoringCase(ext, stationlog::cacheExtension) || position == self_) continue;
        if (!stationlog::nameProblem("", position).empty()) continue;
        Result<std::string> bytes = logfiles::readFile(dir_, name, 16u << 20);
        if (!bytes.ok()) continue;
        Result<stationlog::CacheReading> r = stationlog::parseCache(bytes.value, tree_, position);
        if (!r.ok()) continue;
        // What is loaded counts as changed for the logger but not as dirty, since the cache files
        // already hold it.
        for (const stationlog::Contact& c : r.value.slots)
            if (table_.apply(c)) changed_.push_back(c);
    }
}

bool Replica::apply(const stationlog::Contact& c) {
    if (c.position == self_ || !table_.apply(c)) return false;
    changed_.push_back(c);
    // Each position is listed once however many of its slots change, so its file is encoded once
    // per write.
    if (std::find(dirty_.begin(), dirty_.end(), c.position) == dirty_.end()) dirty_.push_back(c.position);
    return true;
}

std::vector<stationlog::Contact> Replica::takeChanged() { return std::exchange(changed_, {}); }

std::vector<CacheWrite> Replica::cachesDue(int64_t nowMs, int64_t& waitMs) {
    waitMs = -1;
    if (dirty_.empty()) return {};
    // One clock serves all the positions. After a write at 5000, a call at 5400 returns nothing
    // with waitMs 600, and a call at 6000 gets every dirty cache.
    const int64_t wait = lastWriteMs_ + cacheEveryMs - nowMs;
    if (wait > 0) {
        waitMs = wait;
        return {};
    }
    lastWriteMs_ = nowMs;
    return allCaches();
}

std::vector<CacheWrite> Replica::allCaches() {
    std::vector<CacheWrite> out;
    for (const std::string& p : dirty_)
        out.push_back({stationlog::cacheFileName(p), stationlog::encodeCache(tree_, p, table_.slotsOf(p))});
    // The list is cleared as soon as the bytes are made, so the caller has to write what it was
    // given: these changes are not offered again.
    dirty_.clear();
    return out;
}

void writeCaches(const std::string& dir, const std::vector<CacheWrite>& writes) {
    for (const CacheWrite& w : writes) logfiles::replaceFile(dir, w.file, w.bytes);
}

// ---- OwnSlots -----------------------------------------------------------------------------------

void OwnSlots::set(stationlog::Contact c) {
    auto key = std::make_pair(c.log, c.record);
    auto it = files_.find(key);
    // A revision never goes back: a slot changed again keeps growing from the last one given.
    if (it != files_.end() && c.rev != 0 && c.rev <= it->second.rev) c.rev = it->second.rev + 1;
    files_[key] = std::move(c);
}

void OwnSlots::heard(const stationlog::Contact& c) {
    auto key = std::make_pair(c.log, c.record);
    auto it = broker_.find(key);
    // Only a higher revision replaces the copy, so the order of arrival does not matter and the
    // return of a slot just sent changes nothing.
    if (it == broker_.end() || it->second.rev < c.rev) broker_[key] = c;
}

stationlog::Contact OwnSlots::outgoing(stationlog::Contact c, const stationlog::Contact* held, int64_t nowMs) {
    // A slot without a revision takes the clock, then is lifted above the broker's if the clock is
    // behind: at 1000 with 1200 held it goes out as 1201.
    if (c.rev <= 0) c.rev = nowMs;
    if (held != nullptr && c.rev <= held->rev) c.rev = held->rev + 1;
    // What the files do not know of the same contact (its save's time, its id) stays as the
    // broker has it.
    if (held != nullptr && !held->deleted && !c.deleted && held->call == c.call) {
        // The calls must match for this, because a slot can come to hold another contact, which
        // must not inherit the old one's time or id.
        if (c.utc.empty()) c.utc = held->utc;
        if (c.id.empty()) c.id = held->id;
        if (c.operatorCall.empty()) c.operatorCall = held->operatorCall;
    }
    return c;
}

std::vector<stationlog::Contact> OwnSlots::difference(int64_t nowMs) {
    std::vector<stationlog::Contact> out;
    for (auto& [key, c] : files_) {
        auto held = broker_.find(key);
        const stationlog::Contact* h = held == broker_.end() ? nullptr : &held->second;
        // A tombstone for a slot the broker does not have would delete nothing, so it is not sent.
        if (h == nullptr && c.deleted) continue;
        if (h != nullptr && h->sameRecord(c)) continue;
        // c refers to the entry in files_, so the revision sent is kept there and the next set
        // grows from it.
        c = outgoing(c, h, nowMs);
        broker_[key] = c;
        out.push_back(c);
    }
    // Live slots that only the broker has become tombstones. The files' slots must therefore have
    // been set before this runs: with files_ empty, every live slot heard from the broker would be
    // deleted.
    for (auto& [key, h] : broker_) {
        if (files_.count(key) != 0 || h.deleted) continue;
        stationlog::Contact gone;
        gone.position = h.position;
        gone.log = h.log;
        gone.record = h.record;
        gone.id = h.id;
        gone.deleted = true;
        gone.utc = stationlog::utcText(nowMs);
        gone.rev = std::max(nowMs, h.rev + 1);
        // The copy is overwritten with the tombstone, so a second call finds it deleted and does
        // not send it again.
        h = gone;
        out.push_back(gone);
    }
    return out;
}

std::optional<stationlog::Contact> OwnSlots::toSend(const std::string& log, int record, int64_t nowMs) {
    auto key = std::make_pair(log, record);
    auto it = files_.find(key);
    if (it == files_.end()) return std::nullopt;
    auto held = broker_.find(key);
    const stationlog::Contact* h = held == broker_.end() ? nullptr : &held->second;
    if (h != nullptr && h->sameRecord(it->second)) return std::nullopt;
    if (h == nullptr && it->second.deleted) return std::nullopt;
    it->second = outgoing(it->second, h, nowMs);
    // The slot counts as held by the broker from here on, with no wait for a confirmation. Should
    // it be lost with the connection, the next connect forgets broker_ and difference finds it
    // again.
    broker_[key] = it->second;
    return it->second;
}

int OwnSlots::liveCount() const {
    return static_cast<int>(std::count_if(files_.begin(), files_.end(), [](const auto& kv) { return !kv.second.deleted; }));
}

}  // namespace station

// ---- Core ---------------------------------------------------------------------------------------

namespace station {

// replica_ is built from choice_, not from c, which has been moved from by then; choice_ must stay
// declared before replica_ for this to work.
Core::Core(Choice c) : choice_(std::move(c)), replica_(choice_.tree, choice_.position, choice_.dir) {
    status_.position = choice_.position;
}

Outgoing Core::slotMessage(const stationlog::Contact& c) const {
    return Outgoing{choice_.tree.slot(c.position, c.log, c.record), stationlog::encode(c)};
}

Outgoing Core::statusMessage() const {
    return Outgoing{choice_.tree.status(choice_.position), stationlog::encode(status_)};
}

Outgoing Core::offline() const {
    // A copy is changed, so status_ keeps the real log for the next synced to publish.
    stationlog::Status s = status_;
    s.log.clear();
    s.online = false;
    return Outgoing{choice_.tree.status(choice_.position), stationlog::encode(s)};
}

void Core::publish(std::vector<stationlog::Contact> slots, int64_t nowMs, std::vector<Outgoing>& send) {
    for (stationlog::Contact& c : slots) {
        c.position = choice_.position;
        // The key is copied out because c is moved from in the call to set.
        const std::string log = c.log;
        const int record = c.record;
        own_.set(std::move(c));
        // Nothing is lost by skipping: the slot is in own_, and synced sends it as part of the
        // difference.
        if (link_ != Link::up) continue;
        if (std::optional<stationlog::Contact> out = own_.toSend(log, record, nowMs)) send.push_back(slotMessage(*out));
    }
}

void Core::announce(const stationlog::Status& s, int64_t nowMs, std::vector<Outgoing>& send) {
    stationlog::Status next = s;
    next.position = choice_.position;
    next.online = true;
    // The old time is carried over before comparing, so a call with nothing else new sends no
    // message; a real change is stamped below.
    next.utc = status_.utc;
    if (next == status_) return;
    status_ = next;
    status_.utc = stationlog::utcText(nowMs);
    if (link_ == Link::up) send.push_back(statusMessage());
}

std::vector<Position> Core::positions() const {
    std::map<std::string, Position, std::less<>> all = heard_;
    // A position known only from its cache or its slots has no entry in heard_ and gets one here,
    // in the copy.
    for (const std::string& name : replica_.table().positions()) all[name].name = name;
    std::vector<Position> out;
    for (auto& [name, p] : all) {
        if (name == choice_.position) continue;
        p.name = name;
        p.contacts = replica_.table().liveCount(name);
        // With the link not up, the last word on who is online may be out of date. heard_ itself
        // is left alone, so its flags show again once the link is up.
        if (link_ != Link::up) p.online = false;
        out.push_back(p);
    }
    return out;
}

std::string Core::takeNews() {
    // One message is handed out per call, oldest first; an empty answer means the queue is used
    // up.
    if (news_.empty()) return {};
    std::string n = std::move(news_.front());
    news_.erase(news_.begin());
    return n;
}

Description Core::describe() const {
    Description d;
    d.broker = choice_.brokerText() + ", station " + choice_.tree.station + ", " + choice_.tree.contest +
               ", position " + choice_.position;
    switch (link_) {
        case Link::connecting: d.link = "connecting"; break;
        case Link::up: d.link = "up"; break;
        case Link::down: d.link = "down (trying again)"; break;
    }
    d.refused = refused_;
    d.lastRefusal = lastRefusal_;
    d.problem = problem_;
    return d;
}

void Core::connecting() {
    ++connects_;
    // Others may have changed the broker's slots during the gap, so its copy is learnt afresh.
    // Clearing putRight_ allows each slot one correction in the new connection. link_ is left as
    // it is until synced or lost.
    own_.forgetBroker();
    putRight_.clear();
}

void Core::refuse(std::string why) {
    ++refused_;
    lastRefusal_ = std::move(why);
    // Every refusal is counted and its reason kept, but the operator is told only of the first, so
    // a stream of bad messages cannot flood the news.
    if (!refusalTold_) news_.push_back("Station link: a message refused, see ALT I");
    refusalTold_ = true;
}

void Core::message(std::string_view topic, std::string_view payload, bool retained, int64_t nowMs,
                   std::vector<Outgoing>& send) {
    const stationlog::Tree& tree = choice_.tree;
    if (std::optional<std::string> who = stationlog::statusOf(tree, topic)) {
        if (*who == choice_.position) return;
        std::optional<stationlog::Status> s = stationlog::decodeStatus(payload, *who);
        if (!s) return refuse("a status of " + *who + " that is no status");
        Position& p = heard_[*who];
        p.log = s->online ? s->log : std::string();
        p.online = s->online;
        // A retained message may have been published long ago, so its own time is used and not
        // that of its arrival; the max keeps an older one from setting the time back.
        p.lastHeardMs = std::max(p.lastHeardMs, retained ? stationlog::utcMillis(s->utc) : nowMs);
        return;
    }
    std::optional<stationlog::SlotTopic> slot = stationlog::slotOf(tree, topic);
    // A topic that is neither a status nor a slot is passed over without counting as refused.
    if (!slot) return;
    stationlog::Decoded d = stationlog::decodeFor(payload, *slot);
    if (!d.contact) return refuse(slot->position + " " + slot->log + "/" + std::to_string(slot->record) + ": " + d.problem);
    if (slot->position == choice_.position) {
        // Only this position writes its slots: anything else found there is put right, once a
        // connection; a slot written over again means another position goes by this one's name.
        own_.heard(*d.contact);
        // While the broker's copy is still being learnt, nothing is answered; synced compares all
        // the slots at once.
        if (link_ != Link::up) return;
        std::optional<stationlog::Contact> out = own_.toSend(slot->log, slot->record, nowMs);
        if (!out) return;
        // The first time a slot is found written over, this position's version is sent back; the
        // second time in the same connection, only the notice is given. Without that stop, two
        // positions of one name could go on overwriting each other without end.
        if (!putRight_.insert({slot->log, slot->record}).second) {
            if (!twinTold_) news_.push_back("Station link: another position is named " + choice_.position);
            twinTold_ = true;
            return;
        }
        send.push_back(slotMessage(*out));
        return;
    }
    replica_.apply(*d.contact);
    // The time moves on even when the contact was not newer than the one held, since the position
    // was heard from all the same.
    int64_t& heard = heard_[slot->position].lastHeardMs;
    heard = std::max(heard, retained ? stationlog::utcMillis(d.contact->utc) : nowMs);
}

std::vector<Outgoing> Core::synced(int64_t nowMs) {
    std::vector<Outgoing> send;
    status_.utc = stationlog::utcText(nowMs);
    // Everything message learnt since connecting is compared here, so this must come after the
    // last retained message; a slot not heard yet would look as if the broker lacked it.
    for (const stationlog::Contact& c : own_.difference(nowMs)) send.push_back(slotMessage(c));
    send.push_back(statusMessage());
    link_ = Link::up;
    problem_.clear();
    int contacts = own_.liveCount();
    // Counting starts at 1 for this position, which positions() leaves out. With 2000 contacts
    // here and 400 and 12 elsewhere, the news says 3 positions, 2 412 contacts.
    int positions = 1;
    for (const Position& p : this->positions()) {
        contacts += p.contacts;
        ++positions;
    }
    news_.push_back(upNews(positions, contacts));
    return send;
}

void Core::lost(std::string why) {
    // Each failed attempt can update the reason shown by describe, but the news is given only on
    // the change to down, so repeated attempts stay quiet until synced has brought the link up
    // again.
    if (!why.empty()) problem_ = std::move(why);
    if (link_ == Link::down) return;
    link_ = Link::down;
    news_.push_back(std::string(downNews));
}

}  // namespace station
