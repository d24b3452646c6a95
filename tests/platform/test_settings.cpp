// kestrel.conf: which value wins, the lines that are left out and why, secrets in files.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <map>
#include <string>

#include "platform/keyer.h"
#include "platform/settings.h"
#include "platform/sound.h"
#include "tests/support/tempdir.h"

namespace {

using testing_support::TempDir;

// The returned function owns the map, so a pointer it hands out stays valid only while that
// function object lives and holds the entry. As with getenv, a name not in the map gives nullptr,
// while one mapped to "" gives an empty string; the precedence test needs the two kept apart.
conf::Environment fakeEnvironment(std::map<std::string, std::string> vars) {
    return [vars = std::move(vars)](const char* name) -> const char* {
        auto it = vars.find(name);
        return it == vars.end() ? nullptr : it->second.c_str();
    };
}

// A user's settings directory, a contest directory and the home above them.
struct Places {
    // Both directories are fresh for each Places, so no settings of the person running the tests
    // get in.
    TempDir home;
    TempDir contest;
    std::string userDir() const { return home.path() + "/.config/kestrel"; }
    conf::Places places() const { return {userDir(), contest.path(), home.path()}; }
    // mkdir makes one level at a time, so .config comes before kestrel. Opening with "w" replaces
    // what an earlier call wrote.
    void writeUser(const std::string& text) const {
        ::mkdir((home.path() + "/.config").c_str(), 0700);
        ::mkdir(userDir().c_str(), 0700);
        FILE* f = std::fopen((userDir() + "/kestrel.conf").c_str(), "w");
        std::fputs(text.c_str(), f);
        std::fclose(f);
    }
};

// Each key is settled on its own: the contest's file sets rig and says nothing of follow, so
// follow still comes from the user's file.
TEST(Settings, TheEnvironmentThenTheContestsFileThenTheUsersThenTheDefault) {
    Places p;
    p.writeUser("# the station's usual setup\n"
                "[radio]\n"
                "rig = rigctld:shack:4532\n"
                "follow = off\n"
                "[keyer]\n"
                "cw = cwdaemon\n"
                "[sound]\n"
                "tones = bell   # the neighbours sleep\n");
    p.contest.write("kestrel.conf", "[radio]\nrig = 2009:/dev/ttyUSB0:4800\n[printer]\noutput = ~/shack-log.txt\n");
    conf::Settings s = conf::load(p.places(), fakeEnvironment({{"KESTREL_CW", "rig"}, {"KESTREL_SOUND", ""}}));

    struct Expect {
        const char* name;
        const char* text;
        conf::Source source;
        std::string label;
    } cases[] = {
        {"radio.rig", "2009:/dev/ttyUSB0:4800", conf::Source::contestFile, "kestrel.conf line 2: rig"},
        {"radio.follow", "off", conf::Source::userFile, "your kestrel.conf line 4: follow"},
        {"keyer.cw", "rig", conf::Source::environment, "KESTREL_CW"},
        // An empty variable is unset: the file's value stands, without its comment.
        {"sound.tones", "bell", conf::Source::userFile, "your kestrel.conf line 8: tones"},
        {"radio.device", "", conf::Source::unset, "default"},
    };
    for (const Expect& e : cases) {
        SCOPED_TRACE(e.name);
        const conf::Value& v = s.get(e.name);
        EXPECT_EQ(v.text, e.text);
        EXPECT_EQ(v.source, e.source);
        EXPECT_EQ(v.label(), e.label);
    }
    // The ~ written in the file comes back as the home passed in through Places, not the home of
    // the process.
    EXPECT_EQ(*s.get("printer.output"), p.home.path() + "/shack-log.txt");
    // The message after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(s.problems().empty()) << s.problems().front();
    ASSERT_EQ(s.filesRead().size(), 2u);
    // The user's file is listed first although the contest's file overrides it.
    EXPECT_EQ(s.filesRead()[0], "your kestrel.conf (~/.config/kestrel/kestrel.conf)");

    // The devices read their values from here, and name a bad one by where it came from.
    EXPECT_EQ(cw::settingOf(s).kind, cw::Setting::Kind::rig);
    EXPECT_EQ(snd::settingOf(s).kind, snd::Setting::bell);
    conf::Settings bad;
    bad.readText("[keyer]\ncw = winkeyer\n[sound]\ntones = loud\n", conf::Source::contestFile, "kestrel.conf");
    EXPECT_EQ(cw::settingOf(bad).problem, "kestrel.conf line 2: cw=winkeyer is not cwdaemon[:HOST:PORT], winkeyer:DEVICE or rig");
    EXPECT_EQ(snd::settingOf(bad).kind, snd::Setting::unknown);
    EXPECT_EQ(snd::settingOf(bad).unknownNotice, "kestrel.conf line 4: bad tones: tones ring the bell");
    EXPECT_EQ(cw::settingOf(bad).notice, "kestrel.conf line 2: bad cw: no keyer");
}

TEST(Settings, ALineThatCannotBeUsedIsNamedAndTheRestIsRead) {
    struct Case {
        const char* line;
        const char* problem;  // after "kestrel.conf line 2: "
    } cases[] = {
        {"rig rigctld", "no = in the line"},
        {"rgi = rigctld", "unknown key rgi"},
        {"password = hunter2", "password: name a file"},
        {"rig = rig\x1b[2Jctld", "a control character"},
        {"[radio", "no ] after the section"},
        {"[shack]", "unknown section [shack]"},
        {"\x1b[31m = 1", "unknown key ?[31m"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        conf::Settings s;
        s.readText(std::string("[radio]\n") + c.line + "\nfollow = off\n", conf::Source::contestFile, "kestrel.conf");
        ASSERT_EQ(s.problems().size(), 1u);
        EXPECT_EQ(s.problems()[0], std::string("kestrel.conf line 2: ") + c.problem);
        // Row 10 holds 50 characters, the user's file named at line 99 too.
        EXPECT_LE(s.problems()[0].size() + std::string("your line 99").size() - std::string("line 2").size(), 50u);
        // No row may leave a rig behind: the value with a control character is dropped whole, not
        // cleaned and kept.
        EXPECT_FALSE(s.get("radio.rig"));
        // The line after a bad one is used, unless a bad heading took its section away.
        const bool headingLost = c.line[0] == '[';
        // After "[radio" or "[shack]" the earlier [radio] no longer holds, so follow is skipped,
        // and without a second problem, as the count of one above shows.
        EXPECT_EQ(static_cast<bool>(s.get("radio.follow")), !headingLost);
    }
    // An editor's byte-order mark and CR LF line ends are no problem; nor a full name.
    conf::Settings s;
    // The mark comes before the [, so it has to be skipped for the heading to be seen. keyer.cw
    // stands under [radio] yet is not taken as a radio key: a name with its section is used as it
    // is.
    s.readText("\xEF\xBB\xBF[radio]\r\nrig = rigctld\r\nkeyer.cw = off\r\n", conf::Source::userFile, "k.conf");
    EXPECT_TRUE(s.problems().empty());
    EXPECT_EQ(*s.get("radio.rig"), "rigctld");
    EXPECT_EQ(*s.get("keyer.cw"), "off");
}

TEST(Settings, AFileThatCannotBeReadIsNamed) {
    Places p;
    ::mkdir(p.contest.file("kestrel.conf").c_str(), 0700);
    // The user's file was not written here either, and the single problem shows that its absence
    // is not reported.
    conf::Settings s = conf::load(p.places(), fakeEnvironment({}));
    ASSERT_EQ(s.problems().size(), 1u);
    EXPECT_EQ(s.problems()[0], "kestrel.conf not read: a directory, not a file");
    // A missing file is no problem at all.
    EXPECT_TRUE(conf::load({p.userDir(), p.home.path() + "/nowhere", p.home.path()}, fakeEnvironment({})).problems().empty());
}

TEST(Settings, ASecretIsReadOnlyFromAFileOfItsOwnOwner) {
    TempDir d;
    d.write("broker.pass", "s3cret\nsecond line\n");
    // The value's text is the path of the secret file, not the secret; radio.rig merely serves as
    // a key to carry it.
    conf::Value named = conf::environmentValue("radio.rig", d.file("broker.pass"));
    std::string problem;
    ::chmod(d.file("broker.pass").c_str(), 0644);
    EXPECT_EQ(conf::readSecret(named, problem), "");
    EXPECT_NE(problem.find("readable by you alone (chmod 600)"), std::string::npos) << problem;
    ::chmod(d.file("broker.pass").c_str(), 0600);
    // Only the first line is the secret, without its line end. Success also clears the problem
    // left by the refusal before it.
    EXPECT_EQ(conf::readSecret(named, problem), "s3cret");
    EXPECT_EQ(problem, "");
    conf::Value missing = conf::environmentValue("radio.rig", d.file("none.pass"));
    EXPECT_EQ(conf::readSecret(missing, problem), "");
    EXPECT_NE(problem.find("no such file"), std::string::npos) << problem;
}

TEST(Settings, TheListShowsEachValueWithWhereItCameFrom) {
    conf::Settings s;
    s.readText("[radio]\nrig = rigctld\nbogus = 1\n", conf::Source::contestFile, "kestrel.conf");
    s.set("keyer.cw", "cwdaemon");
    // The second argument holds the values from Presband.dat. radio.rig is in both places and the
    // file's rigctld wins; radio.device is set nowhere else, so it is shown from there.
    const std::string out = conf::describe(s, {{"radio.rig", "2009:/dev/ttyS0"}, {"radio.device", "/dev/ttyS1"}});
    EXPECT_NE(out.find("radio.rig = rigctld"), std::string::npos) << out;
    // The line end in the searched text pins the source to the end of its line.
    EXPECT_NE(out.find("kestrel.conf line 2\n"), std::string::npos) << out;
    EXPECT_NE(out.find("keyer.cw = cwdaemon"), std::string::npos) << out;
    EXPECT_NE(out.find("KESTREL_CW\n"), std::string::npos) << out;
    // A key nobody set is listed with its default in brackets.
    EXPECT_NE(out.find("radio.follow = (on)"), std::string::npos) << out;
    // What Presband.dat gives stands only where no setting does.
    EXPECT_EQ(out.find("2009:/dev/ttyS0"), std::string::npos) << out;
    EXPECT_NE(out.find("radio.device = /dev/ttyS1"), std::string::npos) << out;
    EXPECT_NE(out.find("Presband.dat\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Not used: kestrel.conf line 3: unknown key bogus"), std::string::npos) << out;
    // This goes through the table of known keys, so a key added there must appear in the list too,
    // set or not.
    for (const conf::Known& k : conf::known) EXPECT_NE(out.find(std::string(k.name) + " = "), std::string::npos) << k.name;
}

}  // namespace
