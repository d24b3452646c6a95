// The logger with real devices in a terminal: hamlib's rigctld serving its dummy radio, a UDP
// listener of the test's own standing in for cwdaemon, and the real cwdaemon on its null
// keying device. Each test starts and stops what it needs; every wait has a deadline.
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "tests/e2e/pane.h"
#include "tests/support/daemon.h"
#include "tests/support/rigctld.h"
#include "tests/support/serialradio.h"

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

const std::string emptyCallField = "►.......";
const std::string cq = "CQ TEST VE3OP VE3OP TEST";
// Typing shows on the screen within this, while the shortest message sent here takes seconds
// to key: a keyer that held the keyboard up would be seen.
constexpr int typingMs = 1500;

size_t fileSize(const fs::path& p) {
    std::error_code ec;
    auto n = fs::file_size(p, ec);
    return ec ? 0 : static_cast<size_t>(n);
}

// Record n of a contact file as stored, empty when it is not there yet.
std::string record(const fs::path& file, int n) {
    std::string all = readFile(file);
    size_t at = static_cast<size_t>(n - 1) * 41;
    return all.size() >= at + 41 ? all.substr(at, 41) : "";
}
std::string frequencyOf(const std::string& rec) { return rec.substr(31, 8); }

// A Canadian contact: the call, the default reports (599 on a CW log, 59 on a phone log),
// saved as record n.
::testing::AssertionResult logContact(Pane& p, const std::string& call, const std::string& log, int n,
                                      const std::string& rst = "599") {
    if (auto r = p.waitAt(11, 20, emptyCallField); !r) return r;
    p.type(call);
    if (auto r = p.waitAt(11, 20, call, typingMs); !r) return r;
    p.keys("Enter");
    if (auto r = p.waitAt(11, 30, "►"); !r) return r;
    p.keys("Enter");
    if (auto r = p.waitAt(11, 30, rst + "-"); !r) return r;
    p.keys("Enter");
    if (auto r = p.waitAt(11, 42, "►"); !r) return r;
    p.keys("Enter");
    if (auto r = p.waitAt(11, 42, rst); !r) return r;
    p.keys("Enter");
    return p.waitFor([&] { return fileSize(p.file(log)) >= static_cast<size_t>(n) * 41; },
                     log + " with " + std::to_string(n) + " records");
}

void quit(Pane& p) {
    p.keys("M-q");
    ASSERT_TRUE(p.waitShown("Quit and Exit to the shell Y/N"));
    p.keys("y");
    std::string status;
    ASSERT_TRUE(p.waitExit(status));
    EXPECT_EQ(status, "0");
}

// The datagrams a keyer sends to cwdaemon's port, kept in order. It answers the keyer's probe
// ("Esc h<token>", then "Esc 4") with "break" as cwdaemon does, so that the link is up; texts
// it never answers, as if they were still being keyed.
class Listener {
public:
    Listener() { fd_ = daemon_support::boundSocket(SOCK_DGRAM | SOCK_NONBLOCK, port_); }
    ~Listener() { close(fd_); }
    int port() const { return port_; }

    // What has arrived so far.
    const std::vector<std::string>& datagrams() {
        char buf[512];
        sockaddr_in from{};
        socklen_t len = sizeof from;
        ssize_t n;
        while ((n = recvfrom(fd_, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &len)) > 0) {
            std::string d(buf, static_cast<size_t>(n));
            if (d.rfind("\x1bh", 0) == 0) asked_ = true;
            if (d == "\x1b" "4" && asked_) {
                asked_ = false;
                sendto(fd_, "break", 5, 0, reinterpret_cast<sockaddr*>(&from), len);
            }
            got_.push_back(std::move(d));
            len = sizeof from;
        }
        return got_;
    }
    // The datagrams from index from on that equal d.
    int count(const std::string& d, size_t from = 0) {
        const auto& all = datagrams();
        int n = 0;
        for (size_t i = from; i < all.size(); ++i) n += all[i] == d;
        return n;
    }

private:
    int fd_ = -1;
    int port_ = 0;
    bool asked_ = false;
    std::vector<std::string> got_;
};

