// The libraries a device needs (hamlib, ALSA, libcurl, libmosquitto) are loaded with dlopen
// when the device is first used, so that a logger without them starts small.
#pragma once

#include <dlfcn.h>

namespace dynlib {

// The function called name in library, as F; false when the library has none.
template <typename F>
bool symbol(void* library, const char* name, F& out) {
    out = reinterpret_cast<F>(dlsym(library, name));
    return out != nullptr;
}

}  // namespace dynlib
