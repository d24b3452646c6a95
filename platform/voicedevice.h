// The voice keyer of the real program: a thread of its own reads the WAV file, keys the PTT,
// feeds the output device in time and lets the PTT go when the message ends, is stopped,
// fails, or the keyer is closed; it records from the input device the same way. Output and
// input are ALSA devices, opened through platform/alsalib.h when first used, or WAV files.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/voice.h"

namespace voice {

// Where messages play; used from the keyer's thread only.
class Output {
public:
    virtual ~Output() = default;
    // The format of what follows; false, with error, when the device cannot take it.
    virtual bool configure(int rate, int channels, std::string& error) = 0;
    // Takes interleaved samples, waiting while the device is full; false, with error, on failure.
    virtual bool write(std::span<const int16_t> samples, std::string& error) = 0;
    // What was taken and is still to be heard, in milliseconds.
    virtual int64_t pendingMs() = 0;
    // Drops what is still to be heard.
    virtual void drop() = 0;
};

// Where recordings come from: mono 16-bit samples at the rate given.
class Input {
public:
    virtual ~Input() = default;
    // Up to want samples, waiting for them; false, with error, on failure.
    virtual bool read(std::vector<int16_t>& out, size_t want, std::string& error) = 0;
};

inline constexpr int recordRate = 48000;

// "wav:FILE" or an ALSA device name; null with error when it does not open.
std::unique_ptr<Output> openOutput(const std::string& setting, std::string& error);
std::unique_ptr<Input> openInput(const std::string& setting, std::string& error);

struct Devices {
    std::string output = "default";
    std::string input = "default";
    // Makers of the devices; unset: openOutput and openInput with the names above.
    std::function<std::unique_ptr<Output>(std::string& error)> makeOutput;
    std::function<std::unique_ptr<Input>(std::string& error)> makeInput;
};

// The voice keyer; ptt may be null (the radio's VOX).
std::unique_ptr<VoiceKeyer> openVoice(Devices devices, std::unique_ptr<Ptt> ptt);

// The radio's PTT through what keys it (the radio the platform has open, looked up each time).
std::unique_ptr<Ptt> radioPtt(std::function<void(bool)> key, std::string description);
// cwdaemon's PTT command (Esc a1, Esc a0) over UDP.
std::unique_ptr<Ptt> cwdaemonPtt(const std::string& host, int port);

}  // namespace voice
