// The command line of both programs: they take no arguments; --help and --version print
// and exit without touching any file; anything else is refused.
#pragma once

#include <optional>
#include <string_view>

namespace cli {

struct ProgramInfo {
    std::string_view name;     // "kestrel"
    std::string_view version;  // shown by --version
    std::string_view summary;  // the --help text after the usage line
};

// Nothing when the program should run; otherwise the exit status after printing.
std::optional<int> handleArguments(int argc, char** argv, const ProgramInfo& info);

}  // namespace cli
