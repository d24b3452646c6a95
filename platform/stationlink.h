// The station link as the logger sees it: this position's contacts published to the station's
// broker, the other positions' contacts and whereabouts as they arrive, and the state of the
// link. Nothing here waits for the network: publishing queues, taking copies what arrived. A
// real link is reached through libmosquitto (platform/mosquittolink.h); a scripted one stands
// in for it in tests (platform/scriptedlink.h).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "common/stationlog.h"
#include "platform/settings.h"

namespace station {

// Where the station's broker is and who this position is, from the settings.
struct Choice {
    std::string host;
    int port = 1883;
    bool tls = false;
    std::string caFile;    // the certificate authority that signed the broker's; empty: the system's
    std::string user;      // empty: none
    std::string password;  // read from the password file; never shown
    stationlog::Tree tree;
    std::string position;
    std::string dir;  // the contest directory, where the other positions' caches are kept

    // "mqtts://pi.local:8883" (no user, no password).
    std::string brokerText() const;
};

struct Setup {
    std::optional<Choice> choice;  // none: no broker set, the logger works alone
    std::string problem;           // why a broker that was set cannot be used
};

// The station from [station] of the settings (broker, station, position, user, password_file,
// ca_file, contest) and KESTREL_STATION (mqtt[s]://[USER@]HOST[:PORT][/STATION]) and
// KESTREL_POSITION. The contest is the setting's or else that of the UTC date given.
Setup chooseStation(const conf::Settings& s, int year, int month, int day, const std::string& dir);
// Why KESTREL_STATION or KESTREL_POSITION of these settings cannot be used ("" when they can, or
// are not set): an address that cannot be read, a name with other than letters, digits and -.
std::string variableProblem(const conf::Settings& s);

enum class Link {
    connecting,  // the first attempt has not finished
    up,          // connected, and caught up with the broker's copy of this position's contacts
    down,        // the broker cannot be reached; tried again quietly
};

// Another position as this one knows it.
struct Position {
    std::string name;
    std::string log;         // the log it said it is on; empty when not known or offline
    int contacts = 0;        // its contacts held here
    int64_t lastHeardMs = 0; // the machine's clock when a message of it last came; 0: not this run
    bool online = false;     // its link is up, by its last word or the broker's
};

// What the information screen shows about the link.
struct Description {
    std::string broker;  // "mqtt://pi.local:1883, station VE3ABC, canada-day-2027, position run"
    std::string link;    // "up", "down (trying again)", "connecting"
    int refused = 0;     // messages refused since the start (bad documents, another's slots)
    std::string lastRefusal;  // why the last was refused, in a few words
    std::string problem;      // why the last attempt to reach the broker failed
};

class StationLink {
public:
    virtual ~StationLink() = default;

    virtual Link link() const = 0;

    // This position's slots as its files now hold them (tombstones for slots that no longer hold a
    // contact): each is published as a retained message, now or once the broker is back, with
    // a revision above the one the broker holds for it. A rev of 0 takes the link's own.
    virtual void publish(std::vector<stationlog::Contact> slots) = 0;
    // Where this position is now (its log and count), published when it changes.
    virtual void announce(const stationlog::Status& s) = 0;

    // The other positions' slots that changed since the last call (newer revisions only),
    // first those of their cache files.
    virtual std::vector<stationlog::Contact> takeArrived() = 0;
    // Every other position known, by name.
    virtual std::vector<Position> positions() const = 0;

    // A message for the operator when something about the link changed since the last call
    // (it went down, it is up again); empty otherwise. Each change is told once.
    virtual std::string takeNews() = 0;
    virtual Description describe() const = 0;
};

// The message for the operator when the link goes down, and when it is up again.
inline constexpr std::string_view downNews = "Station link down: logging here only";
// "Station link up: 3 positions, 2 412 contacts"
std::string upNews(int positions, int contacts);

// ---- Shared by the implementations -------------------------------------------------------------

// A cache file's new bytes.
struct CacheWrite {
    std::string file;
    std::string bytes;
};
// Each file replaced whole, in dir.
void writeCaches(const std::string& dir, const std::vector<CacheWrite>& writes);

// The other positions' slots as this one holds them, with their cache files in the contest
// directory: each position's file is rewritten whole, at most once a second, after it changed.
class Replica {
public:
    Replica(stationlog::Tree tree, std::string self, std::string dir);

