// The radio through the real hamlib: rigctld with hamlib's dummy radio on a localhost port,
// started, changed, killed, frozen and restarted by the tests themselves.
#include <gtest/gtest.h>

#include <hamlib/rig.h>
#include <hamlib/riglist.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "platform/hamlibrig.h"
#include "tests/support/rigctld.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using radio::Link;

// Deadlines for what a busy two-core machine may take; each wait ends as soon as it can.
constexpr milliseconds reachDeadline{20'000};
// A snapshot is a copy under a lock: even on a loaded machine it never takes this long, while
// a wait for a radio that hangs would take a whole hamlib time-out (hanging, below).
constexpr milliseconds snapshotDeadline{1000};

// Short time-outs, so that failures show within a second.
constexpr radio::HamlibTiming quick{100, 400, 200};
// For a radio that hangs: a time-out well beyond snapshotDeadline, so that a snapshot that
// waited for the radio could not pass for a slow one on a busy machine.
constexpr radio::HamlibTiming hanging{100, 2500, 200};

bool waitFor(const std::function<bool()>& done, milliseconds deadline = reachDeadline) {
    const auto end = Clock::now() + deadline;
    while (Clock::now() < end) {
        if (done()) return true;
        std::this_thread::sleep_for(milliseconds(10));
    }
    return done();
}

std::unique_ptr<radio::Rig> openRigctld(const std::string& address, const radio::HamlibTiming& t = quick) {
    std::string error;
    auto rig = radio::openHamlibRig(radio::RadioChoice{radio::hamlibNetRigctl, address, 0, "test"}, error, t);
    EXPECT_EQ(error, "");
    return rig;
}

bool answering(const radio::Rig& rig) { return rig.snapshot().link == Link::answering; }
bool notAnswering(const radio::Rig& rig) { return rig.snapshot().link == Link::notAnswering; }

// The next message for the operator, waited for.
std::string nextNews(radio::Rig& rig) {
    std::string news;
    waitFor([&] { return !(news = rig.takeNews()).empty(); });
    return news;
}

// Waits for the operator to be told that the radio does not answer, timing every snapshot
// taken meanwhile: none may wait for the radio, whatever its thread is doing.
void expectToldNotAnswering(radio::Rig& rig) {
    milliseconds slowest{0};
    std::string news;
    waitFor([&] {
        auto start = Clock::now();
        rig.snapshot();
        slowest = std::max(slowest, std::chrono::duration_cast<milliseconds>(Clock::now() - start));
        return !(news = rig.takeNews()).empty();
    });
    EXPECT_EQ(news, radio::notAnsweringNews);
    EXPECT_EQ(rig.snapshot().link, Link::notAnswering);
    EXPECT_LT(slowest, snapshotDeadline);
}

class HamlibRig : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(daemon.ok()) << daemon.why(); }
    rigctld_support::Rigctld daemon;
};

TEST_F(HamlibRig, TheSnapshotFollowsTheRadio) {
    auto rig = openRigctld(daemon.address());
    ASSERT_TRUE(waitFor([&] { return answering(*rig); }));
    EXPECT_EQ(rig->takeNews(), "") << "a radio found at the start needs no message";

    ASSERT_EQ(daemon.command("F 14025000"), "RPRT 0");
    ASSERT_EQ(daemon.command("M CW 500"), "RPRT 0");
    ASSERT_TRUE(waitFor([&] { return rig->snapshot().hz == 14'025'000 && rig->snapshot().mode == "CW"; }))
        << rig->snapshot().hz << " " << rig->snapshot().mode;
    EXPECT_EQ(radio::contactFrequency(rig->snapshot()), "14025.0");
    EXPECT_EQ(radio::place(rig->snapshot().hz, rig->snapshot().mode), (radio::Placement{20, radio::ContestMode::cw}));

    ASSERT_EQ(daemon.command("F 7150000"), "RPRT 0");
    ASSERT_EQ(daemon.command("M LSB 2400"), "RPRT 0");
    ASSERT_TRUE(waitFor([&] { return rig->snapshot().mode == "LSB"; }));
    EXPECT_EQ(rig->snapshot().hz, 7'150'000);

    radio::Description d = rig->describe();
    EXPECT_EQ(d.radio, "rigctld at " + daemon.address());
    EXPECT_EQ(d.link, "answering");
    EXPECT_EQ(d.last, "7150.0 kHz LSB");
    EXPECT_EQ(rig->takeNews(), "");
}

