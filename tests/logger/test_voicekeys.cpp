// The voice keyer on the entry line of a phone log, through the scripted voice keyer: which
// recording each key plays, Esc, a key that replaces, a letter that stops the CQ, the auto-CQ,
// and ALT V's recording.
#include <gtest/gtest.h>

#include <fstream>

#include "common/cwfiles.h"
#include "logger/startup.h"
#include "tests/logger/harness.h"

using namespace testing_support;
using Call = voice::ScriptedVoice::Call;

namespace {

void writeFile(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

struct Operator : LoggerRig {
    TempDir home;
    std::string config = home.path() + "/config";
    explicit Operator(const std::string& current = "40PH.BND") {
        writeFreshFileSet(dir, current, "VE3OP");
        io.configDir = config;
        io.stateDir = home.path() + "/state";
        cwfiles::makeDirectories(config);
    }
    void recording(const std::string& where, const std::string& name) const {
        writeFile(where + "/" + name, "RIFF");
    }
    logger::ExitStatus run() {
        io.press(kb::altQ);
        io.type("Y");
        return logger::startLogger(io);
    }
    std::vector<Call> plays() const { return io.scriptedVoice.callsOf("play"); }
};

}  // namespace

TEST(VoiceKeys, EachKeyPlaysItsRecordingFromTheContestDirectoryElseTheOperators) {
    Operator o;
    o.recording(o.dir.path(), "f2.wav");
    o.recording(o.config, "f2.wav");  // the contest's own comes first
    o.recording(o.config, "f3.wav");
    o.recording(o.config, "thanks.wav");
    writeFile(o.config + "/cwmessages.txt", "F4 = TU {MYCALL}\n[phone]\nF4 = thanks.wav\nF6 =\n");
    o.io.check([](plat::ScriptedPlatform& p) {
        // The device was made ready when the phone log with recordings came up.
        ASSERT_FALSE(p.scriptedVoice.calls.empty());
        EXPECT_EQ(p.scriptedVoice.calls.front(), (Call{"open", 0, {}}));
    });
    o.io.press(kb::f2);
    o.io.press(kb::f3);
    o.io.press(kb::f4);
    o.io.press(kb::f6);  // set to play nothing
    o.io.press(kb::f5);  // no recording: said once, with its name
    o.io.check([](plat::ScriptedPlatform& p) { EXPECT_NE(p.row(10).find("F5: f5.wav missing"), std::string::npos) << p.row(10); });
    o.io.type("\r");  // the notice goes
    o.io.press(kb::f5);
    o.io.check([](plat::ScriptedPlatform& p) { EXPECT_EQ(p.row(10).find("f5.wav"), std::string::npos) << p.row(10); });
    o.run();
    EXPECT_EQ(o.plays(), (std::vector<Call>{{"play", 2, o.dir.path() + "/f2.wav"},
                                            {"play", 3, o.config + "/f3.wav"},
                                            {"play", 4, o.config + "/thanks.wav"}}));
    EXPECT_TRUE(o.io.cwKeyer.sent.empty());
}

TEST(VoiceKeys, ACwLogKeepsItsKeysForTheCwKeyer) {
    Operator o("40CW.BND");
    o.recording(o.dir.path(), "f2.wav");
    o.io.press(kb::f2);
    o.io.press(kb::altV);
    o.io.press(kb::f3);
    o.run();
    EXPECT_TRUE(o.io.scriptedVoice.calls.empty());
    EXPECT_EQ(o.io.cwKeyer.sent, (std::vector<std::string>{"CQ TEST VE3OP VE3OP TEST", "5NN ON"}));
}

TEST(VoiceKeys, EscStopsAKeyReplacesAndTheFirstLetterOfACallStopsTheCq) {
    Operator o;
    for (const char* f : {"f2.wav", "f3.wav", "f4.wav"}) o.recording(o.dir.path(), f);
    o.io.press(kb::altS);  // sound on: a key without meaning is heard
    o.io.press(kb::f2);
    o.io.type("V");  // a station answered the CQ
    o.io.check([](plat::ScriptedPlatform& p) { EXPECT_EQ(p.scriptedVoice.callsOf("stop").size(), 1u); });
    o.io.type("E3ABC");
    o.io.press(kb::f3);
    o.io.press(kb::f4);  // in place of F3's: the keyer replaces it, nothing is stopped first
    o.io.type("X");     // typing on while another message plays leaves it alone
    o.io.check([](plat::ScriptedPlatform& p) {
        EXPECT_EQ(p.scriptedVoice.callsOf("stop").size(), 1u);
        EXPECT_EQ(p.scriptedVoice.now.key, 4);
    });
    o.io.press(kb::esc);
    o.io.check([](plat::ScriptedPlatform& p) {
        EXPECT_EQ(p.scriptedVoice.callsOf("stop").size(), 2u);
        EXPECT_EQ(p.row(11, 20, 26), "VE3ABCX");  // Esc stopped the message, not the call
        p.tones.clear();
    });
    o.io.press(kb::esc);  // nothing plays: a key without meaning, as before
    o.io.check([](plat::ScriptedPlatform& p) {
        EXPECT_EQ(p.scriptedVoice.callsOf("stop").size(), 2u);
        EXPECT_EQ(p.tones, (std::vector<plat::ToneRecord>{{400, 3}}));
    });
    o.run();
    EXPECT_EQ(o.plays().size(), 3u);
}

TEST(VoiceKeys, TheAutoCqComesAgainAfterItsPauseUntilAKeyIsPressed) {
    Operator o;
    o.recording(o.dir.path(), "f2.wav");
    o.io.settings.set("voice.cq_repeat", "5");
    o.io.press(kb::f2);
    o.io.check([](plat::ScriptedPlatform& p) { p.scriptedVoice.finish(); });
    o.io.idle();
    o.io.advance(4);
    o.io.check([](plat::ScriptedPlatform& p) { EXPECT_EQ(p.scriptedVoice.callsOf("play").size(), 1u); });
    o.io.advance(1.5);
    o.io.check([](plat::ScriptedPlatform& p) {
        EXPECT_EQ(p.scriptedVoice.callsOf("play").size(), 2u);
        p.scriptedVoice.finish();
    });
    o.io.idle();
    o.io.advance(5.5);
    o.io.check([](plat::ScriptedPlatform& p) { EXPECT_EQ(p.scriptedVoice.callsOf("play").size(), 3u); });
    o.io.press(kb::f9);  // any key: this CQ plays on, no other follows it
    o.io.check([](plat::ScriptedPlatform& p) {
        EXPECT_TRUE(p.scriptedVoice.callsOf("stop").empty());
        p.scriptedVoice.finish();
    });
    o.io.idle();
    o.io.advance(30);
    o.run();
    EXPECT_EQ(o.plays().size(), 3u);

    Operator once;  // without the setting, a CQ is played once
    once.recording(once.dir.path(), "f2.wav");
    once.io.press(kb::f2);
    once.io.check([](plat::ScriptedPlatform& p) { p.scriptedVoice.finish(); });
    once.io.idle();
    once.io.advance(30);
    once.run();
    EXPECT_EQ(once.plays().size(), 1u);
}

TEST(VoiceKeys, AltVThenAKeyRecordsItsMessageUntilAKeyWithTheLevelOnRowTen) {
    Operator o;
    o.recording(o.dir.path(), "f3.wav");  // where F3's is found, it is recorded again
    o.io.scriptedVoice.level = 50;
    o.io.press(kb::altV);
    o.io.check([](plat::ScriptedPlatform& p) { EXPECT_NE(p.row(10).find("Record which message? F2-F7; another key cancels"), std::string::npos) << p.row(10); });
    o.io.press(kb::f3);
    o.io.idle();
    o.io.check([](plat::ScriptedPlatform& p) {
        EXPECT_NE(p.row(10).find("Recording F3 [|||||||||       ] 0.0 s, a key ends"), std::string::npos) << p.row(10);
    });
    o.io.type("Q");  // the key that ends the recording is not typed into the call
    o.io.press(kb::altV);
    o.io.press(kb::f2);  // no F2 yet: into the operator's own directory
    o.io.press(kb::esc);
    o.io.press(kb::altV);
    o.io.type("X");  // not a message key: nothing is recorded
    o.run();
    EXPECT_EQ(o.io.scriptedVoice.callsOf("record"),
              (std::vector<Call>{{"record", 3, o.dir.path() + "/f3.wav"}, {"record", 2, o.config + "/f2.wav"}}));
    EXPECT_EQ(o.io.scriptedVoice.callsOf("finish").size(), 2u);
}
