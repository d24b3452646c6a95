/*
 * Drives a real tmux, so that a test can start a program in a pane, type to it and read its
 * screen. A Server method builds tmux arguments, tmuxCommand() makes a shell line of them, and the
 * free run() executes it with a deadline and collects the output. capture() fetches the screen,
 * which lines() splits into rows and parseCells() into characters with their colours. Each Server
 * has a directory, socket and configuration of its own, and a watchdog child in case its
 * destructor does not run. Server::run() has to come first, as it makes the session the other
 * calls address.
 */
#include "tests/support/tmux.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace tmux_support {

// A single quote cannot stand inside single quotes, so each one closes the string, adds an escaped
// quote and opens it again: it's becomes 'it'\''s'.
std::string quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Runs cmd under sh with its input from /dev/null and gathers both outputs until they close or ms
// have passed. The status is the raw one of waitpid(), or -1 after a time-out.
ShellResult run(const std::string& cmd, int ms) {
    ShellResult r;
    int out[2], err[2];
    if (pipe2(out, O_CLOEXEC) != 0) return r;
    if (pipe2(err, O_CLOEXEC) != 0) {
        close(out[0]);
        close(out[1]);
        return r;
    }
    pid_t pid = fork();
    if (pid == 0) {
        // A process group of its own lets kill(-pid) reach what the shell has started as well as
        // the shell.
        setpgid(0, 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        int devnull = open("/dev/null", O_RDONLY);
        if (devnull >= 0) dup2(devnull, 0);
        execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    // The parent's copies of the write ends must go, or the reads below would not see the end of
    // the output.
    close(out[1]);
    close(err[1]);
    if (pid < 0) {
        close(out[0]);
        close(err[0]);
        return r;
    }
    setpgid(pid, pid);  // in the parent as well, so that the group exists before it is killed
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    // Both pipes are polled together: a command that filled one while the parent waited on the
    // other would block for good.
    struct pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* into[2] = {&r.out, &r.err};
    int open = 2;
    while (open > 0) {
        int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count());
        if (left <= 0) {
            r.timedOut = true;
            break;
        }
        if (poll(fds, 2, left) < 0 && errno != EINTR) break;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            char buf[4096];
            ssize_t n = read(fds[i].fd, buf, sizeof buf);
            if (n > 0) {
                into[i]->append(buf, static_cast<size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                close(fds[i].fd);
                // poll() passes over a negative descriptor, so the pipe still open can be waited
                // for alone.
                fds[i].fd = -1;
                --open;
            }
        }
    }
    for (auto& f : fds)
        if (f.fd >= 0) close(f.fd);
    if (r.timedOut) kill(-pid, SIGKILL);
    int st = 0;
    // Its output closed, the command itself ends soon; one that does not is killed.
    while (waitpid(pid, &st, WNOHANG) == 0) {
        // A command that closes its output but runs on is held to the same deadline. After the
        // kill the loop goes on until waitpid() has collected it, so no zombie is left.
        if (Clock::now() > end) {
            kill(-pid, SIGKILL);
            r.timedOut = true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    r.status = r.timedOut ? -1 : st;
    return r;
}

std::string shell(const std::string& cmd, int* status) {
    ShellResult r = run(cmd);
    if (status) *status = r.status;
    return r.out;
}

int Budget::clamp(int ms) const {
    // With 300 ms left, clamp(5000) gives 300 and clamp(100) gives 100; past the end it gives 0.
    // ms must not be negative, as std::clamp needs its bounds in order.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end_ - Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, ms));
}

bool haveTmux() {
    int st = -1;
    shell("timeout 5 tmux -V >/dev/null 2>&1", &st);
    return st == 0;
}

bool waitFor(const std::function<bool()>& done, int ms, int pollMs) {
    auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < end) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(pollMs));
    }
    // A last look, for a condition that came true during the final sleep; it also means done() is
    // called at least once, even with ms at 0.
    return done();
}

