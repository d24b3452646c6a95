// Arbitrary bytes as "Presband.dat": it reads or gives a file error, and what reads is written
// back and read again unchanged.
#include <cstdint>

#include "common/logfiles.h"
#include "fuzz/fuzzdir.h"

using fuzzing::check;
using namespace logfiles;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& dir = fuzzing::dataDir();
    fuzzing::putFile("Presband.dat", data, size);
    Result<PresentBandState> r = readPresentBand(dir);
    check(r.ok() || r.error == FileError::badData || r.error == FileError::endedEarly);
    if (!r.ok()) return 0;
    std::string once = encodePresentBand(r.value);
    check(writePresentBand(dir, r.value) == FileError::none);
    Result<PresentBandState> again = readPresentBand(dir);
    check(again.ok() && encodePresentBand(again.value) == once);
    return 0;
}
