/*
 * Plays the radio's end of a pseudo-terminal whose other end hamlib opens. The base class's thread
 * in run() reads bytes, delays each to the speed of the line, hands it to the subclass's take()
 * and transmits what answer() has queued. Ts850 and Ic735 gather the bytes into commands, which
 * read or change the VFOs. The test's thread changes the same VFOs through tune(), setMode() and
 * useVfo(), so m_ guards them and both output queues. A subclass starts the thread once it is
 * built and stops it before it is destroyed.
 */
#include "tests/support/serialradio.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace serialradio {
namespace {

// With no bytes coming in, the thread looks at stop_ and at the unasked frames about this often.
constexpr int idlePollMs = 2;

// The Kenwood's mode digits in the order of its manual, 1 to 9 (8 is unused).
constexpr const char* kenwoodModes[] = {"", "LSB", "USB", "CW", "FM", "AM", "RTTY", "CWR", "", "RTTYR"};
// CI-V mode bytes 00 to 05.
constexpr const char* icomModes[] = {"LSB", "USB", "AM", "CW", "RTTY", "FM"};

// Gives a mode's place in a table, or -1; "RTTY" is 6 for the Kenwood and 4 for the Icom. Empty
// names mark unused places and must not match a VFO whose mode is empty.
template <size_t N>
int indexOf(const char* const (&names)[N], const std::string& mode) {
    for (size_t i = 0; i < N; ++i)
        if (mode == names[i] && *names[i] != '\0') return static_cast<int>(i);
    return -1;
}

// One decimal digit to each half byte: 25 becomes 0x25, and fromBcd(0x25) is 25 again. The value
// must lie in 0 to 99.
uint8_t bcd(int64_t twoDigits) { return static_cast<uint8_t>((twoDigits / 10) << 4 | (twoDigits % 10)); }
int64_t fromBcd(uint8_t b) { return (b >> 4) * 10 + (b & 0x0f); }

constexpr uint8_t preamble = 0xfe, endOfMessage = 0xfd, accepted = 0xfb, refused = 0xfa;
constexpr uint8_t icomAddress = 0x04, everyone = 0x00;

}  // namespace

// ---- The line -----------------------------------------------------------------------------

Radio::Radio(int baud, int bitsPerByte, bool busEcho)
    : baud_(baud),
      byteTime_(std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(double(bitsPerByte) / baud))),
      busEcho_(busEcho) {
    int m = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    char name[128] = {0};
    if (m < 0 || grantpt(m) != 0 || unlockpt(m) != 0 || ptsname_r(m, name, sizeof name) != 0) {
        // The text is made before close(), which may change errno.
        why_ = std::string("no pseudo-terminal: ") + std::strerror(errno);
        if (m >= 0) close(m);
        return;
    }
    slave_ = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave_ < 0) {
        why_ = std::string("cannot open ") + name + ": " + std::strerror(errno);
        close(m);
        return;
    }
    // A serial line passes bytes as they are: no echo, no line editing, until hamlib sets its own.
    termios t{};
    tcgetattr(slave_, &t);
    cfmakeraw(&t);
    tcsetattr(slave_, TCSANOW, &t);
    // Set last, since ok() looks at master_: after a failure above it stays -1 and start() makes
    // no thread.
    master_ = m;
    device_ = name;
}

Radio::~Radio() {
    stop();
    if (slave_ >= 0) close(slave_);
    if (master_ >= 0) close(master_);
}

// The thread calls take() and midCommand(), pure virtual here, so it may run only once the
// subclass is built.
void Radio::start() {
    if (ok()) thread_ = std::thread([this] { run(); });
}

// Runs twice for each radio: first from the subclass's destructor, while take() and its buffer
// still exist, then from ~Radio(), where there is nothing left to join. A frame being transmitted
// is finished before the thread sees stop_.
void Radio::stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
}

void Radio::tune(int64_t hz) {
    std::lock_guard lock(m_);
    vfos_[current_].hz = hz;
    frontPanelChanged(true, false);
}

