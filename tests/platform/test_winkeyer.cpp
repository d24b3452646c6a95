// The WinKeyer keyer against an emulator of the keyer's host protocol on a pseudo-terminal: the
// bytes it sends, what it makes of the keyer's status and pot bytes, and a keyer unplugged and
// plugged in again (the port is a symbolic link to the pseudo-terminal, as udev's names are).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "platform/winkeyer.h"
#include "tests/support/tempdir.h"

namespace {

using Clock = std::chrono::steady_clock;
using Bytes = std::string;

Bytes b(std::initializer_list<int> v) {
    Bytes out;
    for (int c : v) out += static_cast<char>(c);
    return out;
}

std::string hex(const Bytes& s) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : s) {
        if (!out.empty()) out += ' ';
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// The keyer's side of the port: what the host wrote to it, and bytes the keyer says. It answers
// the echo test and host mode as a WinKeyer 2 (version 23) does, and the pot request with the
// pot's position, when told to.
class KeyerEmulator {
public:
    explicit KeyerEmulator(const std::string& link) : link_(link) {
        master_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
            ADD_FAILURE() << "no pseudo-terminal";
            return;
        }
        ::unlink(link_.c_str());
        if (::symlink(ptsname(master_), link_.c_str()) != 0) ADD_FAILURE() << "no link to the pty";
    }
    ~KeyerEmulator() { unplug(); }

    // The keyer goes away: its port with it.
    void unplug() {
        if (master_ < 0) return;
        ::close(master_);
        master_ = -1;
        ::unlink(link_.c_str());
    }

    // Takes what the host wrote, answering as the keyer would.
    void pump() {
        if (master_ < 0) return;
        unsigned char buf[256];
        ssize_t n;
        while ((n = ::read(master_, buf, sizeof buf)) > 0) {
            for (ssize_t i = 0; i < n; ++i) take(buf[i]);
        }
    }
    void say(const Bytes& bytes) { ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size())); }

    // Everything received, and what came since the last call.
    Bytes received;
    Bytes fresh() {
        Bytes out = received.substr(seen_);
        seen_ = received.size();
        return out;
    }
    bool answers = true;
    int potValue = 15;  // MIN + 15 WPM

    termios portSettings() const {
        termios t{};
        tcgetattr(master_, &t);
        return t;
    }

private:
    void take(unsigned char c) {
        received += static_cast<char>(c);
        if (!answers) return;
        // The answers of the commands the host uses; parameters are counted off as they come.
        if (skip_ > 0) {
            --skip_;
            if (adminEcho_ && skip_ == 0) say(Bytes(1, static_cast<char>(c)));
            return;
        }
        if (admin_) {
            admin_ = false;
            if (c == 0x02) say(b({23}));
            if (c == 0x04) {
                adminEcho_ = true;
                skip_ = 1;
            }
            return;
        }
        adminEcho_ = false;
        switch (c) {
            case 0x00: admin_ = true; break;
            case 0x02: skip_ = 1; break;
            case 0x04: skip_ = 2; break;
            case 0x05: skip_ = 3; break;
            case 0x07: say(b({0x80 | potValue})); break;
            default: break;
        }
    }

    std::string link_;
    int master_ = -1;
    size_t seen_ = 0;
    int skip_ = 0;
    bool admin_ = false;
    bool adminEcho_ = false;
};

struct Rig {
    testing_support::TempDir dir;
    std::string port = dir.file("winkeyer");
    int64_t nowMs = 1'000'000;
    KeyerEmulator emu{port};
    std::unique_ptr<cw::WinKeyer> own = std::make_unique<cw::WinKeyer>(port, [this] { return nowMs; });
    cw::WinKeyer& keyer = *own;

