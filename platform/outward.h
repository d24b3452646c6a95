// What the station tells the world outside while it logs: the UDP contact feed (datagrams to
// a list of HOST:PORT destinations) and the live scoreboard (an XML document posted by HTTP).
// Both are devices: the logger hands them text and never waits; each runs on a thread of its
// own, gives its news once (a failure, its end), and describes itself for ALT I. A scripted
// twin of each records what the program asked for.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/settings.h"

namespace net {

class FeedSender {
public:
    virtual ~FeedSender() = default;
    // Queues a datagram for every destination; never blocks.
    virtual void send(std::string datagram) = 0;
    // Datagrams queued and not yet sent (the logger paces a resend of the whole log by it).
    virtual size_t queued() const = 0;
    virtual bool enabled() const = 0;
    virtual std::string takeNotice() = 0;
    virtual std::string describe() const = 0;
};

class ScorePoster {
public:
    virtual ~ScorePoster() = default;
    // Posts the document; one still waiting is replaced by the newer. Never blocks.
    virtual void post(std::string document) = 0;
    virtual bool enabled() const = 0;
    virtual std::string takeNotice() = 0;
    virtual std::string describe() const = 0;
    // Waits at most ms for what was posted to be done with (the program's end).
    virtual void finish(int ms) { (void)ms; }
};

// No feed, or none that could be opened: reason for ALT I, notice once for row 10.
class NoFeed final : public FeedSender {
public:
    explicit NoFeed(std::string reason = {}, std::string notice = {})
        : reason_(std::move(reason)), notice_(std::move(notice)) {}
    void send(std::string) override {}
    size_t queued() const override { return 0; }
    bool enabled() const override { return false; }
    std::string takeNotice() override { return std::exchange(notice_, {}); }
    std::string describe() const override { return reason_.empty() ? "no UDP feed ([feed] udp not set)" : reason_; }

private:
    std::string reason_, notice_;
};

class NoPoster final : public ScorePoster {
public:
    explicit NoPoster(std::string reason = {}, std::string notice = {})
        : reason_(std::move(reason)), notice_(std::move(notice)) {}
    void post(std::string) override {}
    bool enabled() const override { return false; }
    std::string takeNotice() override { return std::exchange(notice_, {}); }
    std::string describe() const override { return reason_.empty() ? "no scoreboard ([scoreboard] url not set)" : reason_; }

private:
    std::string reason_, notice_;
};

// A destination of the feed.
struct Destination {
    std::string host;
    int port = 0;
};
// "HOST:PORT[,HOST:PORT...]", an IPv6 address in brackets. False with why in error.
bool parseDestinations(const std::string& text, std::vector<Destination>& out, std::string& error);

// The real ones, from the settings ([feed] udp, app; [scoreboard] url, user, password_file).
// Without a destination or a URL they do nothing and load nothing.
std::unique_ptr<FeedSender> openFeed(const conf::Settings& s);
std::unique_ptr<ScorePoster> openScoreboard(const conf::Settings& s);

// Posts to url by libcurl, loaded on the poster's thread the first time; the time-out is the
// whole request's.
std::unique_ptr<ScorePoster> httpPoster(std::string url, std::string user, std::string password,
                                        std::chrono::milliseconds timeout);

class ScriptedFeed final : public FeedSender {
public:
    bool on = true;
    std::vector<std::string> sent;
    std::string notice;
    void send(std::string datagram) override { sent.push_back(std::move(datagram)); }
    size_t queued() const override { return 0; }
    bool enabled() const override { return on; }
    std::string takeNotice() override { return std::exchange(notice, {}); }
    std::string describe() const override { return on ? "scripted feed" : "no UDP feed"; }
};

class ScriptedPoster final : public ScorePoster {
public:
    bool on = true;
    std::vector<std::string> posted;
    std::string notice;
    void post(std::string document) override { posted.push_back(std::move(document)); }
    bool enabled() const override { return on; }
    std::string takeNotice() override { return std::exchange(notice, {}); }
    std::string describe() const override { return on ? "scripted scoreboard" : "no scoreboard"; }
};

}  // namespace net
