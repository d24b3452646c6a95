// The tones of the real programs written to a WAV file (KESTREL_SOUND=wav:FILE) and read
// back: each tone's pitch and length, in the order the operator's keys called for them, the
// dupe's tones cut short by the key, tallyup's bell, and a file that is whole after a stop
// signal.
#include <signal.h>

#include <cmath>
#include <thread>

#include <sys/stat.h>

#include "tests/e2e/pane.h"
#include "tests/support/tones.h"

namespace e2e {
namespace {

using tone_check::Expected;

constexpr int rate = 48000;
constexpr double tickTolerance = 0.05;  // a twentieth of a tick; the brief asks for a tick
constexpr double hzTolerance = 1.0;

std::vector<Expected> sweep(int from, int to, int step, double divisor) {
    std::vector<Expected> out;
    for (int hz = from; step > 0 ? hz <= to : hz >= to; hz += step) out.push_back({double(hz), hz / divisor});
    return out;
}
size_t samplesOf(const std::vector<Expected>& tones) {
    double ticks = 0;
    for (const Expected& t : tones) ticks += t.ticks;
    return static_cast<size_t>(ticks * rate / tone_check::ticksPerSecond);
}

class Sound : public ::testing::Test {
protected:
    Sound() : p("tmux-256color") {}

    std::string wavPath() { return p.file("tones.wav").string(); }
    tone_check::Wav wav() { return tone_check::parseWav(readFile(wavPath())); }
    size_t heard() {
        tone_check::Wav w = wav();
        return w.ok ? w.samples.size() : 0;
    }
    // Waits for at least atLeast samples in the file, and then for it to stop growing: the
    // tones asked for so far are all in. Gives the count.
    ::testing::AssertionResult settled(size_t atLeast, size_t& count, int ms = 10000) {
        size_t last = SIZE_MAX;
        auto still = tmux_support::Clock::now();
        return p.waitFor(
            [&] {
                size_t n = heard();
                auto now = tmux_support::Clock::now();
                if (n != last) {
                    last = n;
                    still = now;
                }
                count = n;
                return n >= atLeast && now - still >= std::chrono::milliseconds(300);
            },
            "at least " + std::to_string(atLeast) + " samples in the WAV file, then no more (" +
                std::to_string(heard()) + " now)",
            ms);
    }
    // The pitches heard from sample `from` to `to`.
    std::vector<tone_check::Piece> pitches(size_t from, size_t to) {
        tone_check::Wav w = wav();
        EXPECT_TRUE(w.ok) << w.error;
        to = std::min(to, w.samples.size());
        from = std::min(from, to);
        return tone_check::pitches(std::span<const int16_t>(w.samples).subspan(from, to - from), rate);
    }
    // The next tones, asked for by keys, heard as expected.
    void expectTones(size_t& mark, const std::vector<Expected>& expected) {
        size_t now = 0;
        ASSERT_TRUE(settled(mark + samplesOf(expected) * 9 / 10, now));
        EXPECT_EQ(tone_check::compare(pitches(mark, now), expected, hzTolerance, tickTolerance), "");
        mark = now;
    }
    void expectWholeFile() {
        tone_check::Wav w = wav();
        ASSERT_TRUE(w.ok) << w.error;
        EXPECT_EQ(w.format, 1);
        EXPECT_EQ(w.channels, 1);
        EXPECT_EQ(w.rate, rate);
        EXPECT_EQ(w.bits, 16);
        EXPECT_EQ(w.riffSize, w.dataSize + 36);
        EXPECT_EQ(w.fileSize, 44 + static_cast<size_t>(w.dataSize));
    }
    void startLogger() {
        p.run(KESTREL_PATH, "wav:" + wavPath(), {classicFlow});
        ASSERT_TRUE(p.waitShown("Press SPACE BAR"));
        ASSERT_TRUE(p.passFirstStart("VE3KEY"));
        ASSERT_TRUE(p.waitAt(11, 20, "►......."));
    }

