// The real logger in a tmux pane fed bytes that a terminal would obey: a read.me and contact
// records holding ESC [ 2 J, BEL, CR, OSC title changes, a terminal reset and the like, shown
// by the title screen, the last-contacts rows and the log list, and the same sequences typed
// or pasted as keys. The pane must show them as glyphs and nothing else: not cleared, no bell,
// the title and the alternate screen untouched, and the logger still logging. Then hang-up,
// terminate and interrupt signals, with a contact half typed or a burst being saved: the
// logger ends by itself, the terminal is restored and the files hold what was saved.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <random>

#include "common/logfiles.h"
#include "platform/glyphs.h"
#include "tests/crash/tmux_session.h"
#include "tests/support/damage.h"
#include "tests/support/tempdir.h"

namespace {

using namespace crash_test;
using testing_support::TempDir;

// The pane as a PC screen shows the bytes: each one its code-page-437 glyph.
std::string glyphs(std::string_view bytes) {
    std::u32string out;
    for (char c : bytes) out.push_back(glyph::unicode(static_cast<uint8_t>(c)));
    return encodeUtf8(out);
}

// A contest under way: the file set, an operator, and the current log 40CW.
void writeContest(const TempDir& d, const std::vector<logfiles::ContactRecord>& records) {
    std::vector<std::string> names;
    for (std::string_view b : logfiles::standardBases) names.push_back(std::string(b) + ".BND");
    ASSERT_EQ(logfiles::writeBandList(d.path(), names), FileError::none);
    logfiles::PointTally t = logfiles::newPointTally();
    for (const auto& n : names) ASSERT_EQ(logfiles::writePointTally(d.path(), logfiles::pointFileName(n), t), FileError::none);
    logfiles::PresentBandState pb;
    pb.currentFile = "40CW.BND";
    pb.operatorCall = "VE3OP";
    pb.dxSerial = 1;
    ASSERT_EQ(logfiles::writePresentBand(d.path(), pb), FileError::none);
    ASSERT_EQ(logfiles::writeFirstSignIn(d.path(), "17:00:00"), FileError::none);
    ASSERT_EQ(logfiles::ensureBonusFile(d.path()), FileError::none);
    int n = 0;
    for (const auto& r : records) ASSERT_EQ(logfiles::writeContact(d.path(), "40CW.BND", ++n, r), FileError::none);
}

bool entryReady(const Pane& p) {
    return p.row(8).find("TOTAL SCORE") != std::string::npos && p.cells(11, 20, 2) == "►." &&
           p.cells(6, 35, 17).find_first_not_of(' ') != std::string::npos;
}

bool waitPane(TmuxLogger& t, const std::function<bool(const Pane&)>& done, Pane& pane, int ms = 5000) {
    return waitFor([&] {
        pane = t.capture();
        return done(pane);
    }, ms);
}

// The terminal's state that a byte from a file or a key must never change.
struct PaneState {
    std::string bell, title, alternate;
};
PaneState paneState(TmuxLogger& t) {
    return {t.format("#{window_bell_flag}"), t.format("#{pane_title}"), t.format("#{alternate_on}")};
}
void expectUntouched(TmuxLogger& t, const PaneState& before) {
    PaneState now = paneState(t);
    EXPECT_EQ(now.bell, "0") << "a bell reached the terminal";
    EXPECT_EQ(now.title, before.title) << "the pane's title was set";
    EXPECT_EQ(now.alternate, "1") << "the program's screen was left";
    EXPECT_FALSE(t.dead());
}

std::string environmentFor(const TempDir& scratch) {
    return "KESTREL_SOUND=off KESTREL_PRINTER=" + quote(scratch.file("printer.txt"));
}

const auto& hostile = testing_support::terminalSequences;

class HostileBytes : public ::testing::Test {
protected:
    void SetUp() override {
        if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
    }
};

}  // namespace

