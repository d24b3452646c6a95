// The voice keyer's device: WAV files read and written, messages played through a WAV sink
// (whole, cut short, replaced) and through ALSA's null device, the PTT around them against the
// scripted radio and against hamlib's dummy radio behind rigctld, and recordings.
#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <thread>

#include "platform/hamlibrig.h"
#include "platform/scriptedrig.h"
#include "platform/voicedevice.h"
#include "platform/wavfile.h"
#include "tests/support/rigctld.h"
#include "tests/support/tempdir.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using testing_support::TempDir;

bool waitFor(const std::function<bool()>& done, milliseconds deadline = milliseconds(10'000)) {
    const auto end = Clock::now() + deadline;
    while (Clock::now() < end) {
        if (done()) return true;
        std::this_thread::sleep_for(milliseconds(5));
    }
    return done();
}

// A clip of ms milliseconds whose every sample tells where it is (and which clip: base).
wav::Clip ramp(int ms, int16_t base, int rate = 8000) {
    wav::Clip c;
    c.rate = rate;
    for (int i = 0; i < rate * ms / 1000; ++i) c.samples.push_back(static_cast<int16_t>(base + i % 1000));
    return c;
}

std::string writeClip(const TempDir& dir, const std::string& name, const wav::Clip& c) {
    std::string error;
    EXPECT_TRUE(wav::writeWhole(dir.file(name), c, error)) << error;
    return dir.file(name);
}

wav::Clip readBack(const std::string& path) {
    wav::Read r = wav::readFile(path, 600);
    EXPECT_EQ(r.why, "");
    return r.clip;
}

bool idle(voice::VoiceKeyer& k) { return k.status().state == voice::State::idle; }

std::string allNotices(voice::VoiceKeyer& k) {
    std::string all;
    for (std::string n = k.takeNotice(); !n.empty(); n = k.takeNotice()) all += n + "\n";
    return all;
}

// ---- WAV files ------------------------------------------------------------------------------

std::string le(uint32_t v, int bytes) {
    std::string s;
    for (int i = 0; i < bytes; ++i) s += static_cast<char>((v >> (8 * i)) & 0xff);
    return s;
}

std::string wavOf(int format, int channels, int rate, int bits, const std::string& data) {
    int frame = channels * bits / 8;
    std::string fmt = le(format, 2) + le(channels, 2) + le(rate, 4) + le(rate * frame, 4) + le(frame, 2) + le(bits, 2);
    return "RIFF" + le(36 + data.size(), 4) + "WAVEfmt " + le(16, 4) + fmt + "LIST" + le(3, 4) + std::string("abc\0", 4) + "data" +
           le(data.size(), 4) + data;
}

TEST(WavFile, TheFormatsItPlaysAndWhatItRefuses) {
    std::string float32 = le(0x3f000000, 4) + le(0xbf800000, 4);  // 0.5, -1.0
    struct Case {
        const char* what;
        std::string bytes;
        wav::Problem problem;
        std::vector<int16_t> samples;
        int channels = 1;
    } cases[] = {
        {"16-bit, an odd chunk before the data", wavOf(1, 1, 8000, 16, le(1000, 2) + le(0xfc18, 2)), wav::Problem::none, {1000, -1000}},
        {"8-bit", wavOf(1, 1, 8000, 8, std::string("\x80\xff\x00", 3)), wav::Problem::none, {0, 32512, -32768}},
        {"24-bit stereo", wavOf(1, 2, 44100, 24, le(0x123456, 3) + le(0xfedcba, 3)), wav::Problem::none, {0x1234, -0x0124}, 2},
        {"float", wavOf(3, 1, 48000, 32, float32), wav::Problem::none, {16384, -32767}},
        {"not RIFF", "ID3\x03 an mp3 file, say", wav::Problem::notWav, {}},
        {"compressed", wavOf(2, 1, 8000, 4, "abcd"), wav::Problem::unreadable, {}},
        {"six channels", wavOf(1, 6, 8000, 16, std::string(24, '\0')), wav::Problem::unreadable, {}},
        {"a rate no card plays", wavOf(1, 1, 1000, 16, "ab"), wav::Problem::unreadable, {}},
        {"over a minute", wavOf(1, 1, 8000, 8, std::string(8000 * 61, '\x80')), wav::Problem::tooLong, {}},
        {"no sound", wavOf(1, 1, 8000, 16, ""), wav::Problem::notWav, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        wav::Read r = wav::parse(c.bytes, voice::maxSeconds);
        EXPECT_EQ(r.problem, c.problem) << r.why;
        if (c.problem != wav::Problem::none) {
            EXPECT_NE(r.why, "");
            continue;
        }
        EXPECT_EQ(r.clip.samples, c.samples);
        EXPECT_EQ(r.clip.channels, c.channels);
    }
    // A file cut short plays what it holds.
    std::string whole = wavOf(1, 1, 8000, 16, le(1, 2) + le(2, 2) + le(3, 2));
    EXPECT_EQ(wav::parse(whole.substr(0, whole.size() - 2), 60).clip.samples, (std::vector<int16_t>{1, 2}));
    // Written whole, read back the same.
    TempDir dir;
    wav::Clip c = ramp(50, 7, 16000);
    EXPECT_EQ(readBack(writeClip(dir, "a.wav", c)).samples, c.samples);
    EXPECT_EQ(wav::readFile(dir.file("none.wav"), 60).problem, wav::Problem::missing);
}

// ---- Playing, through a WAV sink -----------------------------------------------------------

struct Keyer {
    TempDir dir;
    std::string sink = dir.file("played.wav");
    std::unique_ptr<voice::VoiceKeyer> k;
    explicit Keyer(std::unique_ptr<voice::Ptt> ptt = nullptr, std::string input = "null") {
        k = voice::openVoice(voice::Devices{"wav:" + sink, std::move(input), {}, {}}, std::move(ptt));
    }
    std::vector<int16_t> played() { return readBack(sink).samples; }
};

TEST(VoiceKeyer, AMessagePlaysWholeIsCutShortByAStopAndIsReplacedByAnother) {
    Keyer v;
    wav::Clip a = ramp(1500, 0), b = ramp(300, 5000);
    std::string fa = writeClip(v.dir, "a.wav", a), fb = writeClip(v.dir, "b.wav", b);
    v.k->open();
    v.k->play(2, fa);
    EXPECT_EQ(v.k->status().state, voice::State::playing);
    ASSERT_TRUE(waitFor([&] { return idle(*v.k); }));
    EXPECT_EQ(v.played(), a.samples);

    // Stopped a little way in: what was heard is the start of the message, and no more.
    v.k->play(3, fa);
    std::this_thread::sleep_for(milliseconds(150));
    v.k->stop();
    ASSERT_TRUE(waitFor([&] { return idle(*v.k); }));
    std::vector<int16_t> cut = v.played();
    size_t heard = cut.size() - a.samples.size();
    EXPECT_GT(heard, 0u);
    EXPECT_LT(heard, a.samples.size());
    EXPECT_TRUE(std::equal(cut.begin() + static_cast<long>(a.samples.size()), cut.end(), a.samples.begin()));

    // Replaced: the start of one, then the other whole.
    const size_t before = cut.size();
    v.k->play(2, fa);
    std::this_thread::sleep_for(milliseconds(150));
    v.k->play(4, fb);
    EXPECT_EQ(v.k->status().key, 4);
    ASSERT_TRUE(waitFor([&] { return idle(*v.k); }));
    std::vector<int16_t> all = v.played();
    ASSERT_GT(all.size(), before + b.samples.size());
    std::vector<int16_t> tail(all.end() - static_cast<long>(b.samples.size()), all.end());
    EXPECT_EQ(tail, b.samples);
    size_t firstPart = all.size() - before - b.samples.size();
    EXPECT_LT(firstPart, a.samples.size());
    EXPECT_TRUE(std::equal(all.begin() + static_cast<long>(before), all.begin() + static_cast<long>(before + firstPart),
                           a.samples.begin()));
    EXPECT_EQ(allNotices(*v.k), "");
}

TEST(VoiceKeyer, AFileThatCannotBePlayedIsToldOnceWithItsName) {
    Keyer v;
    std::ofstream(v.dir.file("notes.wav")) << "just text";
    wav::Clip stereo = ramp(100, 0);
    stereo.channels = 2;
    v.k->play(2, writeClip(v.dir, "mono.wav", ramp(100, 0)));  // sets the sink's format
    ASSERT_TRUE(waitFor([&] { return idle(*v.k); }));
    struct Case {
        std::string path;
        std::string told;
    } cases[] = {
        {v.dir.file("gone.wav"), "Voice F3: gone.wav missing"},
        {v.dir.file("notes.wav"), "Voice F3: notes.wav not a WAV file"},
        {writeClip(v.dir, "stereo.wav", stereo), "Voice F3: stereo.wav: played.wav holds another format"},
    };
    for (const Case& c : cases) {
        for (int i = 0; i < 2; ++i) {
            v.k->play(3, c.path);
            ASSERT_TRUE(waitFor([&] { return idle(*v.k); }));
        }
        EXPECT_EQ(allNotices(*v.k), c.told + "\n");
    }
    EXPECT_EQ(v.played().size(), 800u);
}

// ---- PTT ----------------------------------------------------------------------------------

// What the keyer did, in order: the PTT changes and the samples handed to the device.
struct Events {
    std::mutex m;
    std::vector<std::string> log;
    void add(std::string e) {
        std::lock_guard lock(m);
        if (e == "samples" && !log.empty() && log.back() == "samples") return;
        log.push_back(std::move(e));
    }
    bool lastIs(const std::string& e) {
        std::lock_guard lock(m);
        return !log.empty() && log.back() == e;
    }
    std::vector<std::string> take() {
        std::lock_guard lock(m);
        return std::exchange(log, {});
    }
};

class LoggedOutput final : public voice::Output {
public:
    explicit LoggedOutput(Events& e) : e_(e) {}
    bool configure(int, int, std::string&) override { return true; }
    bool write(std::span<const int16_t>, std::string&) override {
        e_.add("samples");
        return true;
    }
    int64_t pendingMs() override { return 0; }
    void drop() override { e_.add("drop"); }

private:
    Events& e_;
};

TEST(VoiceKeyer, ThePttIsKeyedAroundEachMessageAndLetGoWhenItEndsStopsFailsOrTheKeyerCloses) {
    TempDir dir;
    Events events;
    radio::ScriptedRig rig;
    rig.onPtt = [&](bool on) { events.add(on ? "PTT on" : "PTT off"); };
    voice::Devices d;
    d.makeOutput = [&](std::string&) { return std::make_unique<LoggedOutput>(events); };
    auto k = voice::openVoice(d, voice::radioPtt([&](bool on) { rig.setPtt(on); }, "the scripted radio"));
    std::string clip = writeClip(dir, "a.wav", ramp(200, 0));
    std::ofstream(dir.file("bad.wav")) << "no";
    using Log = std::vector<std::string>;

    k->play(2, clip);
    ASSERT_TRUE(waitFor([&] { return idle(*k); }));
    EXPECT_EQ(events.take(), (Log{"PTT on", "samples", "PTT off"}));

    k->play(2, clip);
    ASSERT_TRUE(waitFor([&] { return events.lastIs("samples"); }));
    k->stop();
    ASSERT_TRUE(waitFor([&] { return idle(*k); }));
    EXPECT_EQ(events.take(), (Log{"drop", "PTT on", "samples", "drop", "PTT off", "drop"}));

    // Replaced: the transmitter stays keyed from one message into the next.
    k->play(2, clip);
    ASSERT_TRUE(waitFor([&] { return events.lastIs("samples"); }));
    k->play(3, clip);
    ASSERT_TRUE(waitFor([&] { return idle(*k); }));
    EXPECT_EQ(events.take(), (Log{"drop", "PTT on", "samples", "drop", "drop", "samples", "PTT off"}));

    // A file that cannot be played keys nothing; one that follows a message lets it go.
    k->play(3, dir.file("bad.wav"));
    ASSERT_TRUE(waitFor([&] { return idle(*k); }));
    EXPECT_EQ(events.take(), (Log{"drop"}));

    // The keyer closed while a message plays: let go before it is gone.
    k->play(2, clip);
    ASSERT_TRUE(waitFor([&] { return events.lastIs("samples"); }));
    k.reset();
    Log last = events.take();
    auto off = std::find(last.rbegin(), last.rend(), "PTT off");
    ASSERT_NE(off, last.rend());
    EXPECT_LT(off - last.rbegin(), std::find(last.rbegin(), last.rend(), "samples") - last.rbegin());
    std::vector<bool> changes = rig.pttChanges();
    EXPECT_EQ(std::count(changes.begin(), changes.end(), true), std::count(changes.begin(), changes.end(), false));
}

TEST(VoiceKeyer, HamlibsDummyRadioTransmitsWhileAMessagePlaysAndNotAfterTheProgramLetsGo) {
    rigctld_support::Rigctld daemon;
    ASSERT_TRUE(daemon.ok()) << daemon.why();
    std::string error;
    std::unique_ptr<radio::Rig> rig = radio::openHamlibRig(
        radio::RadioChoice{radio::hamlibNetRigctl, daemon.address(), 0, "test"}, error, radio::HamlibTiming{100, 400, 200});
    ASSERT_NE(rig, nullptr) << error;
    ASSERT_TRUE(waitFor([&] { return rig->snapshot().link == radio::Link::answering; }, milliseconds(20'000)));
    TempDir dir;
    std::string clip = writeClip(dir, "a.wav", ramp(1500, 0));
    auto k = voice::openVoice(voice::Devices{"null", "null", {}, {}},
                              voice::radioPtt([&](bool on) { rig->setPtt(on); }, "hamlib"));
    auto transmitting = [&] { return daemon.command("t") == "1"; };
    EXPECT_FALSE(transmitting());
    k->play(2, clip);
    EXPECT_TRUE(waitFor(transmitting));
    ASSERT_TRUE(waitFor([&] { return idle(*k); }));
    EXPECT_TRUE(waitFor([&] { return !transmitting(); }));
    EXPECT_EQ(allNotices(*k), "");

    // Closed while a message plays, in the order the program closes its devices: the voice
    // keyer, then the radio, whose last act is to let the transmitter go.
    k->play(2, clip);
    ASSERT_TRUE(waitFor(transmitting));
    k.reset();
    rig.reset();
    EXPECT_FALSE(transmitting());
}

TEST(VoiceKeyer, CwdaemonsPttCommandKeysAndLetsGoAroundAMessage) {
    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len), 0);
    auto next = [&]() -> std::string {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 5000) <= 0) return "(nothing)";
        char buf[64];
        ssize_t n = recv(fd, buf, sizeof buf, 0);
        return n > 0 ? std::string(buf, static_cast<size_t>(n)) : "(error)";
    };
    TempDir dir;
    auto k = voice::openVoice(voice::Devices{"wav:" + dir.file("out.wav"), "null", {}, {}},
                              voice::cwdaemonPtt("127.0.0.1", ntohs(a.sin_port)));
    k->play(2, writeClip(dir, "a.wav", ramp(100, 0)));
    EXPECT_EQ(next(), "\x1b" "a1");
    EXPECT_EQ(next(), "\x1b" "a0");
    ASSERT_TRUE(waitFor([&] { return idle(*k); }));
    close(fd);
}

// ---- ALSA and recording ---------------------------------------------------------------------

TEST(VoiceKeyer, PlaysThroughAlsasNullDeviceAndSaysOnceWhenADeviceDoesNotOpen) {
    TempDir dir;
    std::string clip = writeClip(dir, "a.wav", ramp(300, 0, 48000));
    auto k = voice::openVoice(voice::Devices{"null", "null", {}, {}}, nullptr);
    k->open();
    auto start = Clock::now();
    k->play(2, clip);
    ASSERT_TRUE(waitFor([&] { return idle(*k); }));
    // In time, as a card would take it, though the null device takes everything at once.
    EXPECT_GE(Clock::now() - start, milliseconds(150));
    EXPECT_EQ(allNotices(*k), "");

    auto none = voice::openVoice(voice::Devices{"no_such_card_here", "null", {}, {}}, nullptr);
    none->open();
    none->play(2, clip);
    ASSERT_TRUE(waitFor([&] { return idle(*none); }));
    std::string told = allNotices(*none);
    EXPECT_EQ(told.rfind("Voice keyer: no sound device: no_such_card_here", 0), 0u) << told;
    EXPECT_EQ(std::count(told.begin(), told.end(), '\n'), 1);
}

TEST(VoiceKeyer, RecordsUntilFinishedAndWritesTheFileWhole) {
    TempDir dir;
    wav::Clip voiceIn = ramp(5000, 100, voice::recordRate);
    std::string mic = writeClip(dir, "mic.wav", voiceIn);
    Keyer v(nullptr, "wav:" + mic);
    std::string target = dir.file("f3.wav");
    std::ofstream(target) << "the old recording";
    v.k->record(3, target);
    EXPECT_EQ(v.k->status().state, voice::State::recording);
    ASSERT_TRUE(waitFor([&] { return v.k->status().elapsedMs >= 300; }));
    EXPECT_GT(v.k->status().level, 0);
    EXPECT_EQ(dir.read("f3.wav"), "the old recording");  // nothing written while it records
    v.k->finishRecording();
    ASSERT_TRUE(waitFor([&] { return idle(*v.k); }));
    std::string told = allNotices(*v.k);
    EXPECT_EQ(told.rfind("F3 recorded: f3.wav, 0.", 0), 0u) << told;
    wav::Clip got = readBack(target);
    EXPECT_EQ(got.rate, voice::recordRate);
    ASSERT_GT(got.samples.size(), 0u);
    ASSERT_LT(got.samples.size(), voiceIn.samples.size());
    EXPECT_TRUE(std::equal(got.samples.begin(), got.samples.end(), voiceIn.samples.begin()));
    EXPECT_EQ(dir.listing().find(".tmp"), std::string::npos) << dir.listing();

    // From ALSA's null device: silence, but a whole file.
    Keyer fromNull(nullptr, "null");
    fromNull.k->record(4, dir.file("f4.wav"));
    ASSERT_TRUE(waitFor([&] { return fromNull.k->status().elapsedMs >= 100; }));
    fromNull.k->finishRecording();
    ASSERT_TRUE(waitFor([&] { return idle(*fromNull.k); }));
    EXPECT_GT(readBack(dir.file("f4.wav")).samples.size(), 0u);
}

TEST(VoiceSettings, ValuesAndTheirDefaults) {
    conf::Settings s;
    voice::Setting d = voice::settingOf(s);
    EXPECT_EQ(d.output, "default");
    EXPECT_EQ(d.input, "default");
    EXPECT_EQ(d.ptt, voice::Setting::Ptt::radio);
    EXPECT_EQ(d.cqRepeatSeconds, 0);
    s.set("voice.output", "hw:1,0");
    s.set("voice.ptt", "NONE");
    s.set("voice.cq_repeat", "12");
    voice::Setting v = voice::settingOf(s);
    EXPECT_EQ(v.output, "hw:1,0");
    EXPECT_EQ(v.ptt, voice::Setting::Ptt::none);
    EXPECT_EQ(v.cqRepeatSeconds, 12);
    EXPECT_TRUE(v.refused.empty());
    conf::Settings file;
    file.readText("[voice]\nptt = sideways\ncq_repeat = 900\n", conf::Source::contestFile, "kestrel.conf");
    voice::Setting bad = voice::settingOf(file);
    EXPECT_EQ(bad.problems, (std::vector<std::string>{"kestrel.conf line 2: bad ptt: PTT through the radio",
                                                      "kestrel.conf line 3: bad cq_repeat: no auto-CQ"}));
    EXPECT_EQ(bad.ptt, voice::Setting::Ptt::radio);
    s.set("voice.ptt", "maybe");
    EXPECT_EQ(voice::settingOf(s).refused.size(), 1u);
}

}  // namespace
