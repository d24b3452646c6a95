/*
 * Loads ALSA at run time and hands out one shared table of its functions, or the reason there is
 * none. The first call to alsa() does the loading; later calls get the same pointer, or the same
 * stored failure, without a second attempt.
 */
#include "platform/alsalib.h"

#include "platform/dynlib.h"

namespace snd {
namespace {

// ALSA reports its troubles on stderr, which is the terminal the programs draw on; they come
// back to us as error codes anyway.
void quiet(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

const Alsa* alsa(std::string& error) {
    static std::string failure;
    // A static local is initialised once while other threads wait for it, so failure is written
    // only in here and is complete before it is read below.
    static const Alsa* loaded = []() -> const Alsa* {
        void* lib = dlopen(KESTREL_ALSA_SONAME, RTLD_NOW | RTLD_LOCAL);
        if (lib == nullptr) {
            const char* why = dlerror();
            failure = std::string("cannot load ALSA (") + (why ? why : KESTREL_ALSA_SONAME) + ")";
            return nullptr;
        }
        static Alsa a;
        // The chain stops at the first name not found, so a table with gaps is not handed out.
        bool ok = dynlib::symbol(lib, "snd_pcm_open", a.pcmOpen) && dynlib::symbol(lib, "snd_pcm_close", a.pcmClose) &&
                  dynlib::symbol(lib, "snd_pcm_set_params", a.setParams) && dynlib::symbol(lib, "snd_pcm_hw_free", a.hwFree) &&
                  dynlib::symbol(lib, "snd_pcm_writei", a.writei) && dynlib::symbol(lib, "snd_pcm_readi", a.readi) &&
                  dynlib::symbol(lib, "snd_pcm_wait", a.wait) && dynlib::symbol(lib, "snd_pcm_recover", a.recover) &&
                  dynlib::symbol(lib, "snd_pcm_state", a.state) && dynlib::symbol(lib, "snd_pcm_start", a.start) &&
                  dynlib::symbol(lib, "snd_pcm_drop", a.drop) && dynlib::symbol(lib, "snd_pcm_prepare", a.prepare) &&
                  dynlib::symbol(lib, "snd_pcm_delay", a.delay) && dynlib::symbol(lib, "snd_strerror", a.strerror) &&
                  dynlib::symbol(lib, "snd_lib_error_set_handler", a.setErrorHandler);
        if (!ok) {
            failure = "the ALSA found (" KESTREL_ALSA_SONAME ") lacks a function the programs need";
            return nullptr;
        }
        // Done before the table is returned, so that a caller's first device open is already
        // quiet.
        a.setErrorHandler(quiet);
        return &a;
    }();
    if (loaded == nullptr) error = failure;
    return loaded;
}

}  // namespace snd
