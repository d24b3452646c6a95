// Ways a data file can be damaged, for tests that feed both programs bad files.
#pragma once

#include <string>
#include <string_view>

#include "tests/support/tempdir.h"

namespace testing_support {

enum class Damage { missing, empty, truncated, binary, oversized, directory, wrongItems, symlink };

const char* damageName(Damage d);

// Where Damage::symlink moves a file's bytes: a subdirectory the programs never look into, which
// the link in the file's place points to.
std::string linkTarget(const TempDir& dir, const std::string& file);

// 700 bytes of every kind: NUL, control characters, quotes, commas, line ends, high bytes.
std::string binaryBytes();

// Bytes a terminal obeys: erase the screen, bells, a carriage return, set the title, a full
// reset, leave the alternate screen, shift to another character set, an 8-bit CSI, DEL,
// backspace, form feed and tab.
inline const std::string terminalSequences[] = {
    "\x1b[2J", "\x07\x07", "\r", "\x1b]0;PWNED\x07", "\x1b" "c", "\x1b[?1049l", "\x0e\x0f", "\x9b" "2J", "\x7f\x08\x0c\x09",
};

// Replaces file in dir by its damaged form; wrongItems is what the file holds when its items
// have the wrong kind (it differs from file to file, so the caller gives it). symlink puts a
// symbolic link in the file's place, to its bytes at linkTarget (a missing file's link dangles).
void damage(const TempDir& dir, const std::string& file, Damage d, std::string_view wrongItems);

}  // namespace testing_support
