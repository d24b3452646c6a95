// Arbitrary bytes as BandList: the names read are written back and read again unchanged.
#include <cstdint>

#include "common/logfiles.h"
#include "fuzz/fuzzdir.h"

using fuzzing::check;
using namespace logfiles;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& dir = fuzzing::dataDir();
    fuzzing::putFile("BandList.dat", data, size);
    Result<std::vector<std::string>> r = readBandList(dir);
    check(r.ok());
    check(r.value.size() <= size);
    // A name may hold what the writer cannot, so the second round is the one to compare.
    check(writeBandList(dir, r.value) == FileError::none);
    Result<std::vector<std::string>> once = readBandList(dir);
    check(once.ok() && once.value.size() == r.value.size());
    check(writeBandList(dir, once.value) == FileError::none);
    check(readBandList(dir).value == once.value);
    return 0;
}
