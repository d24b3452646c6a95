/*
 * Decides from the arguments whether the program runs at all: no value lets it go on, 0 follows a
 * printed help or version text, and 2 follows a refusal on stderr.
 */
#include "platform/cli.h"

#include <cstdio>
#include <string>

namespace cli {

std::optional<int> handleArguments(int argc, char** argv, const ProgramInfo& info) {
    if (argc <= 1) return std::nullopt;
    std::string arg = argv[1];
    if (argc == 2 && (arg == "--help" || arg == "-h")) {
        // A string_view need not end in a null byte, so its length goes along as the precision,
        // which printf takes as an int.
        std::printf("Usage: %.*s\n\n%.*s", static_cast<int>(info.name.size()), info.name.data(),
                    static_cast<int>(info.summary.size()), info.summary.data());
        return 0;
    }
    if (argc == 2 && arg == "--version") {
        std::printf("%.*s %.*s\n", static_cast<int>(info.name.size()), info.name.data(),
                    static_cast<int>(info.version.size()), info.version.data());
        return 0;
    }
    std::fprintf(stderr, "%.*s: takes no arguments (it works in the current directory)\n"
                         "Usage: %.*s [--help | --version]\n",
                 static_cast<int>(info.name.size()), info.name.data(), static_cast<int>(info.name.size()),
                 info.name.data());
    return 2;
}

}  // namespace cli
