// Runs a program on an 80 x 25 pseudo-terminal of its own and measures it from outside, as
// an operator's terminal sees it: CPU time (the kernel's run time of the process, from
// /proc/PID/schedstat, in nanoseconds) and bytes written to the terminal.
//
//   bench_ptydrive MODE [ARGS] -- PROGRAM [PROGRAM-ARGS]
//
//   keys ROUNDS PAUSE_MS   types "VE3ABC" and six backspaces ROUNDS times into the call field,
//                          resting PAUSE_MS before each key; per keystroke CPU and bytes
//   contact COUNT          types COUNT Canadian CW contacts; per save the CPU and the bytes
//                          of the pass that follows the last Enter
//   idle SECONDS           leaves the program in the call field; CPU share of one core
//   memory                 resident memory (VmRSS, VmHWM) after start-up and a contact
//   start                  the start: wall time from the program's start to the last byte of
//                          its first screen (the score box drawn, then quiet), and its CPU time:
//                          the key loop's thread's, and every thread's (to 10 ms)
//   band ROUNDS            PgUp to the next log and PgDn back to the current one, ROUNDS times;
//                          CPU and wall time of each change back
//
// Every mode ends the program with ALT Q, Y and prints one line per figure:
//   NAME median=... p10=... p90=... min=... max=... n=... UNIT
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