TEST_F(HostileBytes, ReadMeIsShownAsGlyphs) {
    TempDir dir, scratch;
    std::string news = "BEFORE\x1b[2JAFTER\r\n";
    for (const std::string& h : hostile) news += "<" + h + ">\r\n";
    dir.write("read.me", news);
    TmuxLogger t(KESTREL_PATH, environmentFor(scratch));
    t.start(dir.path());
    Pane pane;
    ASSERT_TRUE(waitPane(t, [](const Pane& p) { return p.contains("Press SPACE BAR"); }, pane)) << pane.dump();
    const PaneState before = paneState(t);
    t.keys("Space");
    ASSERT_TRUE(waitPane(t, [](const Pane& p) { return p.contains("Press any key to continue"); }, pane)) << pane.dump();
    EXPECT_EQ(pane.row(1).rfind("BEFORE" + glyphs("\x1b") + "[2JAFTER", 0), 0u) << pane.dump();
    // A line is what stands between line ends; a CR inside one is dropped.
    for (size_t i = 0; i < std::size(hostile); ++i) {
        std::string shown = hostile[i];
        std::erase(shown, '\r');
        EXPECT_EQ(pane.row(static_cast<int>(i) + 2).rfind("<" + glyphs(shown) + ">", 0), 0u) << i << "\n" << pane.dump();
    }
    expectUntouched(t, before);
    t.killAndWait(SIGTERM);
}

TEST_F(HostileBytes, ContactRecordsAreShownAsGlyphs) {
    TempDir dir, scratch;
    // The fields full of control bytes, as a damaged or planted contact file could hold them.
    const logfiles::ContactRecord planted[] = {
        {"\x1b[2J\x07" "AB", "\x1b]0;PWN\x07", "\r\n\x1b", "\x1b" "c\x0e\x9b", "", 10},
        {"\x1b[?1049l", "\x07\x07\x07\x07\x07\x07", "\x7f\x08\x0c", "12:00", "", 10},
    };
    writeContest(dir, {planted[0], planted[1]});
    TmuxLogger t(KESTREL_PATH, environmentFor(scratch));
    t.start(dir.path());
    Pane pane;
    ASSERT_TRUE(waitPane(t, entryReady, pane)) << pane.dump();
    const PaneState before = paneState(t);
    // Newest first on rows 12 and 13, the frame whole around them.
    EXPECT_EQ(pane.cells(12, 20, 8), glyphs("\x1b[?1049l")) << pane.dump();
    EXPECT_EQ(pane.cells(13, 20, 6), glyphs("\x1b[2J\x07" "A")) << pane.dump();
    EXPECT_EQ(pane.cells(13, 30, 8), glyphs("\x1b]0;PWN\x07")) << pane.dump();
    for (int row = 1; row <= 25; row += 24) EXPECT_EQ(pane.cells(row, 1, 1), row == 1 ? "┌" : "└") << pane.dump();
    expectUntouched(t, before);

    t.keys("M-l");  // the log list shows the whole records
    ASSERT_TRUE(waitPane(t, [](const Pane& p) { return p.contains("Cont.#"); }, pane)) << pane.dump();
    EXPECT_TRUE(pane.contains(glyphs("\x1b[2J\x07" "AB"))) << pane.dump();
    EXPECT_TRUE(pane.contains(glyphs("\x1b" "c\x0e\x9b"))) << pane.dump();
    expectUntouched(t, before);
    t.killAndWait(SIGTERM);
}

TEST_F(HostileBytes, TypedAndPastedSequencesStayKeys) {
    TempDir dir, scratch;
    writeContest(dir, {});
    TmuxLogger t(KESTREL_PATH, environmentFor(scratch));
    t.start(dir.path());
    Pane pane;
    ASSERT_TRUE(waitPane(t, entryReady, pane)) << pane.dump();
    const PaneState before = paneState(t);
    for (const std::string& h : hostile) {
        t.literal(h);
        t.keys("C-w");  // whatever the bytes typed, the contact starts again
    }
    t.literal("\x1b[200~VE3PASTE\x1b[201~" + std::string(2000, 'A'));  // a bracketed paste, then a flood
    t.keys("C-w");
    // The logger still takes a contact, and the pasted bytes logged none.
    t.literal("VE3OK");
    t.keys("Enter Enter Enter Enter Enter");
    ASSERT_TRUE(waitFor([&] { return logfiles::loadCallList(dir.path(), "40CW.BND").value.count >= 1; }, 5000))
        << t.capture().dump();
    ASSERT_TRUE(waitPane(t, [](const Pane& p) { return p.cells(12, 20, 5) == "VE3OK"; }, pane)) << pane.dump();
    auto records = logfiles::readAllContacts(dir.path(), "40CW.BND").value;
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].call, "VE3OK");
    EXPECT_EQ(pane.cells(1, 1, 1), "┌") << pane.dump();
    expectUntouched(t, before);
    t.killAndWait(SIGTERM);
}

