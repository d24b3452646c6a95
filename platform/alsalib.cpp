#include "platform/alsalib.h"

#include <dlfcn.h>

namespace snd {
namespace {

// ALSA reports its troubles on stderr, which is the terminal the programs draw on; they come
// back to us as error codes anyway.
void quiet(const char*, int, const char*, int, const char*, ...) {}

template <typename F>
bool symbol(void* library, const char* name, F& out) {
    out = reinterpret_cast<F>(dlsym(library, name));
    return out != nullptr;
}

}  // namespace

const Alsa* alsa(std::string& error) {
    static std::string failure;
    static const Alsa* loaded = []() -> const Alsa* {
        void* lib = dlopen(KESTREL_ALSA_SONAME, RTLD_NOW | RTLD_LOCAL);
        if (lib == nullptr) {
            const char* why = dlerror();
            failure = std::string("cannot load ALSA (") + (why ? why : KESTREL_ALSA_SONAME) + ")";
            return nullptr;
        }
        static Alsa a;
        bool ok = symbol(lib, "snd_pcm_open", a.pcmOpen) && symbol(lib, "snd_pcm_close", a.pcmClose) &&
                  symbol(lib, "snd_pcm_set_params", a.setParams) && symbol(lib, "snd_pcm_hw_free", a.hwFree) &&
                  symbol(lib, "snd_pcm_writei", a.writei) && symbol(lib, "snd_pcm_readi", a.readi) &&
                  symbol(lib, "snd_pcm_wait", a.wait) && symbol(lib, "snd_pcm_recover", a.recover) &&
                  symbol(lib, "snd_pcm_state", a.state) && symbol(lib, "snd_pcm_start", a.start) &&
                  symbol(lib, "snd_pcm_drop", a.drop) && symbol(lib, "snd_pcm_prepare", a.prepare) &&
                  symbol(lib, "snd_pcm_delay", a.delay) && symbol(lib, "snd_strerror", a.strerror) &&
                  symbol(lib, "snd_lib_error_set_handler", a.setErrorHandler);
        if (!ok) {
            failure = "the ALSA found (" KESTREL_ALSA_SONAME ") lacks a function the programs need";
            return nullptr;
        }
        a.setErrorHandler(quiet);
        return &a;
    }();
    if (loaded == nullptr) error = failure;
    return loaded;
}

}  // namespace snd
