// Arbitrary bytes as "Bonus.Dat": the text is never empty, and making sure of the file
// changes nothing in it.
#include <cstdint>

#include "common/logfiles.h"
#include "fuzz/fuzzdir.h"

using fuzzing::check;
using namespace logfiles;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& dir = fuzzing::dataDir();
    fuzzing::putFile("Bonus.Dat", data, size);
    std::string text = readBonusText(dir);
    check(text == "RAC" || (!text.empty() && text.size() <= size));
    check(ensureBonusFile(dir) == FileError::none);
    Result<std::string> bytes = readFile(dir, bonusFile);
    check(bytes.ok() && bytes.value == std::string(reinterpret_cast<const char*>(data), size));
    check(readBonusText(dir) == text);
    return 0;
}
