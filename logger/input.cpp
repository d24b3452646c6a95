#include "logger/input.h"

namespace logger {

std::optional<kb::Key> readKey(LoggerState& st) {
    auto k = plat::inkey(st.io);
    if (k) return kb::upper(*k);
    return std::nullopt;
}

std::optional<kb::Key> waitKey(LoggerState& st) {
    while (!st.io.stopping())
        if (auto k = readKey(st)) return k;
    return std::nullopt;
}

int keyValue(kb::Key k) { return (!k.extended() && k.ch >= '1' && k.ch <= '9') ? k.ch - '0' : 0; }

}  // namespace logger