    Pane p;
};

TEST_F(Sound, TheLoggersTonesAtTheirPitchesAndLengths) {
    ASSERT_NO_FATAL_FAILURE(startLogger());
    size_t mark = heard();  // the sound is off at the start: nothing yet
    EXPECT_EQ(mark, 0u);
    {
        SCOPED_TRACE("ALT S: the sound comes on with its chime");
        p.keys("M-s");
        ASSERT_TRUE(p.waitAt(11, 40, "Sound ON "));
        ASSERT_NO_FATAL_FAILURE(expectTones(mark, sweep(1000, 1500, 100, 1000)));
    }
    {
        SCOPED_TRACE("F1 opens the help with the rising sweep, a key closes it with the falling one");
        p.keys("F1");
        ASSERT_TRUE(p.waitAt(2, 55, "HOME   Chk 4 CW<>PH dupe"));
        ASSERT_NO_FATAL_FAILURE(expectTones(mark, sweep(999, 2599, 100, 10000)));
        p.keys("x");
        ASSERT_TRUE(p.waitAt(2, 55, "VO1/2 Nfld/Labrador"));
        ASSERT_NO_FATAL_FAILURE(expectTones(mark, sweep(2599, 999, -100, 10000)));
    }
    {
        SCOPED_TRACE("a call without a digit: ErrorTone");
        p.type("ABC");
        p.keys("Enter");
        ASSERT_NO_FATAL_FAILURE(expectTones(mark, {{1000, 4}}));
    }
    {
        SCOPED_TRACE("a contact, then the same call again: the dupe's tones until a key");
        ASSERT_TRUE(p.waitAt(11, 20, "►......."));
        p.type("VE3ABC");
        p.keys("Enter");
        ASSERT_TRUE(p.waitAt(11, 30, "►........."));
        p.keys("Enter");
        ASSERT_TRUE(p.waitAt(11, 30, "59-ONT"));
        p.keys("Enter");
        ASSERT_TRUE(p.waitAt(11, 42, "►"));
        p.keys("Enter");
        ASSERT_TRUE(p.waitAt(11, 42, "59"));
        p.keys("Enter");
        ASSERT_TRUE(p.waitFor([&] { return readFile(p.file("40PH.BND")).size() == 41; }, "the contact saved"));
        ASSERT_TRUE(settled(mark, mark));  // the contact's own tones are not this test's business

        p.type("VE3ABC");
        p.keys("Enter");
        ASSERT_TRUE(p.waitAt(10, 41, "<<D U P E"));
        // Two seconds in the file, the pause before included: at least three of the tones.
        ASSERT_TRUE(p.waitFor([&] { return heard() >= mark + 2 * rate; }, "two seconds of dupe tones"));
        p.keys("x");
        size_t atKey = heard();
        ASSERT_TRUE(p.waitGone("D U P E"));
        size_t end = 0;
        ASSERT_TRUE(settled(atKey, end));
        // Cut short at the key: what was queued (up to three quarters of a second) does not
        // play on. The bound leaves room for the key's way through tmux on a busy machine.
        EXPECT_LT(end - atKey, static_cast<size_t>(rate / 2)) << "samples after the key";
        auto pieces = pitches(mark, end);
        ASSERT_GE(pieces.size(), 3u) << tone_check::describe(pieces);
        std::vector<Expected> expected;
        for (size_t i = 0; i < pieces.size(); ++i) expected.push_back({i % 2 ? 2500.0 : 2700.0, 5});
        // The last tone is the one the key cut, as long as it had played.
        pieces.back().seconds = std::min(pieces.back().seconds, 5 / tone_check::ticksPerSecond);
        if (pieces.back().ticks() < 5) expected.back().ticks = pieces.back().ticks();
        EXPECT_EQ(tone_check::compare(pieces, expected, hzTolerance, tickTolerance), "");
        mark = end;
    }
    p.keys("M-q");
    ASSERT_TRUE(p.waitShown("Quit and Exit to the shell Y/N"));
    p.keys("y");
    std::string status;
    ASSERT_TRUE(p.waitExit(status));
    EXPECT_EQ(status, "0");
    ASSERT_NO_FATAL_FAILURE(expectWholeFile());
    EXPECT_GE(heard(), mark);
}

// A stop signal while a tone plays: the program ends and the file it leaves is whole.
class SoundStop : public Sound, public ::testing::WithParamInterface<int> {};

TEST_P(SoundStop, TheFileIsWholeAfterTheSignal) {
    ASSERT_NO_FATAL_FAILURE(startLogger());
    p.keys("M-s");
    ASSERT_TRUE(p.waitFor([&] { return heard() > 0; }, "the chime begun"));
    pid_t pid = p.programPid();
    ASSERT_GT(pid, 0);
    kill(pid, GetParam());
    std::string status;
    ASSERT_TRUE(p.waitExit(status));
    ASSERT_NO_FATAL_FAILURE(expectWholeFile());
    auto pieces = pitches(0, SIZE_MAX);
    ASSERT_FALSE(pieces.empty());
    EXPECT_NEAR(pieces.front().hz, 1000, hzTolerance);
}

INSTANTIATE_TEST_SUITE_P(Signals, SoundStop, ::testing::Values(SIGTERM, SIGHUP),
                         [](const auto& info) { return std::string(info.param == SIGTERM ? "TERM" : "HUP"); });

TEST_F(Sound, TallyupsBellIsATone) {
    // A contest's directory, so that tallyup starts without a word (and a tone) about it.
    writeFile(p.file("BandList.dat"), "\"20PH.BND\"\r\n");
    writeFile(p.file("20PH.BND"), "");
    p.run(TALLYUP_PATH, "wav:" + wavPath());
    ASSERT_TRUE(p.waitAt(3, 2, "[Contest Information]"));
    size_t mark = heard();
    EXPECT_EQ(mark, 0u);
    p.keys("Escape");  // no meaning on the form: the bell
    ASSERT_NO_FATAL_FAILURE(expectTones(mark, {{800, 4.5}}));
    pid_t pid = p.programPid();
    ASSERT_GT(pid, 0);
    kill(pid, SIGTERM);
    std::string status;
    ASSERT_TRUE(p.waitExit(status));
    ASSERT_NO_FATAL_FAILURE(expectWholeFile());
}

// A pipe in the sound file's place that no program reads holds neither program up: each starts
// at once, its tones go to the bell, and it says why.
TEST(SoundPipe, WithoutAReaderHoldsNothingUp) {
    Pane p("tmux-256color");
    const std::string fifo = (p.work() / "tones.wav").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    writeFile(p.file("BandList.dat"), "\"20PH.BND\"\r\n");
    writeFile(p.file("20PH.BND"), "");
    p.run(TALLYUP_PATH, "wav:" + fifo);
    ASSERT_TRUE(p.waitAt(25, 1, "Cannot write the sound file: tones ring the bell", 3000));
    p.keys("C-c");
    std::string status;
    ASSERT_TRUE(p.waitExit(status));
    p.run(KESTREL_PATH, "wav:" + fifo);
    ASSERT_TRUE(p.waitShown("Press SPACE BAR", 3000));
    kill(p.programPid(), SIGTERM);
    ASSERT_TRUE(p.waitExit(status));
}

}  // namespace
}  // namespace e2e
