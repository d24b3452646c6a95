// The real logger in a private tmux server, in a directory of the test's choosing: keys in
// through send-keys, the pane's cells out through capture-pane, and the program's process for
// signals. The server itself, and every bound on it, is tests/support/tmux.h.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/types.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tests/support/tmux.h"

namespace crash_test {

namespace fs = std::filesystem;
using tmux_support::Clock;
using tmux_support::encodeUtf8;
using tmux_support::haveTmux;
using tmux_support::quote;
using tmux_support::waitFor;

// One capture of the pane: 25 rows of code points.
struct Pane {
    std::vector<std::u32string> rows;

    // Columns from .. from + count - 1 (1-based) of row r (1-based), as UTF-8.
    std::string cells(int r, int from, int count) const {
        if (r < 1 || r > static_cast<int>(rows.size())) return "";
        return tmux_support::columns(rows[static_cast<size_t>(r - 1)], from, count);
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

// The logger in a pane that keeps its dead program on show, so that its exit status can be read.
class TmuxLogger {
public:
    TmuxLogger(std::string program, std::string environment)
        : program_(std::move(program)), environment_(std::move(environment)),
          server_("tmux-256color", "set -g remain-on-exit on\nset -g history-limit 0\n") {}

    // Starts the program in workDir: the first time a new session, later the same pane again.
    void start(const std::string& workDir) { run(workDir, "exec " + command()); }
    // Starts the program under a shell that stays once it has ended and prints its exit status,
    // so that the pane shows what the program left of the terminal.
    void startInShell(const std::string& workDir) { run(workDir, tmux_support::underShell(command())); }
    // The program under the shell of startInShell; 0 once it has ended.
    pid_t programPid() { return server_.shellChild(); }
    // The exit status the shell printed after the program; empty while it runs.
    std::string shellExitStatus() { return tmux_support::shellExitStatus(server_.rows()); }

    // The program's process (the pane runs it without a shell in between).
    pid_t pid() {
        if (pid_ == 0) pid_ = server_.panePid();
        return pid_;
    }
    bool dead() { return format("#{pane_dead}") == "1"; }
    std::string deadStatus() { return format("#{pane_dead_status}"); }
    // Kills with sig and waits until tmux has seen the program end.
    bool killAndWait(int sig, int ms = 3000) {
        pid_t p = pid();
        if (p <= 0) return false;
        ::kill(p, sig);
        return waitFor([&] { return dead(); }, ms, 3);
    }
    void keys(const std::string& args) { server_.keys(args); }
    void literal(const std::string& text) { server_.literal(text); }
    void paste(const std::string& bytes) { server_.paste(bytes); }

    Pane capture() {
        Pane p;
        for (const std::string& line : server_.rows()) p.rows.push_back(tmux_support::decodeUtf8(line));
        while (p.rows.size() < 25) p.rows.emplace_back();
        return p;
    }
    std::string format(const std::string& f) { return server_.format(f); }

private:
    std::string command() const { return "env " + environment_ + " LANG=C.UTF-8 " + quote(program_); }
    void run(const std::string& workDir, const std::string& command) {
        tmux_support::PaneStart s;
        s.command = command;
        s.workDir = workDir;
        if (!server_.run(s)) ADD_FAILURE() << server_.startError();
        pid_ = 0;
    }

    std::string program_;
    std::string environment_;
    tmux_support::Server server_;
    pid_t pid_ = 0;
};

}  // namespace crash_test
