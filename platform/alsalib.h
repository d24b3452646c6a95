// ALSA's library, opened with dlopen the first time a sound device is: a logger whose tones are
// off or ring the bell, and that plays no voice messages, never loads it (nor the plugins and
// configuration it reads), which keeps such a logger small.
#pragma once

#include <alsa/asoundlib.h>

#include <string>

namespace snd {

// The functions of ALSA the programs use, taken from the library these headers describe.
struct Alsa {
    decltype(&::snd_pcm_open) pcmOpen;
    decltype(&::snd_pcm_close) pcmClose;
    decltype(&::snd_pcm_set_params) setParams;
    decltype(&::snd_pcm_hw_free) hwFree;
    decltype(&::snd_pcm_writei) writei;
    decltype(&::snd_pcm_readi) readi;
    decltype(&::snd_pcm_wait) wait;
    decltype(&::snd_pcm_recover) recover;
    decltype(&::snd_pcm_state) state;
    decltype(&::snd_pcm_start) start;
    decltype(&::snd_pcm_drop) drop;
    decltype(&::snd_pcm_prepare) prepare;
    decltype(&::snd_pcm_delay) delay;
    decltype(&::snd_strerror) strerror;
    decltype(&::snd_lib_error_set_handler) setErrorHandler;
};

// The library, loaded once and its messages to standard error silenced; null with error saying
// why when it cannot be loaded. Safe to call from any thread.
const Alsa* alsa(std::string& error);

}  // namespace snd