std::u32string decodeUtf8(const std::string& s) {
    std::u32string out;
    for (size_t i = 0; i < s.size();) {
        auto b = static_cast<unsigned char>(s[i]);
        // The first byte tells the length, and the mask keeps its payload bits: C3 A9 has length
        // 2, 0xC3 & 0x1F is 3, and 3 << 6 | 0x29 gives U+00E9. Nothing is validated; a stray
        // continuation byte becomes a character of its own value.
        int len = b >= 0xf0 ? 4 : b >= 0xe0 ? 3 : b >= 0xc0 ? 2 : 1;
        char32_t cp = len == 1 ? b : b & (0x7f >> len);
        for (int k = 1; k < len && i + k < s.size(); ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3f);
        out.push_back(cp);
        i += static_cast<size_t>(len);
    }
    return out;
}

// The reverse of decodeUtf8(), six bits to each continuation byte: U+2500 becomes E2 94 80.
std::string encodeUtf8(const std::u32string& s) {
    std::string out;
    for (char32_t c : s) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xc0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3f));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xe0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
            out += static_cast<char>(0x80 | (c & 0x3f));
        } else {
            out += static_cast<char>(0xf0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3f));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
            out += static_cast<char>(0x80 | (c & 0x3f));
        }
    }
    return out;
}

// Columns count from 1, as on a screen, and each character is taken as one column: from 2, count 3
// of "abcdef" gives "bcd". A start outside the row gives an empty string, and a count past its end
// is cut short.
std::string columns(const std::u32string& row, int from, int count) {
    if (from < 1 || from > static_cast<int>(row.size())) return "";
    return encodeUtf8(row.substr(static_cast<size_t>(from - 1), static_cast<size_t>(count)));
}

// A newline at the end adds no empty row, while parseCells() does start a new row after it.
std::vector<std::string> lines(const std::string& capture) {
    std::vector<std::string> out;
    std::stringstream ss(capture);
    std::string line;
    while (std::getline(ss, line)) out.push_back(line);
    return out;
}

namespace {

// Applies one SGR parameter list to the drawing state.
void applySgr(const std::string& params, Cell& st) {
    // Parameters apply from left to right, so "0;1;31" resets, then sets bold and colour 1. An
    // empty one counts as 0, which makes a bare ESC[m a reset. Codes not listed are ignored.
    std::vector<int> p;
    std::stringstream ss(params);
    std::string item;
    while (std::getline(ss, item, ';')) p.push_back(item.empty() ? 0 : std::stoi(item));
    if (p.empty()) p.push_back(0);
    for (size_t i = 0; i < p.size(); ++i) {
        int v = p[i];
        if (v == 0) st = Cell{};
        else if (v == 1) st.bold = true;
        else if (v == 5) st.blink = true;
        else if (v == 22) st.bold = false;
        else if (v == 25) st.blink = false;
        else if (v >= 30 && v <= 37) st.fg = v - 30;
        else if (v == 39) st.fg = -1;
        else if (v >= 40 && v <= 47) st.bg = v - 40;
        else if (v == 49) st.bg = -1;
        else if (v >= 90 && v <= 97) st.fg = v - 90 + 8;
        else if (v >= 100 && v <= 107) st.bg = v - 100 + 8;
        else if ((v == 38 || v == 48) && i + 2 < p.size() && p[i + 1] == 5) {
            (v == 38 ? st.fg : st.bg) = p[i + 2];
            // Steps over the 5 and the colour number: in "38;5;196" the 5 would otherwise turn on
            // blink.
            i += 2;
        }
    }
}

}  // namespace

std::vector<std::vector<Cell>> parseCells(const std::string& capture) {
    std::vector<std::vector<Cell>> rows(1);
    // Kept across newlines: a colour set in one row holds in the next until a sequence changes it.
    Cell st;
    std::u32string text = decodeUtf8(capture);
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c == U'\x1b' && i + 1 < text.size() && text[i + 1] == U'[') {
            size_t j = i + 2;
            std::string params;
            while (j < text.size() && ((text[j] >= U'0' && text[j] <= U'9') || text[j] == U';')) params += static_cast<char>(text[j++]);
            if (j < text.size() && text[j] == U'm') applySgr(params, st);
            // Leaves i on the sequence's final byte, which the loop then steps past. Sequences
            // that end in something other than 'm' make no cell and change no state.
            i = j;
        } else if (c == U'\x1b') {
            ++i;  // a charset designation or similar: two bytes, no cell
        } else if (c == U'\n') {
            rows.emplace_back();
        } else if (c >= 0x20) {
            Cell cell = st;
            cell.ch = c;
            rows.back().push_back(cell);
        }
    }
    return rows;
}

