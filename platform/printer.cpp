/*
 * Replaces control bytes one for one, so the length never changes; the two public functions differ
 * only in whether CR, LF and FF survive.
 */
#include "platform/printer.h"

namespace plat {
namespace {

// The parameter is unsigned so that the C1 range compares correctly.
bool isControl(unsigned char c) { return c < 0x20 || c == 0x7f || (c >= 0x80 && c <= 0x9f); }

bool isLayout(char c) { return c == '\r' || c == '\n' || c == '\f'; }

std::string replaced(std::string_view bytes, bool keepLayout) {
    std::string out(bytes);
    for (char& c : out)
        if (isControl(static_cast<unsigned char>(c)) && !(keepLayout && isLayout(c))) c = unprintable;
    return out;
}

}  // namespace

std::string printable(std::string_view text) { return replaced(text, false); }

std::string printerBytes(std::string_view bytes) { return replaced(bytes, true); }

}  // namespace plat
