/*
 * Puts a damaged form in the place of a test's data file. The old bytes are read first, then the
 * file is removed, and the chosen damage is built from those bytes or from fixed ones. A symbolic
 * link leaves the content readable in another directory.
 */
#include "tests/support/damage.h"

#include <filesystem>
#include <random>

namespace testing_support {

namespace fs = std::filesystem;

const char* damageName(Damage d) {
    switch (d) {
        case Damage::missing: return "missing";
        case Damage::empty: return "empty";
        case Damage::truncated: return "truncated";
        case Damage::binary: return "binary";
        case Damage::oversized: return "oversized";
        case Damage::directory: return "a directory";
        case Damage::wrongItems: return "wrong items";
        case Damage::symlink: return "a symbolic link";
    }
    return "";
}

std::string binaryBytes() {
    // The fixed seed gives the same bytes in each run, so a failure can be repeated.
    std::mt19937 rng(4711);
    std::string s(700, '\0');
    for (char& c : s) c = static_cast<char>(rng() & 0xff);
    return s;
}

std::string linkTarget(const TempDir& dir, const std::string& file) { return dir.file("elsewhere/" + file); }

void damage(const TempDir& dir, const std::string& file, Damage d, std::string_view wrongItems) {
    const bool existed = fs::exists(dir.file(file));
    std::string bytes = dir.read(file);
    // The name must be free, or the directory and the link could not be created.
    fs::remove(dir.file(file));
    switch (d) {
        case Damage::missing: break;
        case Damage::empty: dir.write(file, ""); break;
        // 100 bytes become 55; ten or fewer stay whole.
        case Damage::truncated: dir.write(file, bytes.substr(0, bytes.size() / 2 + 5)); break;  // within an item
        case Damage::binary: dir.write(file, binaryBytes()); break;
        case Damage::oversized: {
            // Repeats the file's own content up to at least 5 MiB, so its items stay well formed.
            std::string big;
            while (big.size() < 5u << 20) big += bytes.empty() ? std::string(4096, 'x') : bytes;
            dir.write(file, big);
            break;
        }
        case Damage::directory:
            fs::create_directory(dir.file(file));
            // Makes the directory non-empty, so a plain remove fails on it.
            dir.write(file + "/inside", "x");
            break;
        case Damage::wrongItems: dir.write(file, wrongItems); break;
        case Damage::symlink:
            fs::create_directories(fs::path(linkTarget(dir, file)).parent_path());
            if (existed) dir.write("elsewhere/" + file, bytes);
            fs::create_symlink(linkTarget(dir, file), dir.file(file));
            break;
    }
}

}  // namespace testing_support