// Pasted text is text: the commands it holds (ERASEALL and its "Y", ALT K and its "Y", the
// ALT P a DCS string starts with) do nothing, and the call field takes the letters.
TEST_F(HostileBytes, PastedCommandsStayText) {
    TempDir dir, scratch;
    writeContest(dir, {{"VE3AAA", "599-ONT", "599", "17:00", "", 10}});
    TmuxLogger t(KESTREL_PATH, environmentFor(scratch));
    t.start(dir.path());
    Pane pane;
    ASSERT_TRUE(waitPane(t, entryReady, pane)) << pane.dump();
    auto files = [&] {
        std::string out;
        for (const auto& e : fs::directory_iterator(dir.path())) out += e.path().filename().string() + ":" + dir.read(e.path().filename().string()) + "\n";
        return out;
    };
    const std::string before = files();
    // What the call field then shows: the letters and digits, in capitals, nine at most.
    const std::pair<std::string, std::string> pastes[] = {
        {"ERASEALL\rY\r", "ERASEALLY"}, {"\x1bkY", "KY"}, {"\x1bP+q544e\x1b\\", "PQ544E"}};
    for (const auto& [pasted, shown] : pastes) {
        SCOPED_TRACE(::testing::PrintToString(pasted));
        t.paste(pasted);
        ASSERT_TRUE(waitPane(t, [&](const Pane& p) { return p.cells(11, 20, shown.size()) == shown; }, pane)) << pane.dump();
        t.keys("C-w");
        ASSERT_TRUE(waitPane(t, [](const Pane& p) { return p.cells(11, 20, 2) == "►."; }, pane)) << pane.dump();
        EXPECT_EQ(files(), before);
        EXPECT_FALSE(scratch.has("printer.txt")) << "the printer was switched on";
    }
    t.paste("VE3PST");
    t.keys("Enter Enter Enter Enter Enter");
    ASSERT_TRUE(waitPane(t, [](const Pane& p) { return p.cells(12, 20, 6) == "VE3PST"; }, pane)) << pane.dump();
    EXPECT_EQ(logfiles::loadCallList(dir.path(), "40CW.BND").value.count, 2);
    t.killAndWait(SIGTERM);
}

namespace {

std::string allFiles(const TempDir& d);
void stopAndWait(TmuxLogger& t, int sig);

// The one-letter state of a process ("T" stopped), from /proc.
char processState(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), {});
    size_t close = stat.rfind(')');
    return close == std::string::npos || close + 2 >= stat.size() ? '?' : stat[close + 2];
}

}  // namespace

