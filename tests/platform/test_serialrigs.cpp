// Serial radios through the real hamlib: a Kenwood TS-850 and an Icom IC-735 emulated on
// pseudo-terminals at their own speeds, tuned, switched and unplugged by the tests.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "platform/hamlibrig.h"
#include "tests/support/serialradio.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using radio::Link;

// hamlib's opening of these radios takes a few seconds at their speeds; a loaded machine more.
constexpr milliseconds openDeadline{20'000};
// A new band is followed at the second reading after the dial stops: a reading is the pause
// between readings plus the radio's answers at its speed (the IC-735's four commands take some
// 400 ms at 1200 baud, the TS-850's three as long with hamlib's pauses after each). Twice that
// and a reading under way, with room for a busy machine.
constexpr milliseconds followDeadline{3000};
// A radio that stops answering is told at the second reading that fails, each a few of hamlib's
// tries awaited a time-out (some 4 s on the TS-850).
constexpr milliseconds toldDeadline{10'000};
// The current VFO is asked once a second; then its two readings.
constexpr milliseconds vfoDeadline = followDeadline + milliseconds(1000);

bool waitFor(const std::function<bool()>& done, milliseconds deadline) {
    const auto end = Clock::now() + deadline;
    while (Clock::now() < end) {
        if (done()) return true;
        std::this_thread::sleep_for(milliseconds(10));
    }
    return done();
}

std::unique_ptr<radio::Rig> open(const serialradio::Radio& r, int model) {
    std::string error;
    auto rig = radio::openHamlibRig(radio::RadioChoice{model, r.device(), r.baud(), "test"}, error);
    EXPECT_EQ(error, "");
    return rig;
}

bool reads(const radio::Rig& rig, int64_t hz, const std::string& mode) {
    radio::Snapshot s = rig.snapshot();
    return s.link == Link::answering && s.hz == hz && s.mode == mode;
}

std::string shown(const radio::Rig& rig) {
    radio::Snapshot s = rig.snapshot();
    return std::to_string(static_cast<int>(s.link)) + " " + std::to_string(s.hz) + " " + s.mode;
}

// The dial turned by hand for a while: a step every stepMs, each sent unasked by a radio in
// transceive, with a turn of the mode switch at the start.
void turnDial(serialradio::Radio& r, int64_t fromHz, int64_t toHz, int stepMs) {
    r.setMode("USB");
    std::this_thread::sleep_for(milliseconds(300));
    r.setMode("CW");
    for (int64_t hz = fromHz; hz <= toHz; hz += 100) {
        r.tune(hz);
        std::this_thread::sleep_for(milliseconds(stepMs));
    }
}

}  // namespace

// What the radio sends unasked while its dial turns leaves the reading alive: once the dial
// stops on another band, that band is read within two readings, and a radio that goes silent
// afterwards is not answering, whatever it sent before.
TEST(IcomInTransceive, TheDialIsFollowedOnceItStopsAndASilentRadioIsNotAnswering) {
    serialradio::Ic735 ic735;
    ASSERT_TRUE(ic735.ok()) << ic735.why();
    auto rig = open(ic735, radio::hamlibIc735);
    ASSERT_NE(rig, nullptr);
    ASSERT_TRUE(waitFor([&] { return reads(*rig, 7'025'000, "CW"); }, openDeadline)) << shown(*rig);

    for (int stepMs : {100, 250}) {
        SCOPED_TRACE("a step every " + std::to_string(stepMs) + " ms");
        turnDial(ic735, 7'025'000, 7'027'600, stepMs);
        ic735.tune(21'025'000);
        EXPECT_TRUE(waitFor([&] { return reads(*rig, 21'025'000, "CW"); }, followDeadline)) << shown(*rig);
        ic735.tune(7'025'000);
        ASSERT_TRUE(waitFor([&] { return reads(*rig, 7'025'000, "CW"); }, followDeadline)) << shown(*rig);
    }

    // The last frames it sent were taken between answers; then the cable is pulled.
    ic735.tune(7'031'000);
    ic735.setMode("CW");
    ASSERT_TRUE(waitFor([&] { return reads(*rig, 7'031'000, "CW"); }, followDeadline)) << shown(*rig);
    ic735.fault(serialradio::Fault::silent);
    EXPECT_TRUE(waitFor([&] { return rig->snapshot().link == Link::notAnswering; }, followDeadline)) << shown(*rig);
    EXPECT_EQ(radio::contactFrequency(rig->snapshot()), "");
    ic735.fault(serialradio::Fault::none);
    EXPECT_TRUE(waitFor([&] { return reads(*rig, 7'031'000, "CW"); }, followDeadline)) << shown(*rig);
}

// A reading is the VFO in use: its frequency with its own mode, on VFO B as on A.
TEST(KenwoodOnVfoB, TheVfoInUseIsRead) {
    serialradio::Ts850 ts850;
    ASSERT_TRUE(ts850.ok()) << ts850.why();
    ts850.tune(7'150'000);
    ts850.setMode("LSB");
    ts850.useVfo('B');
    ts850.tune(21'200'000);
    ts850.setMode("USB");
    auto rig = open(ts850, radio::hamlibTs850);
    ASSERT_NE(rig, nullptr);
    ASSERT_TRUE(waitFor([&] { return rig->snapshot().link == Link::answering; }, openDeadline)) << shown(*rig);
    EXPECT_TRUE(reads(*rig, 21'200'000, "USB")) << shown(*rig);

    ts850.useVfo('A');
    EXPECT_TRUE(waitFor([&] { return reads(*rig, 7'150'000, "LSB"); }, vfoDeadline)) << shown(*rig);
    ts850.useVfo('B');
    EXPECT_TRUE(waitFor([&] { return reads(*rig, 21'200'000, "USB"); }, vfoDeadline)) << shown(*rig);
    ts850.tune(21'250'000);
    EXPECT_TRUE(waitFor([&] { return reads(*rig, 21'250'000, "USB"); }, followDeadline)) << shown(*rig);
    EXPECT_EQ(rig->takeNews(), "");

    // Line noise for answers: no reading, so no answering radio, and the last reading stays.
    ts850.fault(serialradio::Fault::garbage);
    std::string news;
    EXPECT_TRUE(waitFor([&] { return !(news = rig->takeNews()).empty(); }, toldDeadline)) << shown(*rig);
    EXPECT_EQ(news, radio::notAnsweringNews);
    EXPECT_EQ(rig->snapshot().link, Link::notAnswering);
    EXPECT_EQ(rig->snapshot().hz, 21'250'000);
    ts850.fault(serialradio::Fault::none);
    EXPECT_TRUE(waitFor([&] { return !(news = rig->takeNews()).empty(); }, followDeadline)) << shown(*rig);
    EXPECT_EQ(news, radio::answeringNews);
    EXPECT_TRUE(reads(*rig, 21'250'000, "USB")) << shown(*rig);

    // hamlib sends no morse to a TS-850: the text is refused, and a keyer can tell.
    EXPECT_TRUE(rig->sendMorse("CQ"));
    EXPECT_TRUE(waitFor([&] { return rig->morseRefused() == 1; }, followDeadline));
    EXPECT_EQ(rig->takeNews(), radio::morseRefusedNews);
    EXPECT_TRUE(reads(*rig, 21'250'000, "USB")) << shown(*rig);
}