// The real cwdaemon in the foreground on the null keying device and no sound, what it does
// written to a file; it goes with the object, or with the test process should that die first.
class Cwdaemon {
public:
    explicit Cwdaemon(const fs::path& log) : log_(log) {
        port_ = daemon_support::freeUdpPort();
        std::ofstream(log, std::ios::trunc);  // what it writes from this start only
        pid_ = daemon_support::spawn({"cwdaemon", "-n", "-d", "null", "-x", "n", "-p", std::to_string(port_), "-i", "-i"},
                                     log.string());
    }
    ~Cwdaemon() { daemon_support::stop(pid_); }
    int port() const { return port_; }
    // Ready once its sound system is up; the reason it is not, otherwise.
    std::string ready() {
        bool up = tmux_support::waitFor([&] { return readFile(log_).find("starting generator") != std::string::npos || ended(); }, 10000);
        if (ended()) return "cwdaemon ended at start: " + readFile(log_);
        return up ? "" : "cwdaemon did not start within 10 s";
    }
    std::string log() const { return readFile(log_); }

private:
    bool ended() {
        if (pid_ <= 0) return true;
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) != pid_) return false;
        pid_ = -1;
        return true;
    }
    fs::path log_;
    int port_ = 0;
    pid_t pid_ = -1;
};

bool haveProgram(const std::string& name) {
    return tmux_support::run("command -v " + tmux_support::quote(name)).status == 0;
}

}  // namespace

TEST(RadioInTerminal, FollowedLoggedAndLostWithoutHoldingAnythingUp) {
    rigctld_support::Rigctld radio;
    ASSERT_TRUE(radio.ok()) << radio.why();
    ASSERT_EQ(radio.command("F 14025000"), "RPRT 0");
    ASSERT_EQ(radio.command("M CW 500"), "RPRT 0");
    Pane p("tmux-256color");
    p.run(KESTREL_PATH, "off", {"KESTREL_RIG=rigctld:" + radio.address(), classicFlow});
    ASSERT_TRUE(p.passFirstStart("VE3OP"));
    // The fresh file set starts on 40 m phone; the radio is on 20 m CW.
    ASSERT_TRUE(p.waitAt(6, 35, "    2 0    C W   "));
    ASSERT_TRUE(p.waitAt(22, 55, "Radio 14025.0 kHz CW"));
    ASSERT_TRUE(logContact(p, "VE3ABC", "20CW.BND", 1));
    EXPECT_EQ(frequencyOf(record(p.file("20CW.BND"), 1)), "14025.0 ");
    EXPECT_TRUE(p.waitAt(12, 42, "599 14025k"));

    p.keys("M-i");
    EXPECT_TRUE(p.waitAt(18, 5, "Radio:    rigctld at " + radio.address() + " (KESTREL_RIG)"));
    EXPECT_TRUE(p.waitAt(19, 5, "Link:     answering"));
    EXPECT_TRUE(p.waitAt(20, 5, "Last:     14025.0 kHz CW"));
    p.keys("x");
    ASSERT_TRUE(p.waitGone("Radio and CW keyer"));

    ASSERT_EQ(radio.command("F 7012300"), "RPRT 0");
    ASSERT_TRUE(p.waitAt(6, 35, "    4 0    C W   "));
    EXPECT_TRUE(p.waitFor([&] { return readFile(p.file("20CW.PNT")).find("\"14025.0\"") != std::string::npos; },
                          "20CW.PNT holding the frequency last used there"));

    // The radio goes away mid-contest: said once, contacts go on being saved at once.
    radio.kill();
    ASSERT_TRUE(p.waitShown("Radio not answering: logging without frequency", 10000));
    const auto start = Clock::now();
    ASSERT_TRUE(logContact(p, "VE3XYZ", "40CW.BND", 1));
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(record(p.file("40CW.BND"), 1).substr(0, 6), "VE3XYZ");
    EXPECT_EQ(frequencyOf(record(p.file("40CW.BND"), 1)), "        ");
    EXPECT_TRUE(p.waitAt(22, 55, "Radio not answering"));
    quit(p);
    EXPECT_EQ(frequencyOf(record(p.file("20CW.BND"), 1)), "14025.0 ");  // nothing lost
}

// A new band shows at the second reading after the dial stops: two readings, each the pause
// between readings and the radio's answers at its speed, a reading under way, and the terminal;
// with room for a busy machine.
constexpr int followMs = 4000;
// The VFO in use is asked once a second.
constexpr int vfoFollowMs = followMs + 1000;

