// A private tmux server for the tests that drive a real program in a terminal: its socket and
// configuration in a directory of its own, one session "k", keys in through send-keys and the
// pane read back through capture-pane. Every tmux command and every wait has a deadline, a pane
// that cannot be started says why, and the server goes with the object, or with the test
// process should that die first.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace tmux_support {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// s in single quotes, as one word of a shell command line.
std::string quote(const std::string& s);

struct ShellResult {
    std::string out, err;
    int status = -1;       // as waitpid gives it; -1 when the command was killed at its deadline
    bool timedOut = false;
};
// Runs a shell command in a process group of its own and gives its output back; at ms the
// whole group is killed, whatever holds the output open.
ShellResult run(const std::string& cmd, int ms = 10000);
// Runs a shell command, its output back.
std::string shell(const std::string& cmd, int* status = nullptr);
bool haveTmux();
// Polls until done holds or ms have passed, with a last look at the end.
bool waitFor(const std::function<bool()>& done, int ms, int pollMs = 5);

// The wall-clock budget of a whole test: each wait inside it lasts no longer than what is left.
class Budget {
public:
    explicit Budget(std::chrono::milliseconds total) : end_(Clock::now() + total) {}
    bool over() const { return Clock::now() >= end_; }
    // ms, or what is left of the budget when that is less (0 once it is over).
    int clamp(int ms) const;

private:
    Clock::time_point end_;
};

// UTF-8 to code points and back, so that a pane row can be indexed by screen column.
std::u32string decodeUtf8(const std::string& s);
std::string encodeUtf8(const std::u32string& s);
// Columns from .. from + count - 1 (1-based) of a row, as UTF-8; empty past the row's end.
std::string columns(const std::u32string& row, int from, int count);

// One pane cell as capture-pane -e shows it; -1 is the pane's default colour.
struct Cell {
    char32_t ch = U' ';
    int fg = -1, bg = -1;
    bool bold = false, blink = false;
};

// The lines of a capture, without their line ends.
std::vector<std::string> lines(const std::string& capture);
// The rows of a capture-pane -e, as cells. tmux carries the attributes from row to row.
std::vector<std::vector<Cell>> parseCells(const std::string& capture);

// command under a shell that stays once it has ended and prints "exit=<status>", so that the
// pane shows what the program left of the terminal.
// With statusFile, the status is also written there: a program killed with the terminal in its
// raw modes leaves the shell's line wherever its cursor stood (a line feed without a return),
// which the screen alone cannot be trusted to show.
std::string underShell(const std::string& command, const std::string& statusFile = {});
// That status from the pane's rows; empty while the program runs.
std::string shellExitStatus(const std::vector<std::string>& rows);

// What the pane of session k runs, in which directory and size.
struct PaneStart {
    std::string command;  // a shell command line
    std::string workDir;  // empty: the test's own
    int width = 80, height = 25;
    std::string lang = "C.UTF-8";
    std::vector<std::string> environment;  // more NAME=value for the pane
};

class Server {
public:
    // term is the panes' TERM; settings are more lines of the server's configuration.
    explicit Server(const std::string& term, const std::string& settings = "");
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // The server's own directory, removed with it.
    const fs::path& dir() const { return dir_; }
    std::string tmux(const std::string& args, int* status = nullptr);

    // Session k running start: a new session, or its pane started again if there is one. False
    // when tmux could not start it; why is printed on standard error and kept in startError.
    bool run(const PaneStart& start);
    const std::string& startError() const { return startError_; }
    void killSession();

    void keys(const std::string& names);  // tmux key names, one shell word each
    void literal(const std::string& text);
    // Pastes bytes into the pane as a terminal does: inside the bracketed-paste markers when
    // the program asked for bracketed paste, else as they are (tmux turns LF into CR).
    void paste(const std::string& bytes);
    // The pane's text; with escapes its colours and attributes, with trailing its blanks, with
    // joined a line the terminal wrapped at the pane's edge as one line.
    std::string capture(bool escapes = false, bool trailing = false, bool joined = false);
    std::vector<std::string> rows(bool escapes = false) { return lines(capture(escapes)); }
    std::string format(const std::string& f);
    void resize(int width, int height);

    pid_t panePid();  // the pane's first process
    pid_t shellChild();  // the program run by that process when it is a shell; 0 when none

private:
    void startWatchdog();

    fs::path dir_;
    std::string socket_;
    bool session_ = false;
    std::string startError_;
    int watchdogFd_ = -1;
    pid_t watchdog_ = 0;
};

}  // namespace tmux_support