int64_t monotonicNs() {
    struct timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

class Child {
public:
    bool start(char** argv) {
        struct winsize ws {};
        ws.ws_row = 25;
        ws.ws_col = 80;
        started_ = monotonicNs();
        pid_ = forkpty(&master_, nullptr, nullptr, &ws);
        if (pid_ < 0) return false;
        if (pid_ == 0) {
            setenv("TERM", "xterm-256color", 1);
            setenv("LANG", "C.UTF-8", 1);
            unsetenv("LC_ALL");
            setenv("KESTREL_SOUND", "off", 1);
            execvp(argv[0], argv);
            std::perror(argv[0]);
            _exit(127);
        }
        fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
        return true;
    }

    // The main thread's time on a CPU so far (to the nanosecond: the key loop's thread).
    int64_t cpuNs() const {
        std::ifstream f("/proc/" + std::to_string(pid_) + "/schedstat");
        int64_t ns = -1;
        f >> ns;
        return ns;
    }
    // Every thread's, those that have ended too, in the clock ticks of /proc (10 ms each).
    int64_t allThreadsCpuNs() const {
        std::ifstream f("/proc/" + std::to_string(pid_) + "/stat");
        std::string line;
        std::getline(f, line);
        const size_t close = line.rfind(')');
        if (close == std::string::npos) return -1;
        std::istringstream rest(line.substr(close + 2));
        std::string field;
        long long utime = 0, stime = 0;
        for (int i = 3; i <= 15 && rest >> field; ++i) {
            if (i == 14) utime = std::atoll(field.c_str());
            if (i == 15) stime = std::atoll(field.c_str());
        }
        return (utime + stime) * (1'000'000'000 / sysconf(_SC_CLK_TCK));
    }

    std::string status(const std::string& field) const {
        std::ifstream f("/proc/" + std::to_string(pid_) + "/status");
        std::string line;
        while (std::getline(f, line))
            if (line.rfind(field + ":", 0) == 0) return line.substr(field.size() + 1);
        return {};
    }

    void type(const std::string& bytes) {
        if (write(master_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) std::perror("write");
    }

    // Reads what the program writes: waits up to firstMs for the first byte, then until it
    // has been quiet for quietMs. Returns the byte count; lastNs, when given, the clock at the
    // last byte.
    size_t drain(int firstMs, int quietMs, int64_t* lastNs = nullptr) {
        size_t total = 0;
        int wait = firstMs;
        char buf[8192];
        for (;;) {
            struct pollfd p {master_, POLLIN, 0};
            if (poll(&p, 1, wait) <= 0) break;
            ssize_t n = read(master_, buf, sizeof buf);
            if (n <= 0) break;
            total += static_cast<size_t>(n);
            if (lastNs) *lastNs = monotonicNs();
            wait = quietMs;
        }
        return total;
    }
    int64_t startedNs() const { return started_; }

    // Reads until the output holds text (at most timeoutMs), then until it has been quiet for
    // quietMs; the clock at the last byte. False when the text never came.
    bool drainPast(const std::string& text, int timeoutMs, int quietMs, int64_t& lastNs) {
        std::string seen;
        const int64_t until = monotonicNs() + int64_t(timeoutMs) * 1'000'000;
        char buf[8192];
        while (seen.find(text) == std::string::npos) {
            const int64_t left = (until - monotonicNs()) / 1'000'000;
            if (left <= 0) return false;
            struct pollfd p {master_, POLLIN, 0};
            if (poll(&p, 1, static_cast<int>(left)) <= 0) return false;
            ssize_t n = read(master_, buf, sizeof buf);
            if (n <= 0) return false;
            seen.append(buf, static_cast<size_t>(n));
            lastNs = monotonicNs();
        }
        drain(quietMs, quietMs, &lastNs);
        return true;
    }

    // Output that the program makes on its own (the clock) is read and dropped for ms.
    void rest(int ms) {
        int64_t until = monotonicNs() + int64_t(ms) * 1'000'000;
        while (monotonicNs() < until) drain(static_cast<int>((until - monotonicNs()) / 1'000'000) + 1, 1);
    }

    int finish() {
        type("\x1bq");
        rest(200);
        type("Y");
        int status = 0;
        for (int i = 0; i < 300; ++i) {
            drain(10, 1);
            if (waitpid(pid_, &status, WNOHANG) == pid_) return status;
        }
        kill(pid_, SIGTERM);
        waitpid(pid_, &status, 0);
        return status;
    }

private:
    pid_t pid_ = -1;
    int master_ = -1;
    int64_t started_ = 0;
};

void report(const char* name, std::vector<double> v, const char* unit) {
    if (v.empty()) {
        std::printf("%s n=0\n", name);
        return;
    }
    std::sort(v.begin(), v.end());
    auto at = [&](double q) { return v[static_cast<size_t>(q * static_cast<double>(v.size() - 1) + 0.5)]; };
    std::printf("%s median=%.1f p10=%.1f p90=%.1f min=%.1f max=%.1f n=%zu %s\n", name, at(0.5), at(0.1), at(0.9),
                v.front(), v.back(), v.size(), unit);
}

// Start-up has drawn the main screen once output has been quiet for a while.
void settle(Child& c) {
    c.drain(3000, 300);
}

// One key and what it costs: CPU from before the write until the output has been quiet 3 ms.
void measureKey(Child& c, const std::string& key, std::vector<double>& us, std::vector<double>& bytes) {
    int64_t before = c.cpuNs();
    c.type(key);
    size_t n = c.drain(1000, 3);
    int64_t after = c.cpuNs();
    us.push_back(static_cast<double>(after - before) / 1000.0);
    bytes.push_back(static_cast<double>(n));
}

int keys(Child& c, int rounds, int pauseMs) {
    settle(c);
    std::vector<double> charUs, charBytes, backUs, backBytes;
    const std::string call = "VE3ABC";
    for (int r = 0; r < rounds; ++r) {
        for (char ch : call) {
            c.rest(pauseMs);
            measureKey(c, std::string(1, ch), charUs, charBytes);
        }
        for (size_t i = 0; i < call.size(); ++i) {
            c.rest(pauseMs);
            measureKey(c, "\x7f", backUs, backBytes);
        }
    }
    report("keystroke_char_cpu", charUs, "us");
    report("keystroke_char_bytes", charBytes, "bytes");
    report("keystroke_backspace_cpu", backUs, "us");
    report("keystroke_backspace_bytes", backBytes, "bytes");
    return 0;
}

std::string letters(int n) {
    std::string s(3, 'A');
    for (int i = 2; i >= 0; --i, n /= 26) s[i] = static_cast<char>('A' + n % 26);
    return s;
}

// A Canadian contact on a CW log takes the call and two Enters in the quick flow (the reports
// as offered, then the save); the pass after the last one redraws the main screen.
void typeContact(Child& c, int i, std::vector<double>* us, std::vector<double>* bytes) {
    std::string call = "VE3Y" + letters(i);
    for (char ch : call) {
        c.type(std::string(1, ch));
        c.drain(1000, 3);
    }
    c.type("\r");
    c.drain(1000, 20);
    int64_t before = c.cpuNs();
    c.type("\r");
    size_t n = c.drain(2000, 50);
    int64_t after = c.cpuNs();
    if (us) us->push_back(static_cast<double>(after - before) / 1000.0);
    if (bytes) bytes->push_back(static_cast<double>(n));
}

int contacts(Child& c, int count) {
    settle(c);
    std::vector<double> us, bytes;
    for (int i = 0; i < count; ++i) {
        c.rest(200);
        typeContact(c, i, &us, &bytes);
    }
    report("contact_pass_cpu", us, "us");
    report("contact_pass_bytes", bytes, "bytes");
    return 0;
}

int idle(Child& c, int seconds) {
    settle(c);
    int64_t cpu0 = c.cpuNs(), t0 = monotonicNs();
    size_t bytes = 0;
    int64_t until = t0 + int64_t(seconds) * 1'000'000'000;
    while (monotonicNs() < until) bytes += c.drain(static_cast<int>((until - monotonicNs()) / 1'000'000) + 1, 1);
    int64_t cpu1 = c.cpuNs(), t1 = monotonicNs();
    double share = 100.0 * static_cast<double>(cpu1 - cpu0) / static_cast<double>(t1 - t0);
    std::printf("idle_cpu share=%.3f %% cpu_ms=%.1f wall_s=%.1f bytes=%zu\n", share,
                static_cast<double>(cpu1 - cpu0) / 1e6, static_cast<double>(t1 - t0) / 1e9, bytes);
    return 0;
}

int memory(Child& c) {
    settle(c);
    std::string started = c.status("VmRSS");
    typeContact(c, 0, nullptr, nullptr);
    c.rest(300);
    std::printf("memory rss_after_start=%s rss_after_contact=%s hwm=%s\n", started.c_str(), c.status("VmRSS").c_str(),
                c.status("VmHWM").c_str());
    return 0;
}

// The first screen is drawn once its score box is; a start that repairs writes nothing before.
// Its bytes come in one burst: a short quiet ends it before the clock's next second or the
// call-sign help's box, filled in a moment later, are counted with it.
int start(Child& c) {
    int64_t last = 0;
    if (!c.drainPast("TOTAL SCORE", 30000, 40, last)) {
        std::fprintf(stderr, "the first screen did not come\n");
        return 1;
    }
    std::printf("start_wall median=%.1f n=1 ms\n", static_cast<double>(last - c.startedNs()) / 1e6);
    std::printf("start_cpu median=%.1f n=1 ms\n", static_cast<double>(c.cpuNs()) / 1e6);
    std::printf("start_cpu_all median=%.1f n=1 ms\n", static_cast<double>(c.allThreadsCpuNs()) / 1e6);
    return 0;
}

// One key that changes the log: CPU and wall time from the key to the last byte of the screen.
void measureChange(Child& c, const std::string& key, std::vector<double>& cpuMs, std::vector<double>& wallMs) {
    int64_t before = c.cpuNs(), sent = monotonicNs(), last = sent;
    c.type(key);
    c.drain(3000, 50, &last);
    cpuMs.push_back(static_cast<double>(c.cpuNs() - before) / 1e6);
    wallMs.push_back(static_cast<double>(last - sent) / 1e6);
}

int band(Child& c, int rounds) {
    settle(c);
    std::vector<double> awayCpu, awayWall, backCpu, backWall;
    for (int r = 0; r < rounds; ++r) {
        c.rest(200);
        measureChange(c, "\x1b[5~", awayCpu, awayWall);  // PgUp
        c.rest(200);
        measureChange(c, "\x1b[6~", backCpu, backWall);  // PgDn, back to the current log
    }
    report("band_change_back_cpu", backCpu, "ms");
    report("band_change_back_wall", backWall, "ms");
    report("band_change_away_cpu", awayCpu, "ms");
    return 0;
}

int usage() {
    std::fprintf(stderr,
                 "usage: bench_ptydrive keys ROUNDS PAUSE_MS | contact COUNT | idle SECONDS | memory | start | band ROUNDS"
                 " -- PROGRAM...\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    int dash = 1;
    while (dash < argc && std::strcmp(argv[dash], "--") != 0) ++dash;
    if (dash < 2 || dash + 1 >= argc) return usage();
    std::string mode = argv[1];
    auto arg = [&](int i) { return i < dash ? std::atoi(argv[i]) : -1; };
    Child c;
    if (!c.start(argv + dash + 1)) {
        std::perror("forkpty");
        return 1;
    }
    int rc;
    if (mode == "keys" && arg(2) > 0 && arg(3) >= 0)
        rc = keys(c, arg(2), arg(3));
    else if (mode == "contact" && arg(2) > 0)
        rc = contacts(c, arg(2));
    else if (mode == "idle" && arg(2) > 0)
        rc = idle(c, arg(2));
    else if (mode == "memory")
        rc = memory(c);
    else if (mode == "start")
        rc = start(c);
    else if (mode == "band" && arg(2) > 0)
        rc = band(c, arg(2));
    else
        rc = usage();
    int status = c.finish();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "the program did not end cleanly (status %d)\n", status);
        if (rc == 0) rc = 1;
    }
    return rc;
}