std::string serialRig(int model, const serialradio::Radio& r) {
    return "KESTREL_RIG=" + std::to_string(model) + ":" + r.device() + ":" + std::to_string(r.baud());
}

// Search and pounce on an Icom in CI-V transceive, which sends its frequency unasked as the dial
// turns: the frequency after the turn is the contact's, and the next band is followed.
TEST(RadioInTerminal, AnIcomInTransceiveIsFollowedThroughTheDial) {
    serialradio::Ic735 ic735;
    ASSERT_TRUE(ic735.ok()) << ic735.why();
    Pane p("tmux-256color");
    p.run(KESTREL_PATH, "off", {serialRig(3019, ic735), classicFlow});
    ASSERT_TRUE(p.passFirstStart("VE3OP"));
    ASSERT_TRUE(p.waitAt(22, 55, "Radio 7025.0 kHz CW", 20000));
    ASSERT_TRUE(p.waitAt(6, 35, "    4 0    C W   "));

    // The mode switch turned through USB back to CW, then the dial; each sent unasked.
    ic735.setMode("USB");
    std::this_thread::sleep_for(milliseconds(300));
    ic735.setMode("CW");
    for (int64_t hz = 7'025'100; hz <= 7'027'600; hz += 100) {
        ic735.tune(hz);
        std::this_thread::sleep_for(milliseconds(100));
    }
    ASSERT_TRUE(p.waitAt(22, 55, "Radio 7027.6 kHz CW", followMs));
    ASSERT_TRUE(logContact(p, "VE3ABC", "40CW.BND", 1));
    EXPECT_EQ(frequencyOf(record(p.file("40CW.BND"), 1)), "7027.6  ");

    ic735.tune(21'025'000);
    ASSERT_TRUE(p.waitAt(6, 35, "    1 5    C W   ", followMs));
    EXPECT_TRUE(p.waitAt(22, 55, "Radio 21025.0 kHz CW"));
    ASSERT_TRUE(logContact(p, "VE3XYZ", "15CW.BND", 1));
    EXPECT_EQ(frequencyOf(record(p.file("15CW.BND"), 1)), "21025.0 ");
    quit(p);
    EXPECT_EQ(record(p.file("40PH.BND"), 1), "");  // nothing went to phone
}

// A Kenwood on VFO B is read on VFO B, with VFO B's mode; the A/B key is followed.
TEST(RadioInTerminal, AKenwoodOnVfoBIsReadOnVfoB) {
    serialradio::Ts850 ts850;
    ASSERT_TRUE(ts850.ok()) << ts850.why();
    ts850.tune(7'025'000);
    ts850.setMode("CW");
    ts850.useVfo('B');
    ts850.tune(21'200'000);
    ts850.setMode("USB");
    Pane p("tmux-256color");
    p.run(KESTREL_PATH, "off", {serialRig(2009, ts850), classicFlow});
    ASSERT_TRUE(p.passFirstStart("VE3OP"));
    ASSERT_TRUE(p.waitAt(22, 55, "Radio 21200.0 kHz USB", 20000));
    ASSERT_TRUE(p.waitAt(6, 35, " 1 5   P H O N E "));
    ASSERT_TRUE(logContact(p, "VE3ABC", "15PH.BND", 1, "59"));
    EXPECT_EQ(frequencyOf(record(p.file("15PH.BND"), 1)), "21200.0 ");

    ts850.useVfo('A');
    ASSERT_TRUE(p.waitAt(6, 35, "    4 0    C W   ", vfoFollowMs));
    EXPECT_TRUE(p.waitAt(22, 55, "Radio 7025.0 kHz CW"));
    ASSERT_TRUE(logContact(p, "VE3XYZ", "40CW.BND", 1));
    EXPECT_EQ(frequencyOf(record(p.file("40CW.BND"), 1)), "7025.0  ");
    quit(p);
}

