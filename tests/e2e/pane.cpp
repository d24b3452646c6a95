/*
 * Runs a program under test in a pane of a private tmux server and reads back what it shows and
 * how it ends. The start methods end the previous session, wait until the half-hour reminder
 * cannot interfere, and only then hand the server a command, a directory and an environment.
 * Reading starts from screen(), a grid of the pane's current size, on which at(), shown(), dump()
 * and so the waits are built. A start that fails is recorded as a test failure without stopping
 * the test.
 */
#include "tests/e2e/pane.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

namespace e2e {

using tmux_support::decodeUtf8;

// An empty file gives the same result as a missing one: with nothing to copy, only the failbit of
// ss is set and its string stays empty.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void writeFile(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string listing(const fs::path& dir) {
    // Directory iteration has no defined order; the set sorts the names so that a test can compare
    // the listing as one string. With ec, a directory that cannot be opened lists as empty instead
    // of throwing.
    std::set<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) names.insert(e.path().filename().string());
    std::string out;
    for (const auto& n : names) out += n + "\n";
    return out;
}

// A pane's environment: its sound setting, and its own user directories (configDir, stateDir).
std::vector<std::string> Pane::privateEnvironment(std::string sound) const {
    // These paths stop one level above configDir(), stateDir() and dataDir(), which add the
    // "kestrel" part.
    return {std::move(sound), "XDG_CONFIG_HOME=" + (server_.dir() / "config").string(),
            "XDG_STATE_HOME=" + (server_.dir() / "state").string(), "XDG_DATA_HOME=" + (server_.dir() / "data").string()};
}

namespace {

// For the first ten seconds of every half hour (UTC) the logger reminds a phone operator of CW:
// row 10 changes and the bell sounds. A program is started clear of that, so that no test
// depends on the time of day it runs at: no test here runs half a minute.
void clearOfTheHalfHourReminder() {
    using namespace std::chrono;
    constexpr long halfHour = 1800, reminder = 10 + 1, lead = 30;
    // Unix time counts no leap seconds, so its multiples of 1800 fall on the UTC half hours.
    const long into = duration_cast<seconds>(system_clock::now().time_since_epoch()).count() % halfHour;
    long wait = 0;
    // Two cases wait. At 4 s into the half hour, 11 - 4 = 7 s are slept; at 1780 s only 20 s
    // remain, fewer than lead, so 20 + 11 = 31 s carry the start past the next reminder. At 1770
    // s, exactly 30 s remain and nothing is slept.
    if (into < reminder) wait = reminder - into;
    else if (halfHour - into < lead) wait = halfHour - into + reminder;
    if (wait > 0) std::this_thread::sleep_for(seconds(wait));
}

}  // namespace

Pane::Pane(std::string term, int width, int height)
    : server_(term), work_(server_.dir() / "work"), width_(width), height_(height) {
    fs::create_directory(work_);
}

void Pane::run(const std::string& program, const std::string& sound, const std::vector<std::string>& more) {
    runIn(work_, program, sound, more);
}

void Pane::runIn(const fs::path& dir, const std::string& program, const std::string& sound,
                 const std::vector<std::string>& more) {
    startIn(dir, tmux_support::quote(program), sound, more);
}

void Pane::runArgs(const std::string& program, const std::vector<std::string>& args, const std::string& sound,
                   const std::vector<std::string>& more) {
    std::string command = tmux_support::quote(program);
    // Each argument is quoted on its own, since startIn takes shell text: one with blanks in it
    // still arrives as a single argument.
    for (const std::string& a : args) command += " " + tmux_support::quote(a);
    startIn(work_, command, sound, more);
}

void Pane::startIn(const fs::path& dir, const std::string& command, const std::string& sound,
                   const std::vector<std::string>& more) {
    server_.killSession();  // a program run before: a fresh pane for the next
    clearOfTheHalfHourReminder();
    tmux_support::PaneStart s;
    std::error_code ec;
    // A status left by the previous program would let waitExit succeed at once, so it goes before
    // the new start.
    fs::remove(statusFile(), ec);
    s.command = tmux_support::underShell(command, statusFile().string());
    s.workDir = dir.string();
    s.width = width_;
    s.height = height_;
    s.environment = privateEnvironment("KESTREL_SOUND=" + sound);
    s.environment.insert(s.environment.end(), more.begin(), more.end());
    if (!server_.run(s)) ADD_FAILURE() << server_.startError();
}

void Pane::runShell() {
    server_.killSession();
    clearOfTheHalfHourReminder();
    tmux_support::PaneStart s;
    // bash is itself the pane's command here, not wrapped by underShell, so its end is not
    // reported through statusFile(). The options and HISTFILE keep the user's startup files and
    // history out.
    s.command = "env PS1='$ ' HISTFILE=/dev/null bash --norc --noprofile -i";
    s.workDir = work_.string();
    s.width = width_;
    s.height = height_;
    s.environment = privateEnvironment("KESTREL_SOUND=off");
    if (!server_.run(s)) ADD_FAILURE() << server_.startError();
}

