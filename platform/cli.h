// The command line of both programs: "PROGRAM [--settings] [DIR]". They work in DIR (created
// when missing), else in the current directory; --help and --version print and exit without
// touching any file; --settings prints the settings in force and exits; anything else is
// refused.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace cli {

struct ProgramInfo {
    std::string_view name;     // "kestrel"
    std::string_view version;  // shown by --version
    std::string_view summary;  // the --help text after the usage line
};

struct Invocation {
    std::optional<int> exitStatus;  // set: end now with this status (help, version, a bad argument)
    std::string directory;          // the contest directory named; empty for the current one
    bool showSettings = false;
};

Invocation parseArguments(int argc, char** argv, const ProgramInfo& info);

// Makes dir the current directory, creating it (and the directories above it) when missing.
// False with the reason in error.
bool enterDirectory(const std::string& dir, std::string& error);

}  // namespace cli
