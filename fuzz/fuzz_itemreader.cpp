// Arbitrary bytes through the item reader under an arbitrary mix of calls. Each call must end
// in a defined state, every number read must be finite, and what is read must come back the
// same through the line writer.
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/textfile.h"
#include "fuzz/fuzzdir.h"

using fuzzing::check;

namespace {

bool writable(const std::string& s) {
    return s.find_first_of(std::string_view("\"\r\n\x1a", 4)) == std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The first bytes choose the calls, the rest is the text.
    size_t opCount = size ? data[0] % 16 + 1 : 0;
    if (size < 1 + opCount) return 0;
    std::string_view ops(reinterpret_cast<const char*>(data) + 1, opCount);
    std::string_view text(reinterpret_cast<const char*>(data) + 1 + opCount, size - 1 - opCount);

    textfile::ItemReader in(text);
    int endings = 0;
    for (size_t step = 0; step < 4 * text.size() + 8 && endings < 3; ++step) {
        std::string s;
        double v = 0;
        switch (ops[step % ops.size()] & 3) {
            case 0: {
                bool atEnd = in.atEnd();
                FileError e = in.nextString(s);
                check(atEnd == (e == FileError::endedEarly));
                if (e == FileError::endedEarly) ++endings;
                if (e == FileError::none && writable(s)) {
                    std::string line = textfile::LineWriter().str(s).line();
                    std::string back;
                    check(textfile::ItemReader(line).nextString(back) == FileError::none);
                    check(back == s);
                }
                break;
            }
            case 1: {
                FileError e = in.nextNumber(v);
                check(e == FileError::none || e == FileError::badData ||
                      e == FileError::endedEarly);
                if (e == FileError::endedEarly) ++endings;
                if (e == FileError::none) {
                    check(std::isfinite(v) && !(v == 0 && std::signbit(v)));
                    std::string line = textfile::LineWriter().num(v).line();
                    double back = 1;
                    check(textfile::ItemReader(line).nextNumber(back) == FileError::none);
                    check(back == v);
                }
                break;
            }
            case 2:
                in.skipLine();
                break;
            default:
                (void)in.atEnd();
        }
    }
    return 0;
}