void Radio::setMode(const std::string& mode) {
    std::lock_guard lock(m_);
    vfos_[current_].mode = mode;
    frontPanelChanged(false, true);
}

void Radio::useVfo(char vfo) {
    std::lock_guard lock(m_);
    // Any letter but 'B' selects VFO A. Frequency and mode are both reported, as the two VFOs may
    // differ in either.
    current_ = vfo == 'B' ? 1 : 0;
    frontPanelChanged(true, true);
}

void Radio::fault(Fault f) {
    std::lock_guard lock(m_);
    // run() reads the fault anew for each byte, so an answer already on its way out goes on
    // unchanged.
    fault_ = f;
}

int64_t Radio::hz() const {
    std::lock_guard lock(m_);
    return vfos_[current_].hz;
}

std::string Radio::mode() const {
    std::lock_guard lock(m_);
    return vfos_[current_].mode;
}

void Radio::answer(std::string bytes) { answers_ += bytes; }

void Radio::sendUnasked(int kind, std::string bytes) {
    // A replaced frame keeps its place in the queue, which thus holds at most one frame of each
    // kind.
    for (auto& [k, b] : unasked_)
        if (k == kind) {
            b = std::move(bytes);
            return;
        }
    unasked_.emplace_back(kind, std::move(bytes));
}

// Each byte leaves when the line has carried the one before it.
void Radio::transmit(const std::string& bytes) {
    for (char c : bytes) {
        // A byte starts when the line is free, or now if it has been idle. At 4800 baud and 11
        // bits a byte takes about 2.3 ms, so the 14 bytes of "FA00007025000;" take about 32 ms.
        lineFree_ = std::max(lineFree_, Clock::now()) + byteTime_;
        std::this_thread::sleep_until(lineFree_);
        if (write(master_, &c, 1) != 1 && errno != EAGAIN) return;
    }
}

void Radio::run() {
    // When the computer's bytes have come down the line; on a bus the radio's own share it.
    Clock::time_point inFree{};
    // A fixed seed, so that the garbage follows the same sequence in each run.
    uint32_t noise = 12345;
    while (!stop_) {
        pollfd p{master_, POLLIN, 0};
        if (poll(&p, 1, idlePollMs) > 0 && (p.revents & POLLIN)) {
            uint8_t buf[256];
            ssize_t n = read(master_, buf, sizeof buf);
            const Clock::time_point now = Clock::now();
            for (ssize_t i = 0; i < n && !stop_; ++i) {
                // One read() can bring many bytes at once; each is still due one byte time after
                // the one before. At 1200 baud and 10 bits, three bytes read together arrive about
                // 8.3, 16.7 and 25 ms later. On a bus they also wait for the radio's own sending
                // to end.
                inFree = std::max(busEcho_ ? std::max(inFree, lineFree_) : inFree, now) + byteTime_;
                std::this_thread::sleep_until(inFree);
                if (busEcho_) lineFree_ = inFree;
                std::string out;
                Fault f;
                {
                    std::lock_guard lock(m_);
                    f = fault_;
                    // Skipped before take(), so a command sent into the silence is neither carried
                    // out nor counted.
                    if (f == Fault::silent) continue;
                    // On a bus the byte is heard back as it is sent.
                    if (busEcho_ && write(master_, &buf[i], 1) != 1) continue;
                    take(buf[i]);
                    // Taken out under the lock but sent after it is released: transmit() sleeps
                    // for each byte, and the test's calls would wait all that time for m_.
                    out.swap(answers_);
                    // What the radio had queued to send unasked goes out before its answer.
                    if (!out.empty())
                        while (!unasked_.empty()) {
                            // Going from the back of the queue and inserting at the front keeps
                            // the order: frames F, M and answer A give MA, then FMA.
                            out.insert(0, unasked_.back().second);
                            unasked_.pop_back();
                        }
                }
                if (f == Fault::garbage)
                    for (char& c : out) c = static_cast<char>((noise = noise * 1103515245u + 12345u) >> 16);
                transmit(out);
            }
            continue;
        }
        std::string frame;
        {
            std::lock_guard lock(m_);
            if (unasked_.empty() || midCommand()) continue;
            frame = std::move(unasked_.front().second);
            unasked_.pop_front();
            // The frame is already off the queue here, so what the radio would have said during
            // the silence is lost, not sent late.
            if (fault_ == Fault::silent) continue;
        }
        transmit(frame);
    }
}

