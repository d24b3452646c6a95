// The scoreboard's HTTP posts against a server of the test's own, and the UDP feed against a
// listener of its own: what arrives, and what the operator is told when it does not.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "platform/outward.h"
#include "tests/support/httpserver.h"
#include "tests/support/tempdir.h"

namespace {

using namespace std::chrono_literals;
using testing_support::HttpServer;

// The poster's notice, waited for.
std::string noticeWithin(net::ScorePoster& p, int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        if (std::string n = p.takeNotice(); !n.empty()) return n;
        if (std::chrono::steady_clock::now() >= end) return {};
        std::this_thread::sleep_for(10ms);
    }
}

TEST(ScoreboardPost, WhatTheServerGetsAndWhatTheOperatorIsToldOfEachAnswer) {
    HttpServer server;
    auto poster = net::httpPoster(server.url(), "VE3ABC", "s3cret", 1500ms);
    poster->post("<dynamicresults/>");
    ASSERT_TRUE(server.waitFor(1, 5000));
    poster->finish(3000);
    const testing_support::HttpRequest r = server.requests()[0];
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.path, "/post");
    EXPECT_EQ(r.headers.at("content-type"), "text/xml");
    EXPECT_EQ(r.headers.at("authorization"), "Basic VkUzQUJDOnMzY3JldA==");  // VE3ABC:s3cret
    EXPECT_EQ(r.body, "<dynamicresults/>");
    EXPECT_EQ(poster->takeNotice(), "");  // a post that got through is no news

    struct Case {
        int status;
        const char* told;
    } cases[] = {
        {401, "Scoreboard not posted: HTTP 401"},
        {200, "Scoreboard posted again"},
        {500, "Scoreboard not posted: HTTP 500"},
        {0, ""},  // still failing: told once only
        {200, "Scoreboard posted again"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        server.status = c.status;
        poster->post("<dynamicresults/>");
        poster->finish(4000);
        EXPECT_EQ(noticeWithin(*poster, c.told[0] ? 2000 : 100), c.told);
    }
    EXPECT_NE(poster->describe().find("posted"), std::string::npos) << poster->describe();
}

TEST(ScoreboardPost, AServerThatNeverAnswersAndARefusedConnectionAreFailures) {
    HttpServer silent;
    silent.status = 0;
    auto poster = net::httpPoster(silent.url(), "", "", 800ms);
    const auto start = std::chrono::steady_clock::now();
    poster->post("<x/>");
    EXPECT_NE(noticeWithin(*poster, 5000).find("Scoreboard not posted: "), std::string::npos);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 4s);  // the time-out held
    EXPECT_EQ(silent.requests()[0].headers.count("authorization"), 0u);

    // A port where nothing listens: the server is gone.
    int port = 0;
    {
        HttpServer gone;
        port = gone.port();
    }
    auto refused = net::httpPoster("http://127.0.0.1:" + std::to_string(port) + "/", "", "", 800ms);
    refused->post("<x/>");
    EXPECT_NE(noticeWithin(*refused, 5000).find("Scoreboard not posted: "), std::string::npos);
}

TEST(ScoreboardPost, TheSettingsChooseTheServerAndThePasswordComesFromItsFile) {
    testing_support::TempDir d;
    d.write("board.pass", "s3cret\n");
    struct Case {
        const char* lines;
        bool enabled;
        const char* describes;
    } cases[] = {
        {"", false, "no scoreboard"},
        {"url = ftp://x/\n", false, "not an http:// or https:// address"},
        {"url = http://127.0.0.1:9/\npassword_file = PASS\n", false, "chmod 600"},
        {"url = http://127.0.0.1:9/\nuser = VE3ABC\n", true, "scoreboard http://127.0.0.1:9/"},
    };
    ::chmod(d.file("board.pass").c_str(), 0644);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        conf::Settings s;
        std::string text = std::string("[scoreboard]\n") + c.lines;
        if (size_t at = text.find("PASS"); at != std::string::npos) text.replace(at, 4, d.file("board.pass"));
        s.readText(text, conf::Source::contestFile, "kestrel.conf");
        auto p = net::openScoreboard(s);
        EXPECT_EQ(p->enabled(), c.enabled);
        EXPECT_NE(p->describe().find(c.describes), std::string::npos) << p->describe();
    }
}

// A UDP socket on a free localhost port.
struct Listener {
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    int port = 0;
    Listener() {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
    }
    ~Listener() { ::close(fd); }
    std::string receive(int ms) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, ms) <= 0) return {};
        char buf[65536];
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
    }
};

TEST(UdpFeed, EveryDestinationGetsEachDatagramInOrder) {
    Listener a, b;
    conf::Settings s;
    s.set("feed.udp", "127.0.0.1:" + std::to_string(a.port) + ", localhost:" + std::to_string(b.port));
    auto feed = net::openFeed(s);
    ASSERT_TRUE(feed->enabled());
    feed->send("<one/>");
    feed->send("<two/>");
    for (Listener* l : {&a, &b}) {
        EXPECT_EQ(l->receive(3000), "<one/>");
        EXPECT_EQ(l->receive(3000), "<two/>");
    }
}

TEST(UdpFeed, DestinationsAreReadOrRefusedWithTheReason) {
    struct Case {
        const char* text;
        bool ok;
        size_t count;
    } cases[] = {
        {"127.0.0.1:12060", true, 1},
        {"192.168.1.255:12060,[::1]:12061", true, 2},
        {"dash.local:12060 , 10.0.0.2:1", true, 2},
        {"127.0.0.1", false, 0},
        {"127.0.0.1:0", false, 0},
        {"127.0.0.1:70000", false, 0},
        {":12060", false, 0},
        {"a b:1", false, 0},
        {"127.0.0.1:12060,", true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<net::Destination> d;
        std::string error;
        EXPECT_EQ(net::parseDestinations(c.text, d, error), c.ok) << error;
        if (c.ok) EXPECT_EQ(d.size(), c.count);
        else EXPECT_NE(error, "");
    }
    conf::Settings s;
    s.readText("[feed]\nudp = nowhere\n", conf::Source::contestFile, "kestrel.conf");
    auto feed = net::openFeed(s);
    EXPECT_FALSE(feed->enabled());
    EXPECT_EQ(feed->takeNotice(), "kestrel.conf line 2: bad udp: no UDP feed");
}

}  // namespace
