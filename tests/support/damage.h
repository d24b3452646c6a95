// Ways a data file can be damaged, for tests that feed both programs bad files.
#pragma once

#include <string>
#include <string_view>

#include "tests/support/tempdir.h"

namespace testing_support {

enum class Damage { missing, empty, truncated, binary, oversized, directory, wrongItems };

const char* damageName(Damage d);

// 700 bytes of every kind: NUL, control characters, quotes, commas, line ends, high bytes.
std::string binaryBytes();

// Replaces file in dir by its damaged form; wrongItems is what the file holds when its items
// have the wrong kind (it differs from file to file, so the caller gives it).
void damage(const TempDir& dir, const std::string& file, Damage d, std::string_view wrongItems);

}  // namespace testing_support
