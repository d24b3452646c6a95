// The keyer setting, the keyer it opens and the user's directories.
#include <gtest/gtest.h>

#include "platform/keyer.h"
#include "platform/userdirs.h"

using cw::Setting;
using Kind = cw::Setting::Kind;

// Host and port fall back to localhost and 6789 where the value leaves them out, so
// "cwdaemon::7000" reads as localhost, port 7000. Brackets keep the colons of an IPv6 address
// apart from the one before the port: "cwdaemon:[::1]:6790" gives host ::1 and port 6790. Ports 0
// and 65536 lie just outside the accepted range.
TEST(KeyerSetting, ReadsWhatKestrelCwAsksFor) {
    struct Case {
        const char* value;
        Kind kind;
        const char* host;
        int port;
    } cases[] = {
        {nullptr, Kind::none, "localhost", 6789},
        {"", Kind::none, "localhost", 6789},
        {"OFF", Kind::none, "localhost", 6789},
        {"cwdaemon", Kind::cwdaemon, "localhost", 6789},
        {"CWDAEMON:shack-pi", Kind::cwdaemon, "shack-pi", 6789},
        {"cwdaemon:192.168.1.20:7000", Kind::cwdaemon, "192.168.1.20", 7000},
        {"cwdaemon::7000", Kind::cwdaemon, "localhost", 7000},
        {"cwdaemon:[::1]:6790", Kind::cwdaemon, "::1", 6790},
        {"cwdaemon:[fe80::1%eth0]", Kind::cwdaemon, "fe80::1%eth0", 6789},
        {"rig", Kind::rig, "localhost", 6789},
        {"Rig", Kind::rig, "localhost", 6789},
        {"cwdaemon:host:0", Kind::invalid, "", 0},
        {"cwdaemon:host:65536", Kind::invalid, "", 0},
        {"cwdaemon:host:", Kind::invalid, "", 0},
        {"cwdaemon:host:12x", Kind::invalid, "", 0},
        {"cwdaemon:[::1", Kind::invalid, "", 0},
        {"cwdaemon:[::1]7000", Kind::invalid, "", 0},
        {"cwdaemon:bad host", Kind::invalid, "", 0},
        {"cwdaemonx", Kind::invalid, "", 0},
        {"winkeyer", Kind::invalid, "", 0},
    };
    for (const Case& c : cases) {
        Setting s = cw::parseSetting(c.value);
        const char* shown = c.value == nullptr ? "(unset)" : c.value;
        // A wrong kind ends the test here, because the checks below are picked by the expected
        // kind.
        ASSERT_EQ(s.kind, c.kind) << shown;
        // An invalid row's host and port are fillers and are not compared; what counts is that the
        // problem names the variable.
        if (c.kind == Kind::invalid) {
            EXPECT_NE(s.problem.find("KESTREL_CW="), std::string::npos) << shown;
            continue;
        }
        EXPECT_EQ(s.host, c.host) << shown;
        EXPECT_EQ(s.port, c.port) << shown;
    }
    // What the operator is shown of a bad value holds no control characters.
    Setting bad = cw::parseSetting("x\x1b[2J");
    EXPECT_EQ(bad.problem.find('\x1b'), std::string::npos) << bad.problem;
}

// Even an unusable setting yields a keyer object, so callers can use it without a null check; its
// link is none and the reason comes through takeNotice.
TEST(KeyerSetting, ASettingThatCannotBeMetSendsNothingAndSaysWhyOnce) {
    auto none = cw::openKeyer(cw::parseSetting(nullptr));
    EXPECT_EQ(none->link(), cw::Link::none);
    EXPECT_EQ(none->takeNotice(), "");

    auto bad = cw::openKeyer(cw::parseSetting("winkeyer"));
    EXPECT_EQ(bad->link(), cw::Link::none);
    std::string said = bad->takeNotice();
    EXPECT_NE(said.find("KESTREL_CW=winkeyer"), std::string::npos) << said;
    // Taking the notice empties it, while describe goes on giving the same text.
    EXPECT_EQ(bad->takeNotice(), "");
    EXPECT_EQ(bad->describe(), said);

    auto rig = cw::openKeyer(cw::parseSetting("rig"));
    EXPECT_EQ(rig->link(), cw::Link::none);
    EXPECT_NE(rig->takeNotice().find("rig"), std::string::npos);

    // The radio's side makes the rig keyer when it can.
    cw::ScriptedKeyer* made = nullptr;
    // The callback keeps a raw pointer before ownership moves out, so fromRadio has to outlive the
    // last look at made.
    auto fromRadio = cw::openKeyer(cw::parseSetting("rig"), [&] {
        auto k = std::make_unique<cw::ScriptedKeyer>();
        made = k.get();
        return k;
    });
    ASSERT_NE(made, nullptr);
    fromRadio->send("TEST");
    EXPECT_EQ(made->sent, std::vector<std::string>{"TEST"});
}

// An absolute XDG path wins; otherwise the directory is built from home and under. With neither,
// the result is empty rather than a path from the root. The slash ending "/home/op/" is not
// doubled.
TEST(UserDirs, FollowTheXdgRules) {
    struct Case {
        const char* xdg;
        const char* home;
        const char* under;
        std::string dir;
    } cases[] = {
        {"/cfg", "/home/op", ".config", "/cfg/kestrel"},
        {nullptr, "/home/op", ".config", "/home/op/.config/kestrel"},
        {"", "/home/op/", ".local/state", "/home/op/.local/state/kestrel"},
        {"relative/cfg", "/home/op", ".config", "/home/op/.config/kestrel"},  // relative: ignored
        {nullptr, nullptr, ".config", ""},
        {nullptr, "", ".config", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(userdirs::kestrelDir(c.xdg, c.home, c.under), c.dir)
            << (c.xdg ? c.xdg : "(unset)") << " " << (c.home ? c.home : "(unset)");
}