    // Polls the keyer and pumps the emulator until done() holds, for at most two seconds.
    bool until(const std::function<bool()>& done) {
        auto end = Clock::now() + std::chrono::seconds(2);
        while (Clock::now() < end) {
            keyer.poll();
            emu.pump();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }
    // Lets the bytes in flight arrive either way.
    void settle() {
        for (int i = 0; i < 20; ++i) {
            keyer.poll();
            emu.pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    bool up() {
        return until([&] { return keyer.link() == cw::Link::up; }) &&
               until([&] { return emu.received.size() >= openBytes().size(); });
    }
    static Bytes openBytes() {
        return b({0x00, 0x04, 0x55, 0x00, 0x02, 0x05, 10, 40, 0, 0x04, 4, 10, 0x02, 25, 0x07});
    }
};

TEST(WinKeyer, OpensTheHostModeWithTheExactBytesAtTwelveHundredBaudEightNTwo) {
    Rig r;
    ASSERT_TRUE(r.up()) << hex(r.emu.received);
    EXPECT_EQ(hex(r.emu.fresh()), hex(Rig::openBytes()));
    termios t = r.emu.portSettings();
    EXPECT_EQ(cfgetospeed(&t), B1200);
    EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_NE(t.c_cflag & CSTOPB, 0u);
    EXPECT_EQ(t.c_cflag & PARENB, 0u);
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO), 0u);
    // The pot's first reading says where it stands; it does not change the speed.
    EXPECT_EQ(r.keyer.speed(), 25);
    EXPECT_EQ(r.keyer.takeNotice(), "");
    EXPECT_NE(r.keyer.describe().find("version 23"), std::string::npos) << r.keyer.describe();
}

TEST(WinKeyer, SpeedTextAbortAndCloseAreTheProtocolsBytes) {
    Rig r;
    ASSERT_TRUE(r.up());
    r.emu.fresh();
    struct Step {
        std::function<void(cw::WinKeyer&)> act;
        Bytes expected;
    } steps[] = {
        {[](cw::WinKeyer& k) { k.setSpeed(30); }, b({0x02, 30})},
        {[](cw::WinKeyer& k) { k.setSpeed(99); }, b({0x02, 60})},  // clamped to what we allow
        {[](cw::WinKeyer& k) { k.send("cq test ve3abc~?"); }, "CQ TEST VE3ABC?"},
        {[](cw::WinKeyer& k) { k.abort(); }, b({0x0a})},
    };
    for (const Step& s : steps) {
        s.act(r.keyer);
        r.settle();
        EXPECT_EQ(hex(r.emu.fresh()), hex(s.expected));
    }
    // Closing clears the buffer and leaves host mode.
    r.own.reset();
    r.emu.pump();
    EXPECT_EQ(hex(r.emu.fresh()), hex(b({0x0a, 0x00, 0x03})));
}

TEST(WinKeyer, StatusBytesSayBusyAndBreakInThePotSetsTheSpeed) {
    Rig r;
    ASSERT_TRUE(r.up());
    r.emu.fresh();
    r.keyer.send("TEST");
    EXPECT_TRUE(r.keyer.sending());
    r.emu.say(b({0xc4}));  // busy
    r.settle();
    EXPECT_TRUE(r.keyer.sending());
    r.emu.say(b({0xc0}));  // idle again: the text is keyed
    ASSERT_TRUE(r.until([&] { return !r.keyer.sending(); }));
    EXPECT_FALSE(r.keyer.takeBreakIn());

    // A paddle pressed while a text goes out: the message is over, once.
    r.keyer.send("CQ CQ");
    r.emu.say(b({0xc4}));
    r.settle();
    r.emu.say(b({0xc6}));  // busy, and a break-in
    ASSERT_TRUE(r.until([&] { return !r.keyer.sending(); }));
    EXPECT_TRUE(r.keyer.takeBreakIn());
    EXPECT_FALSE(r.keyer.takeBreakIn());
    r.emu.say(b({0xc0}));
    r.settle();
    EXPECT_FALSE(r.keyer.takeBreakIn());

    // The pot turned to MIN + 22: our speed follows, and the keyer is told to key at it.
    r.emu.fresh();
    r.emu.say(b({0x80 | 22}));
    ASSERT_TRUE(r.until([&] { return r.keyer.speed() == 32; })) << r.keyer.speed();
    r.settle();
    EXPECT_EQ(hex(r.emu.fresh()), hex(b({0x02, 32})));
    // A busy keyer that never says it is done is taken as done once the text would be keyed.
    r.keyer.send("E");
    r.nowMs += 60'000;
    r.settle();
    EXPECT_FALSE(r.keyer.sending());
}

TEST(WinKeyer, UnpluggedAndPluggedBackInIsToldOnceEachWayAndReopened) {
    Rig r;
    ASSERT_TRUE(r.up());
    r.emu.unplug();
    ASSERT_TRUE(r.until([&] { return r.keyer.link() == cw::Link::down; }));
    EXPECT_EQ(r.keyer.takeNotice(), "CW keyer unplugged: WinKeyer " + r.port);
    // Tried again every second while away, in silence; nothing sent meanwhile blocks or fails.
    for (int i = 0; i < 3; ++i) {
        r.nowMs += cw::WinKeyer::retryMs;
        r.keyer.send("TEST");
        r.settle();
        EXPECT_EQ(r.keyer.takeNotice(), "");
        EXPECT_EQ(r.keyer.link(), cw::Link::down);
    }
    KeyerEmulator back(r.port);
    r.nowMs += cw::WinKeyer::retryMs;
    auto up = [&] {
        r.keyer.poll();
        back.pump();
        return r.keyer.link() == cw::Link::up;
    };
    auto end = Clock::now() + std::chrono::seconds(2);
    while (!up() && Clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_EQ(r.keyer.link(), cw::Link::up);
    EXPECT_EQ(r.keyer.takeNotice(), "CW keyer back: WinKeyer " + r.port);
    EXPECT_EQ(r.keyer.takeNotice(), "");
    // The whole opening again, at the speed in force.
    EXPECT_EQ(hex(back.received.substr(0, 5)), hex(b({0x00, 0x04, 0x55, 0x00, 0x02})));
}

TEST(WinKeyer, APortThatDoesNotAnswerIsToldOnceAndTriedAgain) {
    testing_support::TempDir dir;
    const std::string port = dir.file("wk");
    KeyerEmulator silent(port);
    silent.answers = false;
    int64_t now = 0;
    cw::WinKeyer keyer(port, [&] { return now; });
    silent.pump();
    EXPECT_EQ(hex(silent.fresh()), hex(b({0x00, 0x04, 0x55})));
    now += cw::WinKeyer::answerMs;
    keyer.poll();
    EXPECT_EQ(keyer.link(), cw::Link::down);
    EXPECT_EQ(keyer.takeNotice(), "CW keyer: no WinKeyer answers at " + port);
    now += cw::WinKeyer::retryMs;
    keyer.poll();
    silent.pump();
    EXPECT_EQ(hex(silent.fresh()), hex(b({0x00, 0x04, 0x55})));  // the echo test again
    EXPECT_EQ(keyer.takeNotice(), "");

    cw::WinKeyer nowhere(dir.file("missing"), [&] { return now; });
    EXPECT_EQ(nowhere.link(), cw::Link::down);
    EXPECT_NE(nowhere.takeNotice().find("no WinKeyer at"), std::string::npos);
}

}  // namespace