TEST_F(HamlibRig, ARadioThatGoesAwayIsToldOnceAndFoundAgain) {
    auto rig = openRigctld(daemon.address());
    ASSERT_TRUE(waitFor([&] { return answering(*rig); }));
    ASSERT_EQ(daemon.command("F 21025000"), "RPRT 0");
    ASSERT_TRUE(waitFor([&] { return rig->snapshot().hz == 21'025'000; }));

    daemon.kill();
    expectToldNotAnswering(*rig);
    EXPECT_EQ(radio::contactFrequency(rig->snapshot()), "");
    EXPECT_EQ(rig->snapshot().hz, 21'025'000) << "the last reading stays for the operator";
    EXPECT_FALSE(rig->sendMorse("CQ"));

    // Several quiet retries later: still nothing more to tell.
    std::this_thread::sleep_for(milliseconds(5 * quick.retryMs));
    EXPECT_EQ(rig->takeNews(), "");

    ASSERT_TRUE(daemon.restart()) << daemon.why();
    EXPECT_EQ(nextNews(*rig), radio::answeringNews);
    EXPECT_TRUE(answering(*rig));
    EXPECT_EQ(rig->takeNews(), "");
    // The new daemon's dummy radio starts on its own frequency.
    EXPECT_TRUE(waitFor([&] { return rig->snapshot().hz != 21'025'000; }));
}

TEST_F(HamlibRig, ARadioThatStopsAnsweringIsToldAndFoundAgain) {
    auto rig = openRigctld(daemon.address(), hanging);
    ASSERT_TRUE(waitFor([&] { return answering(*rig); }));
    daemon.freeze();
    expectToldNotAnswering(*rig);
    daemon.thaw();
    EXPECT_EQ(nextNews(*rig), radio::answeringNews);
    EXPECT_TRUE(answering(*rig));
}

TEST_F(HamlibRig, ClosingDoesNotWaitForARadioThatHangs) {
    // A time-out long enough that closing would visibly wait for it if it could.
    const radio::HamlibTiming slow{100, 3000, 200};
    auto rig = openRigctld(daemon.address(), slow);
    ASSERT_TRUE(waitFor([&] { return answering(*rig); }));
    daemon.freeze();
    std::this_thread::sleep_for(milliseconds(3 * slow.pollMs));  // a reading is now waiting
    auto start = Clock::now();
    rig.reset();
    EXPECT_LT(Clock::now() - start, milliseconds(1500));
    daemon.thaw();
}

TEST_F(HamlibRig, MorseGoesToTheRadio) {
    auto rig = openRigctld(daemon.address());
    ASSERT_TRUE(waitFor([&] { return answering(*rig); }));
    EXPECT_TRUE(rig->sendMorse("CQ TEST"));
    rig->stopMorse();
    // The dummy radio takes both; the radio still answers after them.
    ASSERT_EQ(daemon.command("F 7025000"), "RPRT 0");
    ASSERT_TRUE(waitFor([&] { return rig->snapshot().hz == 7'025'000; }));
    EXPECT_EQ(rig->takeNews(), "");
}

TEST_F(HamlibRig, TheMorseSpeedIsTheRadiosKeyerSpeed) {
    auto rig = openRigctld(daemon.address());
    ASSERT_TRUE(waitFor([&] { return answering(*rig); }));
    rig->setMorseSpeed(31);
    EXPECT_TRUE(waitFor([&] { return daemon.command("l KEYSPD") == "31"; })) << daemon.command("l KEYSPD");
    EXPECT_EQ(rig->takeNews(), "");
}

