// Arbitrary bytes at arbitrary times into the key decoder: it must never crash, never take
// more than it has room for, and never give more keys than bytes it took.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/keydecode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    keydec::Decoder d;
    int64_t now = 0;
    int64_t latest = INT64_MIN;  // the latest time bytes came in; times may go backwards
    size_t taken = 0, keys = 0;
    size_t i = 0;
    // Each step is an opcode byte: its low two bits choose the action, the rest is its size.
    while (i < size) {
        uint8_t op = data[i++];
        size_t arg = op >> 2;
        switch (op & 3) {
        case 0:
            // The clock may be anything a caller passes, so it wraps instead of overflowing.
            now = static_cast<int64_t>(static_cast<uint64_t>(now) + arg);
            break;
        case 1:
            if (size - i >= sizeof now) {
                std::memcpy(&now, data + i, sizeof now);
                i += sizeof now;
            }
            break;
        case 2: {
            size_t n = arg < size - i ? arg : size - i;
            size_t room = d.room();
            size_t t = d.feed(std::string_view(reinterpret_cast<const char*>(data + i), n), now);
            if (t > room || t > n) std::abort();
            taken += t;
            if (now > latest) latest = now;
            i += n;
            break;
        }
        default:
            while (d.next(now)) ++keys;
            if (d.settleAt() && !d.pending()) std::abort();
            break;
        }
    }
    while (d.next(now)) ++keys;
    if (latest < INT64_MAX - 1000) {
        while (d.next(latest + 1000)) ++keys;
        if (d.pending()) std::abort();
    }
    if (keys > taken) std::abort();
    return 0;
}
