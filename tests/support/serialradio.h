// Transceivers on a pseudo-terminal, for the tests that reach a serial radio through hamlib: a
// Kenwood TS-850 (ASCII commands ended by ';', two VFOs) and an Icom IC-735 (CI-V frames with
// the bus echo, BCD frequencies, and the frames it sends unasked while its dial turns). Each
// answers at its serial speed, byte by byte, from a thread of its own; the test turns the dial,
// changes the mode or the VFO, and pulls the cable or garbles the line.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

namespace serialradio {

enum class Fault {
    none,
    silent,   // the cable pulled: nothing comes back, not even the bus echo
    garbage,  // every answer replaced by line noise of the same length
};

class Radio {
public:
    virtual ~Radio();
    Radio(const Radio&) = delete;
    Radio& operator=(const Radio&) = delete;

    bool ok() const { return master_ >= 0; }
    const std::string& why() const { return why_; }
    // The device hamlib opens: /dev/pts/N.
    const std::string& device() const { return device_; }
    int baud() const { return baud_; }

    // The dial of the VFO in use, its mode (hamlib's names: LSB USB CW FM AM RTTY), the VFO in
    // use ('A' or 'B'), as the operator sets them on the front panel.
    void tune(int64_t hz);
    void setMode(const std::string& mode);
    void useVfo(char vfo);
    void fault(Fault f);

    // The frequency and mode of the VFO in use, as the radio has them now.
    int64_t hz() const;
    std::string mode() const;
    // How many commands the radio has answered (or taken) since it was made, and how many of
    // them asked its frequency: one for each reading hamlib takes.
    int commands() const { return commands_.load(); }
    int frequencyReads() const { return frequencyReads_.load(); }

protected:
    // bitsPerByte: the start bit, the data bits and the stop bits of one byte on the line.
    // busEcho: one wire for both directions, as CI-V is: every byte sent comes back, and the
    // radio and the computer take turns.
    Radio(int baud, int bitsPerByte, bool busEcho);
    // Starts the radio's thread; the last line of a subclass's constructor.
    void start();
    // Stops the thread; the first line of a subclass's destructor.
    void stop();

    struct Vfo {
        int64_t hz = 0;
        std::string mode;
    };
    // One byte from the computer, at the moment it has arrived down the line; the radio's
    // thread, with m_ held. Answers go through answer().
    virtual void take(uint8_t byte) = 0;
    // True while a command is half received: the radio does not start a frame of its own then.
    virtual bool midCommand() const = 0;
    // The dial or the mode moved on the front panel (m_ held).
    virtual void frontPanelChanged(bool frequency, bool mode) { (void)frequency, (void)mode; }

    void answer(std::string bytes);  // queued to go out after the byte being taken
    // Queued to go out when the line is free, in place of one of the same kind not yet sent: a
    // dial turned faster than the line carries its frames sends where it is now, not where it was.
    void sendUnasked(int kind, std::string bytes);
    void counted() { ++commands_; }
    void countedFrequencyRead() { ++frequencyReads_; }

    mutable std::mutex m_;
    Vfo vfos_[2];
    int current_ = 0;  // 0: VFO A, 1: VFO B

private:
    using Clock = std::chrono::steady_clock;
    void run();
    void transmit(const std::string& bytes);

    int baud_;
    Clock::duration byteTime_;
    bool busEcho_;
    int master_ = -1;
    int slave_ = -1;  // kept open, so that the line stays up while hamlib closes and reopens it
    std::string device_;
    std::string why_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<int> commands_{0};
    std::atomic<int> frequencyReads_{0};
    Fault fault_ = Fault::none;
    std::string answers_;                 // m_ held
    std::deque<std::pair<int, std::string>> unasked_;  // m_ held
    Clock::time_point lineFree_{};        // the radio's thread only
};

// Kenwood TS-850 at 4800 baud, 8 data bits and 2 stop bits: FA, FB, MD, IF, FR, FT, FL, ID, AI;
// anything else is answered "?;".
class Ts850 final : public Radio {
public:
    Ts850();
    ~Ts850() override;

private:
    void take(uint8_t byte) override;
    bool midCommand() const override { return !command_.empty(); }
    void run(const std::string& command);
    std::string info() const;

    std::string command_;
};

// Icom IC-735 at 1200 baud on CI-V, address 04h, frequencies in 4 BCD bytes. In transceive (its
// usual setting), each move of the dial and each change of mode is sent unasked to all (00h).
class Ic735 final : public Radio {
public:
    Ic735();
    ~Ic735() override;

    void transceive(bool on);

private:
    void take(uint8_t byte) override;
    bool midCommand() const override { return !frame_.empty(); }
    void frontPanelChanged(bool frequency, bool mode) override;
    void run(const std::string& frame);
    std::string frame(uint8_t to, uint8_t cmd, const std::string& data) const;

    std::string frame_;
    bool transceive_ = true;
};

}  // namespace serialradio