TEST(KeyerInTerminal, TheExpandedMessageGoesOutTheAbortComesWithTheKeyAndTypingGoesOn) {
    Listener cwdaemon;
    ASSERT_NE(cwdaemon.port(), 0);
    Pane p("tmux-256color");
    const std::string home = p.work().string() + "/home";
    p.run(KESTREL_PATH, "off",
          {"KESTREL_CW=cwdaemon:127.0.0.1:" + std::to_string(cwdaemon.port()), "XDG_CONFIG_HOME=" + home + "/config",
           "XDG_STATE_HOME=" + home + "/state", classicFlow, "KESTREL_ENTER_SENDS=off"});
    ASSERT_TRUE(p.passFirstStart("VE3OP"));
    p.keys("PPage");  // 40 m CW
    ASSERT_TRUE(p.waitAt(6, 35, "    4 0    C W   "));
    ASSERT_TRUE(p.waitAt(23, 55, "CW 25 WPM               "));

    p.keys("F2");
    ASSERT_TRUE(p.waitFor([&] { return cwdaemon.count(cq) == 1; }, "the CQ at the listener"));
    const size_t afterCq = cwdaemon.datagrams().size();
    EXPECT_TRUE(p.waitAt(23, 55, "CW 25 WPM  sending"));
    std::this_thread::sleep_for(milliseconds(300));
    EXPECT_EQ(cwdaemon.count("\x1b" "4", afterCq), 0);  // nothing stops it but the key
    p.keys("Escape");
    EXPECT_TRUE(p.waitFor([&] { return cwdaemon.count("\x1b" "4", afterCq) == 1; }, "the abort at the listener", 2000));

    // The other station's call: typed on while it goes out, and the log takes the contact.
    p.type("VE3AB");
    ASSERT_TRUE(p.waitAt(11, 20, "VE3AB", typingMs));
    p.keys("F5");
    ASSERT_TRUE(p.waitFor([&] { return cwdaemon.count("VE3AB") == 1; }, "the call at the listener"));
    p.type("C");
    EXPECT_TRUE(p.waitAt(11, 20, "VE3ABC", typingMs));
    p.keys("F10");
    EXPECT_TRUE(p.waitFor([&] { return cwdaemon.count("\x1b" "227") == 1; }, "the new speed at the listener"));
    p.keys("Enter");
    p.keys("F3");
    ASSERT_TRUE(p.waitFor([&] { return cwdaemon.count("VE3ABC 5NN ON") == 1; }, "the exchange at the listener"));
    ASSERT_TRUE(p.waitAt(11, 30, "►"));
    p.keys("Enter");
    ASSERT_TRUE(p.waitAt(11, 30, "599-"));
    p.keys("Enter");
    ASSERT_TRUE(p.waitAt(11, 42, "►"));
    // The report typed in the sent field is the one keyed, before Enter takes it.
    p.type("559");
    ASSERT_TRUE(p.waitAt(11, 42, "559"));
    p.keys("F3");
    ASSERT_TRUE(p.waitFor([&] { return cwdaemon.count("VE3ABC 55N ON") == 1; }, "the typed report at the listener"));
    p.keys("Enter");
    ASSERT_TRUE(p.waitFor([&] { return fileSize(p.file("40CW.BND")) == 41; }, "the contact saved"));
    EXPECT_EQ(record(p.file("40CW.BND"), 1).substr(0, 23), "VE3ABC   599-ONT    559");
    quit(p);
    EXPECT_EQ(readFile(home + "/state/kestrel/cw-speed"), "27\n");
}

TEST(KeyerInTerminal, TheRealCwdaemonKeysTheMessageAndStops) {
    if (!haveProgram("cwdaemon")) GTEST_SKIP() << "cwdaemon is not installed (Debian's cwdaemon package)";
    Pane p("tmux-256color");
    Cwdaemon daemon(p.work() / "cwdaemon.log");
    if (std::string why = daemon.ready(); !why.empty()) GTEST_SKIP() << why;
    p.run(KESTREL_PATH, "off",
          {"KESTREL_CW=cwdaemon:127.0.0.1:" + std::to_string(daemon.port()), "XDG_CONFIG_HOME=" + p.work().string() + "/c",
           "XDG_STATE_HOME=" + p.work().string() + "/s"});
    ASSERT_TRUE(p.passFirstStart("VE3OP"));
    p.keys("PPage");
    ASSERT_TRUE(p.waitAt(6, 35, "    4 0    C W   "));
    ASSERT_TRUE(p.waitFor([&] { return daemon.log().find("escaped request: \"<ESC>h") != std::string::npos; },
                          "the keyer's first question at cwdaemon", 15000));
    p.keys("F2");
    ASSERT_TRUE(p.waitFor([&] { return daemon.log().find("request: \"" + cq + "\"") != std::string::npos; },
                          "the CQ keyed by cwdaemon"));
    EXPECT_TRUE(p.waitAt(23, 55, "CW 25 WPM  sending"));
    const size_t keyed = daemon.log().size();
    p.keys("Escape");
    EXPECT_TRUE(p.waitFor([&] { return daemon.log().find("requested aborting", keyed) != std::string::npos; },
                          "cwdaemon told to stop"));
    EXPECT_TRUE(p.waitAt(23, 55, "CW 25 WPM               "));
    quit(p);
}

