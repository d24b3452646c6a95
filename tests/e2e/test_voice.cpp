// The voice keyer of the real logger in a terminal: a recording played from F2 into a WAV sink
// while hamlib's dummy radio (behind rigctld) transmits, stopped by Esc, and the transmitter
// let go when the logger is ended by SIGTERM in the middle of a message.
#include <signal.h>

#include <cstdint>

#include "tests/e2e/pane.h"
#include "tests/support/rigctld.h"

namespace e2e {
namespace {

void put(std::string& s, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) s += static_cast<char>((v >> (8 * i)) & 0xff);
}

// seconds of 16-bit mono samples at 8 kHz, each sample telling where it is.
std::string recording(int seconds) {
    const uint32_t rate = 8000, n = rate * static_cast<uint32_t>(seconds);
    std::string w = "RIFF";
    put(w, 36 + n * 2, 4);
    w += "WAVEfmt ";
    put(w, 16, 4);
    put(w, 1, 2);
    put(w, 1, 2);
    put(w, rate, 4);
    put(w, rate * 2, 4);
    put(w, 2, 2);
    put(w, 16, 2);
    w += "data";
    put(w, n * 2, 4);
    for (uint32_t i = 0; i < n; ++i) put(w, 100 + i % 3000, 2);
    return w;
}

// The samples a WAV file of ours holds after its 44-byte header.
std::string samplesOf(const std::string& wav) { return wav.size() > 44 ? wav.substr(44) : ""; }

TEST(VoiceInTerminal, F2TransmitsThroughTheRadioEscStopsAndSigtermLetsTheTransmitterGo) {
    rigctld_support::Rigctld radio;
    ASSERT_TRUE(radio.ok()) << radio.why();
    Pane p("tmux-256color");
    const std::string message = recording(20);
    writeFile(p.file("f2.wav"), message);
    const fs::path played = p.work() / "played.wav";
    p.run(KESTREL_PATH, "off",
          {"KESTREL_RIG=rigctld:" + radio.address(), "KESTREL_RIG_FOLLOW=off", "KESTREL_VOICE=wav:" + played.string()});
    ASSERT_TRUE(p.passFirstStart("VE3OP"));  // the fresh file set starts on 40 m phone
    // The device was opened with the phone log that has a recording: nothing played yet.
    ASSERT_TRUE(p.waitFor([&] { return fs::exists(played); }, "the voice device open"));
    EXPECT_EQ(samplesOf(readFile(played)), "");
    auto transmitting = [&] { return radio.command("t") == "1"; };
    ASSERT_FALSE(transmitting());

    p.keys("F2");
    ASSERT_TRUE(p.waitFor(transmitting, "the PTT keyed"));
    ASSERT_TRUE(p.waitFor([&] { return samplesOf(readFile(played)).size() > 8000; }, "half a second played"));
    p.keys("Escape");
    ASSERT_TRUE(p.waitFor([&] { return !transmitting(); }, "the PTT let go after Esc"));
    std::string cut = samplesOf(readFile(played));
    EXPECT_LT(cut.size(), message.size() - 44);
    EXPECT_EQ(cut, message.substr(44, cut.size()));  // the start of the message, as recorded
    // Typing goes on meanwhile, and F2 plays again from the start.
    p.type("VE3ABC");
    ASSERT_TRUE(p.waitAt(11, 20, "VE3ABC"));
    p.keys("F2");
    ASSERT_TRUE(p.waitFor(transmitting, "the PTT keyed again"));
    pid_t pid = p.programPid();
    ASSERT_GT(pid, 0);
    kill(pid, SIGTERM);
    std::string status;
    ASSERT_TRUE(p.waitExit(status));
    EXPECT_EQ(status, "143");
    EXPECT_FALSE(transmitting());
    std::string all = samplesOf(readFile(played));
    ASSERT_GT(all.size(), cut.size());
    EXPECT_EQ(all.substr(cut.size()), message.substr(44, all.size() - cut.size()));
}

}  // namespace
}  // namespace e2e
