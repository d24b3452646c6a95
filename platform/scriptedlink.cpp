/*
 * A message travels here inside one call stack: a link's core turns an event into Outgoing
 * messages, send passes each to the broker's put, and put retains it and calls deliver on the
 * connected links, the sender included, whose cores may answer with more. The broker holds plain
 * pointers to its links and each link a reference to the broker, so the broker has to outlive
 * them.
 */
#include "platform/scriptedlink.h"

#include <algorithm>

namespace station {

void ScriptedBroker::stop() {
    // Cleared before the links go down, so put drops the offline message each of them sends: it is
    // neither retained nor delivered.
    running_ = false;
    for (ScriptedLink* l : std::vector<ScriptedLink*>(links_)) l->goAway();
}

void ScriptedBroker::start() {
    // Set first, because connect gives up while the broker is not running. comeBack also clears
    // away_, so a link taken away on its own returns too.
    running_ = true;
    for (ScriptedLink* l : std::vector<ScriptedLink*>(links_)) l->comeBack();
}

void ScriptedBroker::inject(const std::string& topic, const std::string& payload) { put(Outgoing{topic, payload}); }

void ScriptedBroker::put(const Outgoing& m) {
    if (!running_) return;
    retained[m.topic] = m.payload;
    // Loops over a copy, since a delivery can run code that attaches or detaches links.
    for (ScriptedLink* l : std::vector<ScriptedLink*>(links_))
        if (l->connected()) l->deliver(m.topic, m.payload, false);
}

void ScriptedBroker::attach(ScriptedLink* l) { links_.push_back(l); }
void ScriptedBroker::detach(ScriptedLink* l) { links_.erase(std::remove(links_.begin(), links_.end(), l), links_.end()); }

ScriptedLink::ScriptedLink(ScriptedBroker& broker, Choice c, std::function<int64_t()> clock)
    : broker_(broker), core_(std::move(c)), clock_(std::move(clock)) {
    broker_.attach(this);
    core_.loadCaches();
    connect();
}

ScriptedLink::~ScriptedLink() {
    if (connected_) broker_.put(core_.offline());
    // Detached last; a pointer left in the broker's list would dangle.
    broker_.detach(this);
}

void ScriptedLink::connect() {
    if (away_ || !broker_.running()) {
        core_.lost();
        return;
    }
    core_.connecting();
    // Set before the sending below, so that put also hands this link its own messages.
    connected_ = true;
    // What a subscription finds, in the broker's order, then the sync message's answer.
    const std::map<std::string, std::string> copy = broker_.retained;
    std::vector<Outgoing> out;
    for (const auto& [topic, payload] : copy) core_.message(topic, payload, true, clock_(), out);
    std::vector<Outgoing> diff = core_.synced(clock_());
    send(diff);
}

void ScriptedLink::goAway() {
    away_ = true;
    if (connected_) broker_.put(core_.offline());
    connected_ = false;
    core_.lost();
}

void ScriptedLink::comeBack() {
    away_ = false;
    if (!connected_) connect();
}

void ScriptedLink::deliver(const std::string& topic, const std::string& payload, bool retained) {
    std::vector<Outgoing> out;
    core_.message(topic, payload, retained, clock_(), out);
    send(out);
}

void ScriptedLink::send(const std::vector<Outgoing>& out) {
    for (const Outgoing& m : out) {
        // Counted before put, so messages a stopped broker drops count as well.
        ++sent;
        broker_.put(m);
    }
}

void ScriptedLink::publish(std::vector<stationlog::Contact> slots) {
    std::vector<Outgoing> out;
    core_.publish(std::move(slots), clock_(), out);
    send(out);
}

void ScriptedLink::announce(const stationlog::Status& s) {
    std::vector<Outgoing> out;
    core_.announce(s, clock_(), out);
    send(out);
}

std::vector<stationlog::Contact> ScriptedLink::takeArrived() {
    int64_t wait = 0;
    writeCaches(core_.choice().dir, core_.cachesDue(clock_(), wait));
    return core_.takeArrived();
}

}  // namespace station