void Pane::keys(const std::string& names) { server_.keys(names); }

void Pane::type(const std::string& text) { server_.literal(text); }

std::vector<std::string> Pane::screen() {
    std::vector<std::string> rows = server_.rows();
    // Gives exactly height_ rows, blank ones added or surplus ones dropped, so that row numbers
    // can be relied on.
    rows.resize(static_cast<size_t>(height_));
    for (auto& r : rows) {
        // Counted in code points, not bytes: a row of 12 characters gets 68 blanks at width 80,
        // even if some take several bytes in UTF-8.
        size_t len = decodeUtf8(r).size();
        if (len < static_cast<size_t>(width_)) r += std::string(static_cast<size_t>(width_) - len, ' ');
    }
    return rows;
}

std::vector<std::vector<tmux_support::Cell>> Pane::cells() {
    return tmux_support::parseCells(server_.capture(true, true));
}

std::string Pane::at(int row, int col, int n) {
    auto rows = screen();
    if (row < 1 || row > static_cast<int>(rows.size())) return "";
    return tmux_support::columns(decodeUtf8(rows[static_cast<size_t>(row - 1)]), col, n);
}

std::string Pane::format(const std::string& f) { return server_.format(f); }

std::string Pane::dump() {
    std::string out;
    int n = 1;
    for (const auto& r : screen()) {
        char num[16];
        std::snprintf(num, sizeof num, "%2d|", n++);
        // The closing bar makes the end of the padded row visible.
        out += num + r + "|\n";
    }
    return out;
}

::testing::AssertionResult Pane::waitFor(const std::function<bool()>& done, const std::string& what, int ms) {
    if (tmux_support::waitFor(done, ms, 10)) return ::testing::AssertionSuccess();
    // dump() captures the screen anew, so it may already differ from what the last poll saw.
    return ::testing::AssertionFailure() << "timed out after " << ms << " ms waiting for " << what << "\n" << dump();
}

::testing::AssertionResult Pane::waitAt(int row, int col, const std::string& text, int ms) {
    int n = static_cast<int>(decodeUtf8(text).size());
    return waitFor([&] { return at(row, col, n) == text; },
                   "\"" + text + "\" at row " + std::to_string(row) + ", column " + std::to_string(col), ms);
}

// Looks within single rows, so text that wraps onto the next row is not found.
bool Pane::shown(const std::string& text) {
    for (const auto& r : screen())
        if (r.find(text) != std::string::npos) return true;
    return false;
}

::testing::AssertionResult Pane::waitShown(const std::string& text, int ms) {
    return waitFor([&] { return shown(text); }, "\"" + text + "\" on the screen", ms);
}

::testing::AssertionResult Pane::passFirstStart(const std::string& operatorCall) {
    // Sent without a wait, so the caller must already have the title screen up. Each later input
    // waits for its own prompt, lest the screen before it take the key.
    keys("x");
    if (auto r = waitShown("Press M for MONO/LCD screen"); !r) return r;
    keys("x");
    if (auto r = waitShown("Enter YOUR CALL for log."); !r) return r;
    type(operatorCall);
    keys("Enter");
    return waitGone("Enter YOUR CALL");
}

::testing::AssertionResult Pane::waitGone(const std::string& text, int ms) {
    // Also true before the text has ever appeared, so wait for it to be shown first.
    return waitFor([&] { return !shown(text); }, "\"" + text + "\" to leave the screen", ms);
}

::testing::AssertionResult Pane::waitExit(std::string& status, int ms) {
    return waitFor(
        [&] {
            std::string shown = tmux_support::shellExitStatus(screen());
            if (shown.empty()) {
                // Killed in its raw modes, the program leaves the shell's line anywhere on the screen.
                std::ifstream kept(statusFile());
                // The read fails while the file is missing or still empty, and the polling simply
                // goes on; status is set only on success.
                if (!(kept >> shown)) return false;
            }
            status = shown;
            return true;
        },
        "the program to end", ms);
}

// A line the terminal wrapped counts as one: the shell names the program by its full path,
// which is as long as the checkout's.
std::string Pane::leftover() {
    std::string out;
    for (std::string r : tmux_support::lines(server_.capture(false, false, true))) {
        // For a row of blanks only, find_last_not_of returns npos, and npos + 1 wraps to 0, so the
        // whole row is erased.
        r.erase(r.find_last_not_of(' ') + 1);
        if (!r.empty() && r.rfind("exit=", 0) != 0) out += r + "\n";
    }
    return out;
}

void Pane::resize(int width, int height) {
    // screen() pads to these sizes and the next start uses them, so they must change along with
    // the server's pane.
    width_ = width;
    height_ = height;
    server_.resize(width, height);
}

pid_t Pane::programPid() { return server_.shellChild(); }

}  // namespace e2e
