// Tones on the sound card through ALSA, whose "default" device also reaches PulseAudio and
// PipeWire through their plugins.
#pragma once

#include <memory>
#include <string>

#include "platform/toneplayer.h"

namespace snd {

// Opens an ALSA playback device by name ("default", "null", "hw:1,0", ...); null with the
// reason when it does not open or does not take our format.
std::unique_ptr<Sink> openAlsa(const std::string& device, std::string& error);

}  // namespace snd