// Keys typed while the logger could not read them (stopped, as a busy machine holds it) wait in
// the terminal; the destructive question they lead to throws the rest of them away, so that the
// "Y" typed ahead answers nothing, and only a key pressed after the question was shown does.
TEST_F(HostileBytes, KeysTypedAheadOfADestructiveQuestionDoNotAnswerIt) {
    TempDir dir, scratch;
    writeContest(dir, {{"VE3AAA", "599-ONT", "599", "17:00", "", 10}});
    TmuxLogger t(KESTREL_PATH, environmentFor(scratch));
    t.startInShell(dir.path());  // under a shell: tmux continues a stopped process of its own at once
    Pane pane;
    ASSERT_TRUE(waitPane(t, entryReady, pane)) << pane.dump();
    const std::string before = allFiles(dir);
    struct Case {
        const char* name;
        std::string typed, literal;  // keys ahead: tmux key names, then literal text
        int row, col;
        std::string question;
    } cases[] = {
        {"ALT K", "M-k y", "", 12, 40, "<<DELETE Y/N"},
        {"ERASEALL", "Enter y", "ERASEALL", 12, 28, "A R E   Y O U   S U R E ?"},
        {"ALT Q", "M-q y", "", 11, 28, "Quit and Exit to the shell Y/N"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const pid_t pid = t.programPid();
        ::kill(pid, SIGSTOP);
        ASSERT_TRUE(waitFor([&] { return processState(pid) == 'T'; }, 3000));
        if (!c.literal.empty()) t.literal(c.literal);
        t.keys(c.typed);
        t.format("#{pane_pid}");  // the server has passed the keys on by the time it answers
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ::kill(pid, SIGCONT);
        auto asking = [&](const Pane& p) { return p.cells(c.row, c.col, static_cast<int>(c.question.size())) == c.question; };
        ASSERT_TRUE(waitPane(t, asking, pane)) << pane.dump();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        pane = t.capture();
        EXPECT_TRUE(asking(pane)) << "the typed-ahead Y answered\n" << pane.dump();
        EXPECT_EQ(allFiles(dir), before);
        t.keys("n");
        ASSERT_TRUE(waitPane(t, entryReady, pane)) << pane.dump();
        EXPECT_EQ(allFiles(dir), before);
    }
    stopAndWait(t, SIGTERM);
}

// A save that fails for a full disk (here a file-size limit, as the shell's "ulimit -f" sets one)
// says so in words on row 10, the whole row; the contact stays on the entry line, and once the
// cause is gone Enter saves it.
TEST_F(HostileBytes, AFailedSaveSaysWhyAndTheContactWaitsToBeSavedAgain) {
    TempDir dir, scratch;
    writeContest(dir, {{"VE3AAA", "599-ONT", "599", "17:00", "", 10}});
    TmuxLogger t(KESTREL_PATH, environmentFor(scratch));
    t.start(dir.path());
    Pane pane;
    ASSERT_TRUE(waitPane(t, entryReady, pane)) << pane.dump();
    const std::string before = allFiles(dir);
    struct rlimit none {RLIM_INFINITY, RLIM_INFINITY}, small{60, RLIM_INFINITY};
    ASSERT_EQ(prlimit(t.pid(), RLIMIT_FSIZE, &small, nullptr), 0);  // room for the point file, not a second record
    t.literal("VE3NEW");
    t.keys("Enter Enter Enter Enter Enter");
    const std::string told = "NOT SAVED: 40CW.BND, disk full (error 61).";
    ASSERT_TRUE(waitPane(t, [&](const Pane& p) { return p.cells(10, 2, 51) == told + std::string(51 - told.size(), ' '); }, pane))
        << pane.dump();
    EXPECT_EQ(pane.cells(11, 20, 6), "VE3NEW") << pane.dump();
    EXPECT_EQ(pane.cells(11, 30, 7), "599-ONT") << pane.dump();
    EXPECT_EQ(pane.cells(11, 42, 3), "599") << pane.dump();
    EXPECT_EQ(allFiles(dir), before);
    EXPECT_FALSE(t.dead());

    ASSERT_EQ(prlimit(t.pid(), RLIMIT_FSIZE, &none, nullptr), 0);
    t.keys("Enter");
    ASSERT_TRUE(waitPane(t, [](const Pane& p) { return p.cells(12, 20, 6) == "VE3NEW" && p.cells(11, 20, 2) == "►."; }, pane))
        << pane.dump();
    EXPECT_EQ(logfiles::loadCallList(dir.path(), "40CW.BND").value.count, 2);
    EXPECT_EQ(logfiles::readPointTally(dir.path(), "40CW.PNT").value.contacts, 2);
    t.killAndWait(SIGTERM);
}

// ---- Stop signals ---------------------------------------------------------------------------

namespace {

// The data files by name and content; the lock file, which names the process of each run, aside.
std::string allFiles(const TempDir& d) {
    std::string out;
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(d.path()))
        if (e.path().filename() != "kestrel.lock") names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    for (const std::string& n : names) out += n + ": " + d.read(n) + "\n";
    return out;
}

std::vector<std::string> contactKeys(const std::string& call) { return {call, "Enter", "Enter", "Enter", "Enter", "Enter"}; }

std::string keyArgs(const std::vector<std::string>& keys) {
    std::string out;
    for (const std::string& k : keys) out += " " + quote(k);
    return out;
}

// Sends sig to the logger under its shell and waits for the shell's line after it: the
// logger ended by itself, and its status says the signal.
void stopAndWait(TmuxLogger& t, int sig) {
    pid_t pid = t.programPid();
    ASSERT_GT(pid, 0);
    ::kill(pid, sig);
    ASSERT_TRUE(waitFor([&] { return !t.shellExitStatus().empty(); }, 5000)) << t.capture().dump();
    EXPECT_EQ(t.shellExitStatus(), std::to_string(128 + sig));
}

// The terminal after the program: the normal screen, the cursor shown, the keypad reset.
void expectRestored(TmuxLogger& t) {
    EXPECT_EQ(t.format("#{alternate_on} #{cursor_flag} #{keypad_cursor_flag} #{keypad_flag}"), "0 1 0 0");
}

// 40CW's point file against a count of its records (Canadian, 10 points each, Ontario).
void expectCountsAgree(const TempDir& d) {
    auto load = logfiles::loadCallList(d.path(), "40CW.BND");
    auto t = logfiles::readPointTally(d.path(), "40CW.PNT").value;
    EXPECT_EQ(t.contacts, load.value.count);
    EXPECT_EQ(t.points, 10 * load.value.count);
    EXPECT_EQ(t.province[logfiles::ON], load.value.count);
    EXPECT_EQ(d.size("40CW.BND") % logfiles::recordSize, 0u);
}

struct StopCase {
    int sig;
    const char* name;
};
constexpr StopCase stopSignals[] = {{SIGHUP, "SIGHUP"}, {SIGTERM, "SIGTERM"}, {SIGINT, "SIGINT"}};

}  // namespace

