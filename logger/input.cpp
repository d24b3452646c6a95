/*
 * Layers the key reads: one upper-cased poll that also reports to the voice keys, a filter
 * dropping pasted characters, and a loop over both.
 */
#include "logger/input.h"

#include "logger/voicekeys.h"

namespace logger {

std::optional<kb::Key> readKey(LoggerState& st) {
    auto k = plat::inkey(st.io);
    if (!k) return std::nullopt;
    voiceKeyPressed(st);
    return kb::upper(*k);
}

std::optional<kb::Key> readTypedKey(LoggerState& st) {
    auto k = readKey(st);
    if (k && k->pasted) return std::nullopt;
    return k;
}

std::optional<kb::Key> waitKey(LoggerState& st) {
    while (!st.io.stopping())
        if (auto k = readTypedKey(st)) return k;
    return std::nullopt;
}

void forgetTypeahead(LoggerState& st) { st.io.discardTypeahead(); }

// '7' gives 7; '0' gives 0, just as a letter does.
int keyValue(kb::Key k) { return (!k.extended() && k.ch >= '1' && k.ch <= '9') ? k.ch - '0' : 0; }

}  // namespace logger