// ---- Kenwood TS-850 -----------------------------------------------------------------------

Ts850::Ts850() : Radio(4800, 11, false) {
    vfos_[0] = {7'025'000, "CW"};
    vfos_[1] = {14'250'000, "USB"};
    start();
}

Ts850::~Ts850() { stop(); }

// The command is run without its ';'. Bytes that are not printable ASCII are dropped, and so is
// what comes after 64 characters, which bounds the buffer if no ';' arrives. Unknown and empty
// commands count too.
void Ts850::take(uint8_t byte) {
    if (byte == ';') {
        run(command_);
        command_.clear();
        counted();
    } else if (byte >= 0x20 && byte < 0x7f && command_.size() < 64) {
        command_ += static_cast<char>(byte);
    }
}

// Fields have fixed widths: 7025000 goes out as 00007025000, and CW on VFO A as the digits 3 and
// 0. A mode missing from the table gives 0.
std::string Ts850::info() const {
    const Vfo& v = vfos_[current_];
    char text[64];
    std::snprintf(text, sizeof text, "IF%011lld     +0000000000%c%d00000 ;", static_cast<long long>(v.hz),
                  '0' + std::max(0, indexOf(kenwoodModes, v.mode)), current_);
    return text;
}

void Ts850::run(const std::string& c) {
    // A bare name reads and a name with an argument sets: "FA" is answered with VFO A's frequency,
    // while "FA00014250000" sets it to 14,250,000 Hz without an answer.
    const std::string name = c.substr(0, 2), arg = c.size() > 2 ? c.substr(2) : "";
    auto frequency = [&](int vfo) {
        if (arg.empty()) {
            countedFrequencyRead();
            char text[32];
            std::snprintf(text, sizeof text, "%s%011lld;", name.c_str(), static_cast<long long>(vfos_[vfo].hz));
            answer(text);
        } else {
            vfos_[vfo].hz = std::atoll(arg.c_str());
        }
    };
    if (name == "FA") {
        frequency(0);
    } else if (name == "FB") {
        frequency(1);
    } else if (name == "MD") {
        if (arg.empty())
            answer("MD" + std::to_string(std::max(0, indexOf(kenwoodModes, vfos_[current_].mode))) + ";");
        else if (int m = arg[0] - '0'; m >= 1 && m <= 9 && *kenwoodModes[m] != '\0')
            vfos_[current_].mode = kenwoodModes[m];
        else
            answer("?;");
    } else if (name == "IF" && arg.empty()) {
        answer(info());
    } else if (name == "FR" || name == "FT") {
        // Without split, receiving and transmitting are on the one VFO in use.
        if (arg.empty())
            answer(name + std::to_string(current_) + ";");
        else if (arg == "0" || arg == "1")
            current_ = arg[0] - '0';
        else
            answer("?;");
    } else if (name == "FL") {
        // The 8.83 MHz and 455 kHz filters in use, as the mode chose them: 2.7 kHz for SSB,
        // 500 Hz for CW and RTTY, 6 kHz for AM, 12 kHz for FM.
        const std::string& m = vfos_[current_].mode;
        // The same three digits go out twice, once for each filter: CW gives "FL009009;".
        const char* f = m == "AM" ? "005" : m == "FM" ? "002" : m == "LSB" || m == "USB" ? "007" : "009";
        if (arg.empty()) answer("FL" + std::string(f) + f + ";");
    } else if (name == "ID" && arg.empty()) {
        answer("ID009;");
    } else if (name == "AI") {
        // Setting it is taken without an answer or an effect, and reading it still gives 0.
        if (arg.empty()) answer("AI0;");
    } else {
        answer("?;");
    }
}