TEST(HamlibRigStart, NoDaemonIsToldOnce) {
    int port;
    {
        rigctld_support::Rigctld gone;
        ASSERT_TRUE(gone.ok()) << gone.why();
        port = gone.port();
    }
    auto rig = openRigctld("127.0.0.1:" + std::to_string(port));
    expectToldNotAnswering(*rig);
    EXPECT_EQ(rig->describe().last, "no reading yet");
    std::this_thread::sleep_for(milliseconds(3 * quick.retryMs));
    EXPECT_EQ(rig->takeNews(), "");
}

TEST(HamlibRigStart, AModelHamlibDoesNotKnowIsRefused) {
    std::string error;
    auto rig = radio::openHamlibRig(radio::RadioChoice{999'999, "/dev/null", 0, "test"}, error);
    EXPECT_EQ(rig, nullptr);
    EXPECT_NE(error.find("999999"), std::string::npos) << error;
}

TEST(HamlibRigStart, ASerialRadioIsDescribedFromHamlib) {
    std::string error;
    auto rig = radio::openHamlibRig(radio::RadioChoice{radio::hamlibIc735, "/dev/nonexistent-radio", 1200, "test"},
                                    error, quick);
    ASSERT_NE(rig, nullptr) << error;
    EXPECT_EQ(rig->describe().radio, "Icom IC-735 on /dev/nonexistent-radio at 1200 baud");
    ASSERT_TRUE(waitFor([&] { return notAnswering(*rig); }));
}

// The model numbers this program names are hamlib's, and this hamlib has their backends.
TEST(HamlibRigStart, TheNamedModelsAreHamlibs) {
    EXPECT_EQ(radio::hamlibNetRigctl, RIG_MODEL_NETRIGCTL);
    EXPECT_EQ(radio::hamlibTs850, RIG_MODEL_TS850);
    EXPECT_EQ(radio::hamlibFt1000d, RIG_MODEL_FT1000D);
    EXPECT_EQ(radio::hamlibIc735, RIG_MODEL_IC735);
    radio::withHamlib([] {
        rig_load_all_backends();
        for (int m : {radio::hamlibNetRigctl, radio::hamlibTs850, radio::hamlibFt1000d, radio::hamlibIc735})
            EXPECT_NE(rig_get_caps(m), nullptr) << m;
        // Why the IC-731 goes to the IC-735's backend.
        EXPECT_EQ(rig_get_caps(RIG_MODEL_IC731), nullptr);
    });
}

// Every mode hamlib can report, by its own name, means what the contest takes it for.
TEST(HamlibRigStart, HamlibModeNames) {
    const rmode_t phone = RIG_MODE_AM | RIG_MODE_USB | RIG_MODE_LSB | RIG_MODE_FM | RIG_MODE_FMN | RIG_MODE_AMN |
                          RIG_MODE_AMS | RIG_MODE_SAM | RIG_MODE_SAL | RIG_MODE_SAH | RIG_MODE_DSB |
                          RIG_MODE_ECSSUSB | RIG_MODE_ECSSLSB | RIG_MODE_ISBUSB | RIG_MODE_ISBLSB;
    const rmode_t cw = RIG_MODE_CW | RIG_MODE_CWR | RIG_MODE_CWN;
    for (int bit = 0; bit < 63; ++bit) {
        rmode_t m = rmode_t{1} << bit;
        std::string name;
        radio::withHamlib([&] { name = rig_strrmode(m); });
        SCOPED_TRACE(name);
        radio::ContestMode want = (m & phone) ? radio::ContestMode::phone
                                  : (m & cw)  ? radio::ContestMode::cw
                                              : radio::ContestMode::none;
        EXPECT_EQ(radio::contestMode(name), want);
    }
}

}  // namespace

// hamlib 4.5 loses a few small blocks on every open of its network client; not ours to free.
extern "C" const char* __lsan_default_suppressions() { return "leak:libhamlib.so\n"; }