    // Reads the caches of this tree's other positions; what they hold comes out of takeChanged.
    void loadCaches();
    // A slot of another position as it arrived; false when it is not newer than the one held.
    bool apply(const stationlog::Contact& c);
    std::vector<stationlog::Contact> takeChanged();
    // The caches due at nowMs, to be written off the lock; waitMs, the milliseconds until the
    // next is due (-1: none).
    std::vector<CacheWrite> cachesDue(int64_t nowMs, int64_t& waitMs);
    // Every cache that changed, due or not.
    std::vector<CacheWrite> allCaches();

    const stationlog::Table& table() const { return table_; }
    const stationlog::Tree& tree() const { return tree_; }
    const std::string& self() const { return self_; }

private:
    stationlog::Tree tree_;
    std::string self_;
    std::string dir_;
    stationlog::Table table_;
    std::vector<stationlog::Contact> changed_;
    std::vector<std::string> dirty_;
    int64_t lastWriteMs_ = 0;
};

// This position's own slots: what the files hold and what the broker was last known to hold, so
// that a connect sends only the difference.
class OwnSlots {
public:
    // The slot as the files hold it now.
    void set(stationlog::Contact c);
    // The broker's copy as a connect finds it.
    void heard(const stationlog::Contact& c);
    void forgetBroker() { broker_.clear(); }
    // What must be sent for the broker to hold the files' slots (each with a revision above the
    // broker's), tombstones for the broker's live slots the files do not have; marked as sent.
    std::vector<stationlog::Contact> difference(int64_t nowMs);
    // One slot that changed while connected: what to send (none when the broker holds it already).
    std::optional<stationlog::Contact> toSend(const std::string& log, int record, int64_t nowMs);
    int liveCount() const;

private:
    stationlog::Contact outgoing(stationlog::Contact c, const stationlog::Contact* held, int64_t nowMs);
    std::map<std::pair<std::string, int>, stationlog::Contact> files_;
    std::map<std::pair<std::string, int>, stationlog::Contact> broker_;
};

// A message to send: a slot or a status, retained, QoS 1.
struct Outgoing {
    std::string topic;
    std::string payload;
};

// What both implementations do with the messages, apart from moving them: which to take, which
// to refuse, what to send on a connect and after a change, and what to tell the operator. The
// real link calls it under its lock from its thread and the logger's; the twin directly.
class Core {
public:
    explicit Core(Choice c);

    // The logger's side.
    void publish(std::vector<stationlog::Contact> slots, int64_t nowMs, std::vector<Outgoing>& send);
    void announce(const stationlog::Status& s, int64_t nowMs, std::vector<Outgoing>& send);
    std::vector<stationlog::Contact> takeArrived() { return replica_.takeChanged(); }
    std::vector<Position> positions() const;
    std::string takeNews();
    Description describe() const;
    Link link() const { return link_; }

    // The session's side. A connect begins: the broker's copy is learnt again.
    void connecting();
    // A message on a topic of the station (retained: sent by the broker on subscribing).
    void message(std::string_view topic, std::string_view payload, bool retained, int64_t nowMs,
                 std::vector<Outgoing>& send);
    // The broker sent every retained message there was: what the broker lacks of this position's
    // slots, and its status. The link is up.
    std::vector<Outgoing> synced(int64_t nowMs);
    // The attempt failed or the connection went away; why, in a few words.
    void lost(std::string why = {});
    // The status the broker gives the others when this position's link goes away unannounced.
    Outgoing offline() const;

    void loadCaches() { replica_.loadCaches(); }
    std::vector<CacheWrite> cachesDue(int64_t nowMs, int64_t& waitMs) { return replica_.cachesDue(nowMs, waitMs); }
    std::vector<CacheWrite> allCaches() { return replica_.allCaches(); }
    const Choice& choice() const { return choice_; }
    // The nonce the sync message carries, new for each connect.
    std::string syncToken() const { return std::to_string(connects_); }

private:
    Outgoing slotMessage(const stationlog::Contact& c) const;
    Outgoing statusMessage() const;
    void refuse(std::string why);

    Choice choice_;
    Replica replica_;
    OwnSlots own_;
    stationlog::Status status_;
    std::map<std::string, Position, std::less<>> heard_;
    Link link_ = Link::connecting;
    int connects_ = 0;
    int refused_ = 0;
    std::string lastRefusal_;
    bool refusalTold_ = false;
    std::string problem_;
    std::set<std::pair<std::string, int>> putRight_;  // own slots written over by another, this connection
    bool twinTold_ = false;
    std::vector<std::string> news_;
};

}  // namespace station
