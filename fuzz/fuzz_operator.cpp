// Arbitrary bytes as "Operator.dat": both readers agree on the first sign-in, and an appended
// sign-in after a complete file is read back as the last one.
#include <cstdint>

#include "common/logfiles.h"
#include "fuzz/fuzzdir.h"

using fuzzing::check;
using namespace logfiles;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& dir = fuzzing::dataDir();
    fuzzing::putFile("Operator.dat", data, size);
    Result<SignIn> first = readFirstSignIn(dir);
    check(first.ok() || first.error == FileError::endedEarly);
    Result<std::vector<SignIn>> all = readSignIns(dir);
    check(all.ok());
    check(first.ok() == !all.value.empty());
    if (!first.ok()) return 0;
    check(all.value[0].time == first.value.time &&
          all.value[0].operatorCall == first.value.operatorCall &&
          all.value[0].contactFile == first.value.contactFile);

    // After a rewrite the file ends in a line end, so an append starts a sign-in of its own.
    check(writeFirstSignIn(dir, first.value.time) == FileError::none);
    check(appendSignIn(dir, {"23:59:59", "VE3XYZ", "40PH.BND"}) == FileError::none);
    Result<std::vector<SignIn>> after = readSignIns(dir);
    check(after.ok() && after.value.size() == 2);
    check(after.value[1].operatorCall == "VE3XYZ" && after.value[1].contactFile == "40PH.BND");
    return 0;
}