TEST_F(HostileBytes, StopSignalsKeepTheFilesAndRestoreTheTerminal) {
    std::mt19937 rng(1234);
    for (const StopCase& c : stopSignals) {
        SCOPED_TRACE(c.name);
        TempDir dir, scratch;
        writeContest(dir, {});
        TmuxLogger t(KESTREL_PATH, environmentFor(scratch));
        t.startInShell(dir.path());
        Pane pane;
        ASSERT_TRUE(waitPane(t, entryReady, pane)) << pane.dump();

        // Three contacts saved, a fourth half typed: the files are those of the three.
        std::vector<std::string> keys;
        for (const char* call : {"VE3AAA", "VE3BBB", "VE3CCC"}) {
            auto k = contactKeys(call);
            keys.insert(keys.end(), k.begin(), k.end());
        }
        t.keys(keyArgs(keys));
        ASSERT_TRUE(waitPane(t, [](const Pane& p) { return p.cells(12, 20, 6) == "VE3CCC" && p.cells(11, 20, 2) == "►."; }, pane))
            << pane.dump();
        t.literal("VE3DD");
        ASSERT_TRUE(waitPane(t, [](const Pane& p) { return p.cells(11, 20, 5) == "VE3DD"; }, pane)) << pane.dump();
        const std::string saved = allFiles(dir);
        stopAndWait(t, c.sig);
        expectRestored(t);
        EXPECT_EQ(allFiles(dir), saved);

        // A burst being saved when the signal comes: the save under way is finished, the files
        // agree without a repair, and the next start says nothing of one.
        t.startInShell(dir.path());
        ASSERT_TRUE(waitPane(t, entryReady, pane)) << pane.dump();
        keys.clear();
        for (int i = 0; i < 20; ++i) {
            auto k = contactKeys("VE3X" + std::string(1, static_cast<char>('A' + i)) + "A");
            keys.insert(keys.end(), k.begin(), k.end());
        }
        t.keys(keyArgs(keys));
        std::this_thread::sleep_for(std::chrono::microseconds(10000 + rng() % 60000));
        stopAndWait(t, c.sig);
        expectRestored(t);
        expectCountsAgree(dir);
        std::printf("%s during a burst of 20: %d of them saved\n", c.name,
                    logfiles::loadCallList(dir.path(), "40CW.BND").value.count - 3);
        const std::string stopped = allFiles(dir);
        t.start(dir.path());
        ASSERT_TRUE(waitPane(t, entryReady, pane)) << pane.dump();
        EXPECT_EQ(pane.row(10).find("Repaired"), std::string::npos) << pane.dump();
        EXPECT_EQ(allFiles(dir), stopped);
        t.killAndWait(SIGTERM);
    }
}