// ---- Icom IC-735 --------------------------------------------------------------------------

Ic735::Ic735() : Radio(1200, 10, true) {
    vfos_[0] = {7'025'000, "CW"};
    vfos_[1] = {14'250'000, "USB"};
    start();
}

Ic735::~Ic735() { stop(); }

void Ic735::transceive(bool on) {
    // Frames queued before transceive was turned off still go out.
    std::lock_guard lock(m_);
    transceive_ = on;
}

std::string Ic735::frame(uint8_t to, uint8_t cmd, const std::string& data) const {
    std::string f{char(preamble), char(preamble), char(to), char(icomAddress), char(cmd)};
    return f + data + char(endOfMessage);
}

namespace {
// Four bytes, lowest digits first: 7,025,000 Hz becomes 00 50 02 07. Digits from 100 MHz upwards
// do not fit and are left out.
std::string frequencyBytes(int64_t hz) {
    std::string d;
    for (int i = 0; i < 4; ++i, hz /= 100) d += char(bcd(hz % 100));
    return d;
}
}  // namespace

// The command byte doubles as the kind, so a frequency frame and a mode frame can wait side by
// side. Changes made by the computer's own commands do not come through here and send nothing
// unasked.
void Ic735::frontPanelChanged(bool frequency, bool mode) {
    if (!transceive_) return;
    const Vfo& v = vfos_[current_];
    if (frequency) sendUnasked(0x00, frame(everyone, 0x00, frequencyBytes(v.hz)));
    if (mode) sendUnasked(0x01, frame(everyone, 0x01, std::string(1, char(std::max(0, indexOf(icomModes, v.mode))))));
}

void Ic735::take(uint8_t byte) {
    // Bytes outside a frame are skipped until a preamble. One that grows past 32 bytes without its
    // end is thrown away; otherwise midCommand() would stay true and hold back the unasked frames.
    if (frame_.empty() && byte != preamble) return;
    frame_ += static_cast<char>(byte);
    if (byte == endOfMessage) {
        run(frame_);
        frame_.clear();
    } else if (frame_.size() > 32) {
        frame_.clear();
    }
}

void Ic735::run(const std::string& f) {
    // FE FE to from command data... FD
    if (f.size() < 6 || uint8_t(f[1]) != preamble || uint8_t(f[2]) != icomAddress) return;
    // Frames for other addresses on the bus have been left by now, uncounted and unanswered.
    counted();
    const uint8_t from = uint8_t(f[3]), cmd = uint8_t(f[4]);
    // Five bytes stand before the data and one after: a frame of 10 bytes carries 4.
    const std::string data = f.substr(5, f.size() - 6);
    Vfo& v = vfos_[current_];
    auto reply = [&](uint8_t c, const std::string& d) { answer(frame(from, c, d)); };
    auto done = [&](bool good) { answer(frame(from, good ? accepted : refused, "")); };
    switch (cmd) {
        case 0x03:
            countedFrequencyRead();
            reply(0x03, frequencyBytes(v.hz));
            break;
        case 0x04: reply(0x04, std::string{char(std::max(0, indexOf(icomModes, v.mode))), char(0x01)}); break;
        case 0x05:
            if (data.size() != 4) return done(false);
            v.hz = 0;
            // From the highest digits down: 00 50 02 07 builds up 7, 702, 70250 and 7025000.
            for (int i = 3; i >= 0; --i) v.hz = v.hz * 100 + fromBcd(uint8_t(data[size_t(i)]));
            return done(true);
        case 0x06:
            // Also keeps the index within icomModes, which has places 0 to 5.
            if (data.empty() || uint8_t(data[0]) > 5) return done(false);
            v.mode = icomModes[uint8_t(data[0])];
            return done(true);
        case 0x07:
            if (data.size() != 1 || uint8_t(data[0]) > 1) return done(false);
            current_ = uint8_t(data[0]);
            return done(true);
        default: done(false);
    }
}

}  // namespace serialradio
