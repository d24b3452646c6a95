#include "tests/e2e/pane.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace e2e {

namespace {

using Clock = std::chrono::steady_clock;

std::string quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Every command goes through `timeout`, so a stuck tmux cannot hold up a test.
std::string shell(const std::string& cmd) {
    std::string out;
    FILE* f = popen(cmd.c_str(), "r");
    if (!f) return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    pclose(f);
    return out;
}

void applySgr(const std::string& params, Cell& st) {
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
            i += 2;
        }
    }
}

}  // namespace

std::u32string decode(const std::string& s) {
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

std::string encode(const std::u32string& s) {
    std::string out;
    for (char32_t c : s) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xc0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3f));
        } else {
            out += static_cast<char>(0xe0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
            out += static_cast<char>(0x80 | (c & 0x3f));
        }
    }
    return out;
}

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
    std::set<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) names.insert(e.path().filename().string());
    std::string out;
    for (const auto& n : names) out += n + "\n";
    return out;
}

Pane::Pane(std::string term, int width, int height) : width_(width), height_(height) {
    static std::atomic<int> counter{0};
    std::string tmpl = (fs::temp_directory_path() / "kestrel-e2e-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    dir_ = tmpl;
    work_ = dir_ / "work";
    fs::create_directory(work_);
    socket_ = "e2e-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
    writeFile(dir_ / "tmux.conf", "set -g default-terminal " + term + "\nset -g status off\nset -g escape-time 10\n");
    startWatchdog();
}

Pane::~Pane() {
    tmux("kill-server");
    if (watchdogFd_ >= 0) close(watchdogFd_);  // the watchdog wakes, finds no server, and ends
    if (watchdog_ > 0) waitpid(watchdog_, nullptr, 0);
    std::error_code ec;
    fs::remove_all(dir_, ec);
}

// Should the test process die without running its destructors (a ctest time-out kills it),
// a child waiting on a pipe from it still takes the tmux server, and the program, down.
void Pane::startWatchdog() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return;
    std::string tmpdir = "TMUX_TMPDIR=" + dir_.string();
    std::vector<std::string> args = {"tmux", "-L", socket_, "kill-server"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    char* envp[] = {tmpdir.data(), nullptr};
    pid_t pid = fork();
    if (pid == 0) {
        // Only its own end of the pipe: holding another watchdog's would keep that one waiting.
        for (int fd = 3; fd < 1024; ++fd)
            if (fd != fds[0]) close(fd);
        char c;
        while (read(fds[0], &c, 1) > 0) {
        }
        int devnull = open("/dev/null", O_WRONLY);
        if (devnull >= 0) {
            dup2(devnull, 1);
            dup2(devnull, 2);
        }
        execvpe("tmux", argv.data(), envp);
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

std::string Pane::tmux(const std::string& args) {
    // The server takes its environment from here: a UTF-8 locale, and none of the programs'
    // settings from whoever runs the tests.
    return shell("env -u LC_ALL -u LC_CTYPE -u KESTREL_PRINTER -u KESTREL_SOUND LANG=C.UTF-8 TMUX_TMPDIR=" +
                 quote(dir_.string()) + " timeout 5 tmux -L " + socket_ + " -f " + quote((dir_ / "tmux.conf").string()) +
                 " " + args + " 2>/dev/null");
}

void Pane::run(const std::string& program) {
    std::string cmd = quote(program) + "; echo exit=$?; exec sleep 120";
    tmux("kill-session -t k");  // a program run before: a fresh pane for the next
    tmux("new-session -d -s k -x " + std::to_string(width_) + " -y " + std::to_string(height_) + " -c " +
         quote(work_.string()) + " -e LANG=C.UTF-8 -e KESTREL_SOUND=off " + quote(cmd));
}

void Pane::keys(const std::string& names) { tmux("send-keys -t k " + names); }

void Pane::type(const std::string& text) { tmux("send-keys -t k -l " + quote(text)); }

std::vector<std::string> Pane::screen() {
    std::string out = tmux("capture-pane -p -t k");
    std::vector<std::string> rows;
    std::stringstream ss(out);
    std::string line;
    while (std::getline(ss, line)) rows.push_back(line);
    rows.resize(static_cast<size_t>(height_));
    for (auto& r : rows) {
        size_t len = decode(r).size();
        if (len < static_cast<size_t>(width_)) r += std::string(static_cast<size_t>(width_) - len, ' ');
    }
    return rows;
}

std::vector<std::vector<Cell>> Pane::cells() {
    std::string capture = tmux("capture-pane -p -e -N -t k");
    std::vector<std::vector<Cell>> rows(1);
    Cell st;
    std::u32string text = decode(capture);
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c == U'\x1b' && i + 1 < text.size() && text[i + 1] == U'[') {
            size_t j = i + 2;
            std::string params;
            while (j < text.size() && ((text[j] >= U'0' && text[j] <= U'9') || text[j] == U';')) params += static_cast<char>(text[j++]);
            if (j < text.size() && text[j] == U'm') applySgr(params, st);
            i = j;
        } else if (c == U'\x1b') {
            ++i;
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

std::string Pane::at(int row, int col, int n) {
    auto rows = screen();
    if (row < 1 || row > static_cast<int>(rows.size())) return "";
    std::u32string r = decode(rows[static_cast<size_t>(row - 1)]);
    if (col < 1 || col > static_cast<int>(r.size())) return "";
    return encode(r.substr(static_cast<size_t>(col - 1), static_cast<size_t>(n)));
}

std::string Pane::format(const std::string& f) {
    std::string out = tmux("display -p -t k " + quote(f));
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

std::string Pane::dump() {
    std::string out;
    int n = 1;
    for (const auto& r : screen()) {
        char num[16];
        std::snprintf(num, sizeof num, "%2d|", n++);
        out += num + r + "|\n";
    }
    return out;
}

::testing::AssertionResult Pane::waitFor(const std::function<bool()>& done, const std::string& what, int ms) {
    auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (true) {
        if (done()) return ::testing::AssertionSuccess();
        if (Clock::now() >= end) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return ::testing::AssertionFailure() << "timed out after " << ms << " ms waiting for " << what << "\n" << dump();
}

::testing::AssertionResult Pane::waitAt(int row, int col, const std::string& text, int ms) {
    int n = static_cast<int>(decode(text).size());
    return waitFor([&] { return at(row, col, n) == text; },
                   "\"" + text + "\" at row " + std::to_string(row) + ", column " + std::to_string(col), ms);
}

::testing::AssertionResult Pane::waitShown(const std::string& text, int ms) {
    return waitFor(
        [&] {
            for (const auto& r : screen())
                if (r.find(text) != std::string::npos) return true;
            return false;
        },
        "\"" + text + "\" on the screen", ms);
}

::testing::AssertionResult Pane::waitGone(const std::string& text, int ms) {
    return waitFor(
        [&] {
            for (const auto& r : screen())
                if (r.find(text) != std::string::npos) return false;
            return true;
        },
        "\"" + text + "\" to leave the screen", ms);
}

::testing::AssertionResult Pane::waitExit(std::string& status, int ms) {
    return waitFor(
        [&] {
            for (const auto& r : screen()) {
                if (r.rfind("exit=", 0) == 0) {
                    status = r.substr(5, r.find(' ') - 5);
                    return true;
                }
            }
            return false;
        },
        "the program to end", ms);
}

std::string Pane::leftover() {
    std::string out;
    for (const auto& r : screen())
        if (r.find_first_not_of(' ') != std::string::npos && r.rfind("exit=", 0) != 0) out += r + "\n";
    return out;
}

void Pane::resize(int width, int height) {
    width_ = width;
    height_ = height;
    tmux("resize-window -t k -x " + std::to_string(width) + " -y " + std::to_string(height));
}

pid_t Pane::programPid() {
    std::string shellPid = format("#{pane_pid}");
    std::ifstream f("/proc/" + shellPid + "/task/" + shellPid + "/children");
    pid_t child = 0;
    f >> child;
    return child;
}

}  // namespace e2e
