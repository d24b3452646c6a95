// The real logger's outward face: a contact saved in the terminal reaches a UDP listener of the
// test's own as a contactinfo datagram, and ALT Q posts the score to an HTTP server of its own.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "tests/e2e/pane.h"
#include "tests/support/httpserver.h"
#include "tests/support/xmldoc.h"

namespace e2e {
namespace {

struct UdpListener {
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    int port = 0;
    UdpListener() {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
    }
    ~UdpListener() { ::close(fd); }
    // The next datagram whose root is root, within ms.
    testing_support::XmlDoc next(const std::string& root, int ms) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            char buf[65536];
            ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0) continue;
            testing_support::XmlDoc d = testing_support::parseXml(std::string(buf, static_cast<size_t>(n)));
            if (d.root == root) return d;
        }
        return {};
    }
};

TEST(Outward, AContactGoesOutOnTheFeedAndQuitPostsTheScore) {
    UdpListener feed;
    testing_support::HttpServer board;
    Pane p("tmux-256color");
    p.run(KESTREL_PATH, "off",
          {"KESTREL_UDP_FEED=127.0.0.1:" + std::to_string(feed.port), "KESTREL_SCOREBOARD=" + board.url(), classicFlow});
    ASSERT_TRUE(p.passFirstStart("VE3OP"));
    ASSERT_TRUE(p.waitAt(11, 20, "►"));
    p.type("VE3ABC");
    ASSERT_TRUE(p.waitAt(11, 20, "VE3ABC"));
    for (int i = 0; i < 5; ++i) p.keys("Enter");
    testing_support::XmlDoc d = feed.next("contactinfo", 5000);
    ASSERT_TRUE(d.wellFormed) << d.error;
    EXPECT_EQ(d.text("call"), "VE3ABC");
    EXPECT_EQ(d.text("band"), "7");
    EXPECT_EQ(d.text("mode"), "LSB");
    EXPECT_EQ(d.text("exchange1"), "ON");
    // The first contact's score goes up at once.
    ASSERT_TRUE(board.waitFor(1, 5000));
    p.keys("M-q");
    ASSERT_TRUE(p.waitShown("Y/N"));
    p.keys("y");
    std::string status;
    ASSERT_TRUE(p.waitExit(status, 8000));
    EXPECT_EQ(status, "0");
    ASSERT_TRUE(board.waitFor(2, 2000));
    const testing_support::HttpRequest r = board.requests().back();
    EXPECT_EQ(r.headers.at("content-type"), "text/xml");
    const testing_support::XmlDoc score = testing_support::parseXml(r.body);
    ASSERT_TRUE(score.wellFormed) << score.error;
    EXPECT_EQ(score.root, "dynamicresults");
    EXPECT_EQ(score.text("score"), "10");
}

}  // namespace
}  // namespace e2e
