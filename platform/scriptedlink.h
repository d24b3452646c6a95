// A station link for tests: positions in one process share an in-memory broker that keeps the
// retained messages and hands every message to the links connected, at once. A test takes a
// link away and brings it back, stops the broker, or sends what a rogue client would.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/stationlink.h"

namespace station {

class ScriptedLink;

class ScriptedBroker {
public:
    // The retained messages, by topic.
    std::map<std::string, std::string> retained;
    // False: no link can reach the broker (those connected go down).
    bool running() const { return running_; }
    void stop();
    void start();
    // A message from outside the positions, retained as a client would send it.
    void inject(const std::string& topic, const std::string& payload);

    void put(const Outgoing& m);
    void attach(ScriptedLink* l);
    void detach(ScriptedLink* l);

private:
    std::vector<ScriptedLink*> links_;
    bool running_ = true;
};

class ScriptedLink final : public StationLink {
public:
    // Connects at once when the broker runs.
    ScriptedLink(ScriptedBroker& broker, Choice c, std::function<int64_t()> clock);
    ~ScriptedLink() override;

    // The link is cut, and comes back (catching up).
    void goAway();
    void comeBack();
    // What the broker hands this link.
    void deliver(const std::string& topic, const std::string& payload, bool retained);
    bool connected() const { return connected_; }
    // The messages this link sent.
    int sent = 0;

    Link link() const override { return core_.link(); }
    void publish(std::vector<stationlog::Contact> slots) override;
    void announce(const stationlog::Status& s) override;
    std::vector<stationlog::Contact> takeArrived() override;
    std::vector<Position> positions() const override { return core_.positions(); }
    std::string takeNews() override { return core_.takeNews(); }
    Description describe() const override { return core_.describe(); }

private:
    void connect();
    void send(const std::vector<Outgoing>& out);

    ScriptedBroker& broker_;
    Core core_;
    std::function<int64_t()> clock_;
    bool connected_ = false;
    bool away_ = false;
};

}  // namespace station
