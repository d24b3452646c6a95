// A data directory of the fuzz target's own (under $KESTREL_FUZZ_TMP, else on the RAM disk
// when there is one), and the
// fuzz input put into one of its files, so the readers run exactly as on real files.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <unistd.h>

namespace fuzzing {

inline const std::string& dataDir() {
    // Never destroyed, so the exit handler that removes the directory can still name it.
    static const std::string* dir = [] {
        const char* scratch = std::getenv("KESTREL_FUZZ_TMP");
        std::string base = scratch                           ? scratch
                           : ::access("/dev/shm", W_OK) == 0 ? "/dev/shm"
                                                             : "/tmp";
        auto* path = new std::string(base + "/kestrel-fuzz-XXXXXX");
        if (!::mkdtemp(path->data())) std::abort();
        return path;
    }();
    static const bool cleanup = std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(*dir, ec);
    }) == 0;
    (void)cleanup;
    return *dir;
}

// Replaces the file called name with the bytes, or aborts: a harness that cannot set up its
// input would report nothing.
inline void putFile(const std::string& name, const uint8_t* data, size_t size) {
    std::string path = dataDir() + "/" + name;
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) std::abort();
    size_t done = 0;
    while (done < size) {
        ssize_t n = ::write(fd, data + done, size - done);
        if (n <= 0) std::abort();
        done += static_cast<size_t>(n);
    }
    ::close(fd);
}

inline void putFile(const std::string& name, std::string_view bytes) {
    putFile(name, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// Empties the data directory, for a target that lays out a whole directory per input.
inline void clearDir() {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dataDir(), ec))
        std::filesystem::remove_all(entry.path(), ec);
    if (ec) std::abort();
}

// Aborts when a property does not hold, saying which one when told.
inline void check(bool ok, const char* what = nullptr) {
    if (ok) return;
    if (what) std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

}  // namespace fuzzing
