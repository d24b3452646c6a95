// A private tmux server running the real logger in a directory of the test's choosing: keys in
// through send-keys, the pane's cells out through capture-pane, and the program's process for
// signals. Every tmux command is bounded by `timeout`, and the server goes with the object.
#pragma once

#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace crash_test {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

inline std::string quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

inline std::string shell(const std::string& cmd, int* status = nullptr) {
    std::string out;
    FILE* f = popen(cmd.c_str(), "r");
    if (!f) return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    int st = pclose(f);
    if (status) *status = st;
    return out;
}

inline bool haveTmux() {
    int st = -1;
    shell("timeout 5 tmux -V >/dev/null 2>&1", &st);
    return st == 0;
}

inline bool waitFor(const std::function<bool()>& done, int ms) {
    auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < end) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    return done();
}

// UTF-8 to code points, so that a pane row can be indexed by screen column.
inline std::u32string decodeUtf8(const std::string& s) {
    std::u32string out;
    for (size_t i = 0; i < s.size();) {
        auto b = static_cast<unsigned char>(s[i]);
        int len = b >= 0xf0 ? 4 : b >= 0xe0 ? 3 : b >= 0xc0 ? 2 : 1;
        char32_t cp = len == 1 ? b : b & (0x7f >> len);
        for (int k = 1; k < len && i + k < s.size(); ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3f);
        out.push_back(cp);
        i += static_cast<size_t>(len);
    }
    return out;
}

inline std::string encodeUtf8(const std::u32string& s) {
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

// One capture of the pane: 25 rows of code points.
struct Pane {
    std::vector<std::u32string> rows;

    // Columns from .. from + count - 1 (1-based) of row r (1-based), as UTF-8.
    std::string cells(int r, int from, int count) const {
        if (r < 1 || r > static_cast<int>(rows.size())) return "";
        const std::u32string& row = rows[static_cast<size_t>(r - 1)];
        if (static_cast<int>(row.size()) < from) return "";
        return encodeUtf8(row.substr(static_cast<size_t>(from - 1), static_cast<size_t>(count)));
    }
    std::string row(int r) const { return cells(r, 1, 200); }
    bool contains(std::string_view text) const {
        for (const auto& r : rows)
            if (encodeUtf8(r).find(text) != std::string::npos) return true;
        return false;
    }
    std::string dump() const {
        std::string out;
        for (const auto& r : rows) out += encodeUtf8(r) + "\n";
        return out;
    }
};

// A tmux server of its own (socket and configuration in a private directory) with one pane
// that keeps its dead program on show, so that its exit status can be read.
class TmuxLogger {
public:
    TmuxLogger(std::string program, std::string environment)
        : program_(std::move(program)), environment_(std::move(environment)) {
        static std::atomic<int> counter{0};
        socket_ = "kestrel-crash-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
        char tmpl[] = "/tmp/kestrel-tmux-XXXXXX";
        dir_ = mkdtemp(tmpl);
        std::ofstream(dir_ / "tmux.conf") << "set -g default-terminal tmux-256color\n"
                                           << "set -g status off\nset -g escape-time 10\n"
                                           << "set -g remain-on-exit on\nset -g history-limit 0\n";
    }
    ~TmuxLogger() {
        if (started_) tmux("kill-server");
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    TmuxLogger(const TmuxLogger&) = delete;
    TmuxLogger& operator=(const TmuxLogger&) = delete;

    std::string tmux(const std::string& args, int* status = nullptr) {
        return shell("env -u LC_ALL -u LC_CTYPE LANG=C.UTF-8 TMUX_TMPDIR=" + quote(dir_.string()) +
                         " timeout 5 tmux -L " + socket_ + " -f " + quote((dir_ / "tmux.conf").string()) + " " +
                         args + " 2>/dev/null",
                     status);
    }

    // Starts the program in workDir: the first time a new session, later the same pane again.
    void start(const std::string& workDir) {
        std::string cmd = "exec env " + environment_ + " LANG=C.UTF-8 " + quote(program_);
        if (!started_) {
            tmux("new-session -d -s k -x 80 -y 25 -c " + quote(workDir) + " " + quote(cmd));
            started_ = true;
        } else {
            tmux("respawn-pane -k -t k -c " + quote(workDir) + " " + quote(cmd));
        }
        pid_ = 0;
    }
    // Starts the program under a shell that stays once it has ended and prints its exit status,
    // so that the pane shows what the program left of the terminal.
    void startInShell(const std::string& workDir) {
        std::string cmd = "env " + environment_ + " LANG=C.UTF-8 " + quote(program_) + "; echo exit=$?; exec sleep 600";
        if (!started_) {
            tmux("new-session -d -s k -x 80 -y 25 -c " + quote(workDir) + " " + quote(cmd));
            started_ = true;
        } else {
            tmux("respawn-pane -k -t k -c " + quote(workDir) + " " + quote(cmd));
        }
        pid_ = 0;
    }
    // The program under the shell of startInShell; 0 once it has ended.
    pid_t programPid() {
        std::string shellPid = format("#{pane_pid}");
        std::ifstream f("/proc/" + shellPid + "/task/" + shellPid + "/children");
        pid_t child = 0;
        f >> child;
        return child;
    }
    // The exit status the shell printed after the program; empty while it runs.
    std::string shellExitStatus() {
        Pane p = capture();
        for (const auto& r : p.rows) {
            std::string row = encodeUtf8(r);
            if (row.rfind("exit=", 0) == 0) return row.substr(5);
        }
        return "";
    }

    // The program's process (the pane runs it without a shell in between).
    pid_t pid() {
        if (pid_ == 0) pid_ = static_cast<pid_t>(std::atol(format("#{pane_pid}").c_str()));
        return pid_;
    }
    bool dead() { return format("#{pane_dead}") == "1"; }
    std::string deadStatus() { return format("#{pane_dead_status}"); }
    // Kills with sig and waits until tmux has seen the program end.
    bool killAndWait(int sig, int ms = 3000) {
        pid_t p = pid();
        if (p <= 0) return false;
        ::kill(p, sig);
        return waitFor([&] { return dead(); }, ms);
    }
    void keys(const std::string& args) { tmux("send-keys -t k " + args); }
    void literal(const std::string& text) { tmux("send-keys -t k -l " + quote(text)); }

    Pane capture() {
        std::string out = tmux("capture-pane -p -t k");
        Pane p;
        std::stringstream ss(out);
        std::string line;
        while (std::getline(ss, line)) p.rows.push_back(decodeUtf8(line));
        while (p.rows.size() < 25) p.rows.emplace_back();
        return p;
    }
    // The capture with the colours and attributes as escape sequences.
    std::string captureEscapes() { return tmux("capture-pane -p -e -t k"); }

    std::string format(const std::string& f) {
        std::string out = tmux("display -p -t k " + quote(f));
        while (!out.empty() && out.back() == '\n') out.pop_back();
        return out;
    }

private:
    std::string program_;
    std::string environment_;
    std::string socket_;
    fs::path dir_;
    bool started_ = false;
    pid_t pid_ = 0;
};

}  // namespace crash_test
