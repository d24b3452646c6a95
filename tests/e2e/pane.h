// Drives the real programs in a private tmux server: one 80 x 25 pane per test, keys in by
// their tmux names, the screen and the files read back. Every wait has a time-out.
#pragma once

#include <gtest/gtest.h>

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/tmux.h"

namespace e2e {

namespace fs = std::filesystem;

std::string readFile(const fs::path& p);  // empty when missing
void writeFile(const fs::path& p, const std::string& bytes);
// The names in a directory, sorted, one per line.
std::string listing(const fs::path& dir);

// The setting of the tests that type a contact field by field, as the classic flow takes it.
inline const std::string classicFlow = "KESTREL_ENTRY_FLOW=classic";

class Pane {
public:
    // The server's own temporary directory holds the tmux socket, its configuration and
    // `work`, the directory the programs run in.
    explicit Pane(std::string term, int width = 80, int height = 25);
    Pane(const Pane&) = delete;
    Pane& operator=(const Pane&) = delete;

    const fs::path& work() const { return work_; }
    fs::path file(const std::string& name) const { return work_ / name; }
    // The user's own directories of the programs run here ($XDG_CONFIG_HOME/kestrel,
    // $XDG_STATE_HOME/kestrel and $XDG_DATA_HOME/kestrel), private to the server, so that no
    // test reads or writes the settings or the call history of whoever runs it.
    fs::path configDir() const { return server_.dir() / "config" / "kestrel"; }
    fs::path stateDir() const { return server_.dir() / "state" / "kestrel"; }
    fs::path dataDir() const { return server_.dir() / "data" / "kestrel"; }

    // Starts a program in a new pane (ending the one before); a shell stays behind it and
    // prints "exit=<status>" when it ends. sound: its KESTREL_SOUND; more: NAME=value settings.
    void run(const std::string& program, const std::string& sound = "off", const std::vector<std::string>& more = {});
    // The same in another directory: the work directory of another pane, say.
    void runIn(const fs::path& dir, const std::string& program, const std::string& sound = "off",
               const std::vector<std::string>& more = {});
    // The same with arguments after the program.
    void runArgs(const std::string& program, const std::vector<std::string>& args, const std::string& sound = "off",
                 const std::vector<std::string>& more = {});
    // An interactive shell with job control in a new pane, its prompt "$ ", for the tests that
    // stop and continue a program as an operator's shell does.
    void runShell();
    // tmux key names (M-q, PPage, C-w, Enter, ...), or literal text.
    void keys(const std::string& names);
    void type(const std::string& text);

    std::vector<std::string> screen();  // the rows, each padded with blanks to the pane width
    std::vector<std::vector<tmux_support::Cell>> cells();
    // Columns col .. col + n - 1 (1-based) of a row.
    std::string at(int row, int col, int n);
    std::string format(const std::string& f);
    std::string dump();

    // Polls the screen until the condition holds; the failure carries the screen.
    ::testing::AssertionResult waitFor(const std::function<bool()>& done, const std::string& what, int ms = 5000);
    ::testing::AssertionResult waitAt(int row, int col, const std::string& text, int ms = 5000);
    ::testing::AssertionResult waitShown(const std::string& text, int ms = 5000);
    ::testing::AssertionResult waitGone(const std::string& text, int ms = 5000);
    // The logger's first start from its title screen: past both title screens, signed in as
    // operatorCall, the sign-in prompt gone.
    ::testing::AssertionResult passFirstStart(const std::string& operatorCall);
    // The program has ended: its status as the shell printed it.
    ::testing::AssertionResult waitExit(std::string& status, int ms = 5000);

    // What the normal screen holds after the program, besides the shell's "exit=" line: one
    // line for each line written, however often the pane wrapped it.
    std::string leftover();

    void resize(int width, int height);
    pid_t programPid();  // the program, child of the pane's shell; 0 when none
    void paste(const std::string& bytes) { server_.paste(bytes); }
    std::string tty() { return format("#{pane_tty}"); }

private:
    void startIn(const fs::path& dir, const std::string& command, const std::string& sound,
                 const std::vector<std::string>& more);
    bool shown(const std::string& text);
    std::vector<std::string> privateEnvironment(std::string sound) const;
    // Where the shell under the program keeps its exit status (beside the server, not in work).
    fs::path statusFile() const { return server_.dir() / "exit-status"; }

    tmux_support::Server server_;
    fs::path work_;
    int width_, height_;
};

}  // namespace e2e
