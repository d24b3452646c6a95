// The keyer of Debian's cwdaemon, over its UDP protocol: a datagram of plain text is sent in
// morse, Esc-prefixed ones set the speed (Esc 2), abort (Esc 4) and ask for a reply (Esc h).
//
// UDP tells nothing by itself, so the link is judged from what cwdaemon answers:
// - every text goes after "Esc h<token>", which cwdaemon answers with "h<token>" once it has
//   keyed the text (an abort answers "break" instead); one reply covers all text queued
//   before it, since cwdaemon keeps only the last request;
// - at opening, and every reprobeMs while the link is down, an abort is sent that way: it
//   keys nothing and is answered "break" at once (a blank would key nothing either, but a
//   freshly started cwdaemon never answers one). The probe stops whatever cwdaemon is
//   keying, so it is sent only while this keyer has nothing going out;
// - no answer by the time the text should have been keyed (at the slowest speed the text can
//   reach) plus graceMs means the keyer does not answer;
// - while a text goes out, its reply is asked for again every character's time: cwdaemon takes
//   the same request as before, and a cwdaemon that has gone away shows at once as a refusal;
// - a host that says nothing listens on the port (ICMP port unreachable) shows as a refused
//   socket call at once.
// Nothing here waits: the socket is non-blocking and poll() takes only what has arrived. The
// host name is resolved once, when the keyer is opened.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/keyer.h"

namespace cw {

class CwdaemonKeyer final : public Keyer {
public:
    // Milliseconds of a clock that only goes forward.
    using Clock = std::function<int64_t()>;
    static constexpr int64_t graceMs = 2500;
    static constexpr int64_t reprobeMs = 10000;

    // Opens the socket, sets the speed and sends the first probe. A host that cannot be
    // resolved or a socket that cannot be made leaves the keyer down, saying so.
    CwdaemonKeyer(std::string host, int port, Clock clock = {});
    ~CwdaemonKeyer() override;
    CwdaemonKeyer(const CwdaemonKeyer&) = delete;
    CwdaemonKeyer& operator=(const CwdaemonKeyer&) = delete;

    void send(std::string_view text) override;
    void setSpeed(int wpm) override;
    int speed() const override { return wpm_; }
    void abort() override;
    bool sending() const override { return awaiting_ && !probing_; }
    void poll() override;
    Link link() const override { return link_; }
    std::string takeNotice() override;
    std::string describe() const override;

private:
    enum class Silence { none, noAnswer, refused, unusable };

    bool sendDatagram(std::string_view bytes);
    void askReply(std::string_view text);
    void probe();
    void heard(std::string_view reply);
    void goDown(Silence why);
    void goUp();
    std::string where() const;

    std::string host_;
    int port_;
    Clock clock_;
    int fd_ = -1;
    int wpm_ = defaultWpm;
    Link link_ = Link::waiting;
    Silence silence_ = Silence::none;
    std::string problem_;  // why the socket is unusable
    std::string notice_;

    unsigned token_ = 0;           // of the last reply asked for
    bool awaiting_ = false;        // a reply is owed
    bool aborted_ = false;         // since the last ask: "break" settles it too
    bool probing_ = false;         // the reply owed is a probe's
    int64_t queueEndMs_ = 0;       // when what was sent should be keyed by
    int64_t deadlineMs_ = 0;
    int64_t lastProbeMs_ = 0;
    int64_t lastAskedMs_ = 0;      // when the reply owed for a text was last asked for
};

// The longest the text can take to key at wpm, in milliseconds: every character counted as
// the longest one, and cwdaemon's "-" steps (2 WPM slower each) taken into account.
int64_t longestKeyingMs(std::string_view text, int wpm);

}  // namespace cw