// With a keyer the Enters of contact entry send the messages of the F-keys: in Run the CQ, the
// exchange and the thanks, in S&P our call and the exchange.
TEST(KeyerInTerminal, TheEntersSendTheirMessagesThroughTheRealCwdaemon) {
    if (!haveProgram("cwdaemon")) GTEST_SKIP() << "cwdaemon is not installed (Debian's cwdaemon package)";
    Pane p("tmux-256color");
    Cwdaemon daemon(p.work() / "cwdaemon.log");
    if (std::string why = daemon.ready(); !why.empty()) GTEST_SKIP() << why;
    p.run(KESTREL_PATH, "off", {"KESTREL_CW=cwdaemon:127.0.0.1:" + std::to_string(daemon.port())});
    ASSERT_TRUE(p.passFirstStart("VE3OP"));
    p.keys("PPage");
    ASSERT_TRUE(p.waitAt(6, 35, "    4 0    C W   "));
    ASSERT_TRUE(p.waitFor([&] { return daemon.log().find("escaped request: \"<ESC>h") != std::string::npos; },
                          "the keyer's first question at cwdaemon", 15000));
    auto keyed = [&](const std::string& text, size_t from) {
        return p.waitFor([&] { return daemon.log().find("request: \"" + text + "\"", from) != std::string::npos; },
                         "\"" + text + "\" keyed by cwdaemon");
    };
    p.keys("M-r");
    ASSERT_TRUE(p.waitAt(24, 76, "RUN"));
    size_t from = daemon.log().size();
    p.keys("Enter");
    EXPECT_TRUE(keyed(cq, from));
    p.type("VE3ABC");
    ASSERT_TRUE(p.waitAt(11, 20, "VE3ABC", typingMs));
    from = daemon.log().size();
    p.keys("Enter");
    EXPECT_TRUE(keyed("VE3ABC 5NN ON", from));
    from = daemon.log().size();
    p.keys("Enter");
    EXPECT_TRUE(keyed("TU VE3OP", from));
    ASSERT_TRUE(p.waitFor([&] { return fileSize(p.file("40CW.BND")) == 41; }, "the contact saved"));

    p.keys("M-r");
    ASSERT_TRUE(p.waitAt(24, 76, "S&P"));
    p.type("VE3XYZ");
    ASSERT_TRUE(p.waitAt(11, 20, "VE3XYZ", typingMs));
    from = daemon.log().size();
    p.keys("Enter");
    EXPECT_TRUE(keyed("VE3OP", from));
    from = daemon.log().size();
    p.keys("Enter");
    EXPECT_TRUE(keyed("VE3XYZ 5NN ON", from));
    ASSERT_TRUE(p.waitFor([&] { return fileSize(p.file("40CW.BND")) == 82; }, "the second contact saved"));
    quit(p);
}

TEST(KeyerInTerminal, TheRadiosOwnKeyerThroughHamlib) {
    const fs::path log = fs::temp_directory_path() / ("kestrel-rigctld-" + std::to_string(getpid()) + ".log");
    fs::remove(log);
    {
        rigctld_support::Rigctld radio(log.string());
        ASSERT_TRUE(radio.ok()) << radio.why();
        ASSERT_EQ(radio.command("F 7025000"), "RPRT 0");
        ASSERT_EQ(radio.command("M CW 500"), "RPRT 0");
        Pane p("tmux-256color");
        p.run(KESTREL_PATH, "off",
              {"KESTREL_RIG=rigctld:" + radio.address(), "KESTREL_CW=rig", "XDG_CONFIG_HOME=" + p.work().string() + "/c",
               "XDG_STATE_HOME=" + p.work().string() + "/s"});
        ASSERT_TRUE(p.passFirstStart("VE3OP"));
        ASSERT_TRUE(p.waitAt(6, 35, "    4 0    C W   "));
        p.keys("F2");
        EXPECT_TRUE(p.waitFor([&] { return readFile(log).find("b 'currVFO' ' " + cq + "'") != std::string::npos; },
                              "the CQ at the radio"));
        p.keys("F10");
        EXPECT_TRUE(p.waitFor([&] { return radio.command("l KEYSPD") == "27"; }, "the radio's keyer at 27 WPM"));
        p.keys("Escape");
        EXPECT_TRUE(p.waitFor([&] { return readFile(log).find("stop_morse") != std::string::npos; }, "the stop at the radio"));
        quit(p);
    }
    fs::remove(log);
}

}  // namespace e2e

