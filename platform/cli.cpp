/*
 * Turns the command line into an Invocation, printing the help, the version or a refusal where one
 * is due, and moves the process into the directory named. parseArguments() leaves the file system
 * alone; enterDirectory() changes the working directory, so relative file names resolve there
 * afterwards.
 */
#include "platform/cli.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace cli {
namespace {

// The texts are string_views, which need not end in a zero byte, so they are printed with an
// explicit length.
void usage(const ProgramInfo& info, FILE* to) {
    const int n = static_cast<int>(info.name.size());
    std::fprintf(to, "Usage: %.*s [--settings] [DIRECTORY]\n", n, info.name.data());
}

}  // namespace

Invocation parseArguments(int argc, char** argv, const ProgramInfo& info) {
    Invocation inv;
    const int n = static_cast<int>(info.name.size());
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Taken only as the sole argument: "--settings --help" ends in the refusal below, with
        // status 2.
        if (argc == 2 && (arg == "--help" || arg == "-h")) {
            usage(info, stdout);
            std::printf("\n%.*s", static_cast<int>(info.summary.size()), info.summary.data());
            inv.exitStatus = 0;
            return inv;
        }
        if (argc == 2 && arg == "--version") {
            std::printf("%.*s %.*s\n", n, info.name.data(), static_cast<int>(info.version.size()), info.version.data());
            inv.exitStatus = 0;
            return inv;
        }
        if (arg == "--settings" && !inv.showSettings) {
            inv.showSettings = true;
            continue;
        }
        // "--" ends the options, so a directory may begin with "-".
        if (arg == "--" && i + 2 == argc && inv.directory.empty()) {
            inv.directory = argv[++i];
            continue;
        }
        // A second directory fails this test and is refused, as is a lone "-".
        if (!arg.empty() && arg[0] != '-' && inv.directory.empty()) {
            inv.directory = arg;
            continue;
        }
        std::fprintf(stderr, "%.*s: %s: not understood\n", n, info.name.data(),
                     arg.empty() ? "an empty argument" : ("\"" + arg.substr(0, 60) + "\"").c_str());
        usage(info, stderr);
        inv.exitStatus = 2;
        return inv;
    }
    return inv;
}

bool enterDirectory(const std::string& dir, std::string& error) {
    if (dir.empty()) return true;
    // Each missing directory on the way is created, as mkdir -p does.
    for (size_t at = dir.find('/', 1);; at = dir.find('/', at + 1)) {
        // "/a/b" gives "/a", then at npos the whole "/a/b"; searching from 1 keeps a leading slash
        // from giving an empty part.
        const std::string part = dir.substr(0, at);
        // A plain file of that name gives EEXIST too; as the last part it is then refused by
        // chdir().
        if (::mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) {
            error = "cannot create " + part + ": " + std::strerror(errno);
            return false;
        }
        if (at == std::string::npos) break;
    }
    if (::chdir(dir.c_str()) != 0) {
        error = "cannot work in " + dir + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace cli