// The status is saved in s at once, since each later command overwrites $?. The file is written
// before the exit line is printed, so a test that sees the line on the screen can read the file.
std::string underShell(const std::string& command, const std::string& statusFile) {
    // The sleep keeps the pane, and so its last screen, until the server is killed.
    const std::string keep = statusFile.empty() ? "" : "echo $s >" + quote(statusFile) + "; ";
    return command + "; s=$?; " + keep + "echo exit=$s; exec sleep 600";
}

// Reads the line underShell() prints, up to the first space: "exit=1   " gives "1". Without a
// space the length runs past the end and substr() stops at the row's end. Empty while the command
// still runs.
std::string shellExitStatus(const std::vector<std::string>& rows) {
    for (const std::string& r : rows)
        if (r.rfind("exit=", 0) == 0) return r.substr(5, r.find(' ') - 5);
    return "";
}

Server::Server(const std::string& term, const std::string& settings) {
    static std::atomic<int> counter{0};
    std::string tmpl = (fs::temp_directory_path() / "kestrel-tmux-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    dir_ = tmpl;
    // The process id keeps test processes apart, the counter the servers within one.
    socket_ = "kestrel-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
    // The temporary stream closes at the end of the statement, so the file is complete before tmux
    // reads it. The test's settings come last and can override those above them.
    std::ofstream(dir_ / "tmux.conf") << "set -g default-terminal " << term << "\n"
                                       << "set -g status off\nset -g escape-time 10\n"
                                       << settings;
    startWatchdog();
}

Server::~Server() {
    // The server goes first, while its socket still exists; the directory that holds the socket is
    // removed last.
    tmux("kill-server");
    if (watchdogFd_ >= 0) close(watchdogFd_);  // the watchdog wakes, finds no server, and ends
    // Ten seconds leave room for the watchdog's own kill-server, which timeout cuts off after
    // five.
    if (watchdog_ > 0 && !waitFor([&] { return waitpid(watchdog_, nullptr, WNOHANG) != 0; }, 10000, 2)) {
        kill(watchdog_, SIGKILL);
        waitpid(watchdog_, nullptr, 0);
    }
    std::error_code ec;
    fs::remove_all(dir_, ec);
}

// Should the test process die without running its destructors (a ctest time-out kills it),
// a child waiting on a pipe from it still takes the tmux server, and the program, down.
void Server::startWatchdog() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return;
    std::string tmpdir = "TMUX_TMPDIR=" + dir_.string();
    const char* path = std::getenv("PATH");
    std::string pathVar = std::string("PATH=") + (path ? path : "/usr/bin:/bin");
    // All strings and arrays are ready before fork(): in a process with several threads the child
    // must not allocate, as another thread may have held the allocator's lock.
    std::vector<std::string> args = {"timeout", "5", "tmux", "-L", socket_, "kill-server"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    char* envp[] = {tmpdir.data(), pathVar.data(), nullptr};
    pid_t pid = fork();
    if (pid == 0) {
        // Only its own end of the pipe: holding another watchdog's would keep that one waiting.
        // Nor the test's output: a test runner that killed the test waits for that to close.
        for (int fd = 3; fd < 1024; ++fd)
            if (fd != fds[0]) close(fd);
        int devnull = open("/dev/null", O_RDWR);
        if (devnull >= 0) {
            dup2(devnull, 0);
            dup2(devnull, 1);
            dup2(devnull, 2);
        }
        char c;
        // Nothing is written to the pipe, so read() returns 0 once the test process has closed its
        // end or died. That works only because the child has closed its own copy of the write end.
        while (read(fds[0], &c, 1) > 0) {
        }
        execvpe("timeout", argv.data(), envp);
        _exit(0);
    }
    close(fds[0]);
    if (pid < 0) {
        close(fds[1]);
        return;
    }
    watchdog_ = pid;
    watchdogFd_ = fds[1];
}

namespace {

// The server takes its environment from here: a UTF-8 locale, and none of the programs'
// settings from whoever runs the tests. Its socket lives in the server's own directory.
std::string tmuxCommand(const fs::path& dir, const std::string& socket, const std::string& args) {
    return "env -u LC_ALL -u LC_CTYPE -u KESTREL_PRINTER -u KESTREL_SOUND LANG=C.UTF-8 TMUX_TMPDIR=" +
           quote(dir.string()) + " timeout -k 1 5 tmux -L " + socket + " -f " + quote((dir / "tmux.conf").string()) +
           " " + args;
}

}  // namespace

std::string Server::tmux(const std::string& args, int* status) {
    // The timeout inside the command ends a stuck tmux after 5 s and kills it 1 s later, so it
    // acts before these 8 s are over.
    ShellResult r = tmux_support::run(tmuxCommand(dir_, socket_, args), 8000);
    if (status) *status = r.status;
    return r.out;
}

bool Server::run(const PaneStart& start) {
    std::string where = start.workDir.empty() ? "" : " -c " + quote(start.workDir);
    std::string env = " -e LANG=" + start.lang;
    for (const std::string& e : start.environment) env += " -e " + quote(e);
    // The first start makes session k in the size asked for. A later one replaces the program in
    // the same pane, killing what still runs there, and does not use width and height; resize()
    // changes those.
    std::string args = session_ ? "respawn-pane -k -t k" + where + env + " " + quote(start.command)
                                : "new-session -d -s k -x " + std::to_string(start.width) + " -y " +
                                      std::to_string(start.height) + where + env + " " + quote(start.command);
    ShellResult r = tmux_support::run(tmuxCommand(dir_, socket_, args), 8000);
    session_ = true;
    startError_.clear();
    // A status of 0 means tmux took the command; has-session then shows that the session still
    // stands.
    int there = -1;
    if (r.status == 0) tmux("has-session -t k", &there);
    if (there == 0) return true;
    startError_ = "tmux could not start the pane (" + args + "): " +
                  (r.timedOut ? std::string("no answer in time") : r.err.empty() ? "no reason given" : r.err);
    std::fprintf(stderr, "%s\n", startError_.c_str());
    return false;
}

void Server::killSession() {
    tmux("kill-session -t k");
    // Makes the next run() create a session again instead of respawning a pane that is gone.
    session_ = false;
}

// The names reach the shell unquoted, so one call can send several, as in "Up Enter".
void Server::keys(const std::string& names) { tmux("send-keys -t k " + names); }

// With -l tmux does not look for key names: "Enter" is typed as five letters.
void Server::literal(const std::string& text) { tmux("send-keys -t k -l " + quote(text)); }

void Server::paste(const std::string& bytes) {
    // Through a file the bytes need no quoting and meet no limit on the length of a command line.
    // With -p tmux adds the paste brackets if the program has asked for them, and -d drops the
    // buffer afterwards.
    const fs::path file = dir_ / "paste";
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    tmux("load-buffer -b p " + quote(file.string()));
    tmux("paste-buffer -p -d -b p -t k");
}

// Escapes are what parseCells() takes its colours from; trailing keeps the spaces at the ends of
// rows, and joined puts wrapped lines back together.
std::string Server::capture(bool escapes, bool trailing, bool joined) {
    return tmux(std::string("capture-pane -p") + (escapes ? " -e" : "") + (trailing ? " -N" : "") + (joined ? " -J" : "") +
                " -t k");
}

std::string Server::format(const std::string& f) {
    std::string out = tmux("display -p -t k " + quote(f));
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

void Server::resize(int width, int height) {
    tmux("resize-window -t k -x " + std::to_string(width) + " -y " + std::to_string(height));
}

// 0 when tmux gives no answer. A caller that sends signals must rule that out, since kill() takes
// 0 as its own process group.
pid_t Server::panePid() { return static_cast<pid_t>(std::atol(format("#{pane_pid}").c_str())); }

// Under underShell() the pane's process is the shell and its first child the program under test.
// The result is 0 when there is no child, as once the shell has become the sleep.
pid_t Server::shellChild() {
    std::string shellPid = format("#{pane_pid}");
    std::ifstream f("/proc/" + shellPid + "/task/" + shellPid + "/children");
    pid_t child = 0;
    f >> child;
    return child;
}

}  // namespace tmux_support