namespace e2e {

TEST(DeviceSettings, ASettingThatCannotBeReadStopsTheStartAndIsNamed) {
    struct Case {
        const char* setting;
        const char* said;
    } cases[] = {
        {"KESTREL_RIG=12x:/dev/ttyS0", "kestrel: KESTREL_RIG=\"12x:/dev/ttyS0\": \"12x\" is not a hamlib model number"},
        {"KESTREL_RIG=rigctld:localhost:0", "kestrel: KESTREL_RIG=\"rigctld:localhost:0\": expected rigctld:HOST:PORT"},
        {"KESTREL_RIG_FOLLOW=maybe", "kestrel: KESTREL_RIG_FOLLOW=\"maybe\": expected on or off"},
        {"KESTREL_CW=morse", "kestrel: KESTREL_CW="},
    };
    Pane p("tmux-256color");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        p.run(KESTREL_PATH, "off", {c.setting});
        std::string status;
        ASSERT_TRUE(p.waitExit(status));
        EXPECT_EQ(status, "2");
        EXPECT_NE(p.leftover().find(c.said), std::string::npos) << p.leftover();
        EXPECT_EQ(listing(p.work()), "");  // nothing was written
    }
}

}  // namespace e2e

namespace e2e {

// kestrel.conf: a line the logger cannot use is named on row 10 and its device stays off, where
// the same value in the environment stops the start; --settings says where each value came from.
TEST(DeviceSettings, ABadSettingsLineIsNamedOnRowTenAndTheLoggerStarts) {
    Pane p("tmux-256color");
    writeFile(p.file("kestrel.conf"), "[keyer]\ncw = morse\n[radio]\nfollow = on\n");
    fs::create_directories(p.configDir());
    writeFile(p.configDir() / "kestrel.conf", "[radio]\nfollow = off\nrgi = rigctld\n");
    // --settings shows the user's file under "~" when it is in the home directory.
    const std::string home = p.configDir().parent_path().parent_path().string();
    p.run(KESTREL_PATH, "off", {"HOME=" + home});
    ASSERT_TRUE(p.passFirstStart("VE3OP"));
    EXPECT_TRUE(p.waitShown("your kestrel.conf line 3: unknown key rgi", 8000));
    EXPECT_TRUE(p.waitShown("kestrel.conf line 2: bad cw: no keyer", 12000));
    quit(p);

    const std::string env = "cd " + tmux_support::quote(p.work().string()) + " && HOME=" + tmux_support::quote(home) +
                            " XDG_CONFIG_HOME=" + tmux_support::quote(p.configDir().parent_path().string()) +
                            " KESTREL_RIG=rigctld ";
    tmux_support::ShellResult r = tmux_support::run(env + tmux_support::quote(KESTREL_PATH) + " --settings");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("radio.rig = rigctld"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("KESTREL_RIG\n"), std::string::npos) << r.out;
    // The contest's file overrides the user's, key by key.
    EXPECT_NE(r.out.find("radio.follow = on"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("kestrel.conf line 4\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("keyer.cw = morse"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Not used: your kestrel.conf line 3: unknown key rgi"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("your kestrel.conf (~/config/kestrel/kestrel.conf)"), std::string::npos) << r.out;
}

// "kestrel DIR" works in DIR, creating it, and nowhere else.
TEST(DeviceSettings, TheLoggerWorksInTheDirectoryNamed) {
    Pane p("tmux-256color");
    p.runArgs(KESTREL_PATH, {"contests/first"});
    ASSERT_TRUE(p.passFirstStart("VE3OP"));
    quit(p);
    EXPECT_TRUE(fs::exists(p.work() / "contests" / "first" / "BandList.dat"));
    EXPECT_TRUE(fs::exists(p.work() / "contests" / "first" / "40PH.BND"));
    EXPECT_EQ(listing(p.work()), "contests\n");
}

}  // namespace e2e
