// Arbitrary bytes as a point file. A value that reads must be in range, and writing what was
// read and reading it again must give the same bytes.
#include <cmath>
#include <cstdint>

#include "common/logfiles.h"
#include "fuzz/fuzzdir.h"

using fuzzing::check;
using namespace logfiles;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& dir = fuzzing::dataDir();
    fuzzing::putFile("F.PNT", data, size);
    Result<PointTally> full = readPointTally(dir, "F.PNT");
    Result<PointTally> numbers = readPointNumbers(dir, "F.PNT");
    if (full.ok()) check(numbers.ok());
    if (!numbers.ok()) return 0;

    double values[] = {numbers.value.points, numbers.value.multipliers, numbers.value.contacts,
                       numbers.value.racStations, numbers.value.canadianNoRac,
                       numbers.value.reserved19, numbers.value.reserved20};
    for (double v : values) check(std::isfinite(v) && std::fabs(v) <= maxFileNumber);
    for (double v : numbers.value.province) check(std::isfinite(v) && std::fabs(v) <= maxFileNumber);
    check(numbers.value.frequency == "1");  // values 21-23 are not read

    if (!full.ok()) return 0;
    PointTally sameNumbers = full.value;
    sameNumbers.frequency = "1";
    sameNumbers.reserved22 = "2";
    sameNumbers.reserved23 = "3";
    check(encodePointTally(sameNumbers) == encodePointTally(numbers.value));
    std::string once = encodePointTally(full.value);
    check(writePointTally(dir, "F.PNT", full.value) == FileError::none);
    Result<PointTally> again = readPointTally(dir, "F.PNT");
    check(again.ok());
    check(encodePointTally(again.value) == once);
    return 0;
}
