// The keyer of a K1EL WinKeyer (2 or 3, or a clone) on a serial port, through its host protocol
// at 1200 baud, 8 data bits, no parity, 2 stop bits:
//   open      the port through termios, an echo test (00 04 55, answered 55), host mode
//             (00 02, answered with the keyer's version), the speed pot's range (05 MIN RANGE 00),
//             the PTT lead and tail (04 LEAD TAIL, in 10 ms), the speed (02 WPM), and a reading
//             of the pot (07);
//   sending   the text itself, in capitals; 0A clears the keyer's buffer (abort);
//   close     0A, then 00 03 (host mode off).
// The keyer speaks by itself: a status byte (11xx xxxx: 04 busy, 02 a paddle broke in) when
// its state changes, and a pot byte (10vv vvvv, MIN + v WPM) when the speed pot is turned.
// Nothing here waits: the port is non-blocking and poll() takes what has arrived. A keyer that
// goes away (unplugged) is said once, tried again every second and said once when it is back.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "platform/keyer.h"

namespace cw {

class WinKeyer final : public Keyer {
public:
    // Milliseconds of a clock that only goes forward.
    using Clock = std::function<int64_t()>;
    static constexpr int potMinWpm = 10;
    static constexpr int potRangeWpm = 40;
    static constexpr int pttLeadTens = 4;   // 40 ms before the first element
    static constexpr int pttTailTens = 10;  // 100 ms after the last
    static constexpr int64_t answerMs = 1000;  // for the echo and the host mode to be answered
    static constexpr int64_t retryMs = 1000;   // between attempts to reach a keyer that is away

    explicit WinKeyer(std::string device, Clock clock = {});
    ~WinKeyer() override;
    WinKeyer(const WinKeyer&) = delete;
    WinKeyer& operator=(const WinKeyer&) = delete;

    void send(std::string_view text) override;
    void setSpeed(int wpm) override;
    int speed() const override { return wpm_; }
    void abort() override;
    bool sending() const override { return sending_; }
    void poll() override;
    bool takeBreakIn() override;
    Link link() const override { return link_; }
    std::string takeNotice() override { return std::exchange(notice_, {}); }
    std::string describe() const override;

private:
    enum class Step { closed, echo, hostOpen, ready };

    void tryOpen(int64_t now);
    void heard(unsigned char b, int64_t now);
    void lost(const std::string& why);
    bool write(std::string_view bytes);

    std::string device_;
    Clock clock_;
    int fd_ = -1;
    Step step_ = Step::closed;
    Link link_ = Link::waiting;
    bool everUp_ = false;
    bool toldAway_ = false;
    int64_t deadlineMs_ = 0;
    int64_t nextTryMs_ = 0;
    int version_ = 0;
    int wpm_ = defaultWpm;
    int potWpm_ = 0;  // the pot as last read; 0 before the first reading
    bool sending_ = false;
    bool busySeen_ = false;
    int64_t sendingUntilMs_ = 0;
    bool breakIn_ = false;
    std::string problem_;
    std::string notice_;
};

}  // namespace cw
