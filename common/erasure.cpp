#include "common/erasure.h"

#include <algorithm>
#include <cerrno>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/fsio.h"
#include "common/logfiles.h"
#include "common/stationlog.h"

namespace erasure {
namespace {

constexpr std::string_view dataFileNames[] = {logfiles::presentBandFile, logfiles::bandListFile, logfiles::operatorFile,
                                              logfiles::clubNameFile, logfiles::entryInfoFile};
// The logs' files: contacts, point files, the side file of per-contact data beside each, and the
// caches of a station's other positions.
constexpr std::string_view dataFileEndings[] = {".BND", ".PNT", logfiles::sideExtension, stationlog::cacheExtension};

bool isDataFile(std::string_view name) {
    if (name.starts_with(fsio::tempPrefix)) return false;
    for (std::string_view n : dataFileNames)
        if (fsio::sameNameIgnoringCase(name, n)) return true;
    for (std::string_view e : dataFileEndings)
        if (name.size() > e.size() && fsio::sameNameIgnoringCase(name.substr(name.size() - e.size()), e)) return true;
    return false;
}

// The entries of the directory open as fd that are files or links (never followed), by test;
// others (a directory under a data file's name) in others.
std::vector<std::string> entries(int fd, bool (*test)(std::string_view), std::vector<std::string>* others = nullptr) {
    std::vector<std::string> out;
    const int copy = ::dup(fd);
    if (copy < 0) return out;
    DIR* d = ::fdopendir(copy);
    if (!d) {
        ::close(copy);
        return out;
    }
    while (struct dirent* e = ::readdir(d)) {
        const std::string_view name(e->d_name);
        if (name == "." || name == ".." || !test(name)) continue;
        struct stat st;
        if (::fstatat(fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)) out.emplace_back(name);
        else if (others) others->emplace_back(name);
    }
    ::closedir(d);
    std::sort(out.begin(), out.end());
    return out;
}

bool anyName(std::string_view) { return true; }

int openDirectory(const std::string& path) { return ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW); }

class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }

private:
    int fd_;
};

// The holding directory's moves and deletions reach the disk before the next step relies on them.
void sync(int fd) { (void)::fsync(fd); }

bool go(const Step& step) { return !step || step(); }

// Moves the data files still in the contest directory into the holding one; false when stopped.
bool moveIn(int dir, int holding, std::vector<std::string>& left, const Step& step) {
    // Something other than a file under a data file's name is no data the erase may delete.
    for (const std::string& name : entries(dir, isDataFile, &left)) {
        if (::renameat(dir, name.c_str(), holding, name.c_str()) != 0) {
            left.push_back(name);
            continue;
        }
        if (!go(step)) return false;
    }
    sync(holding);
    sync(dir);
    return true;
}

// Deletes what the holding directory holds, then the directory itself; false when stopped.
bool empty(int dir, int holding, std::vector<std::string>& left, const Step& step) {
    for (const std::string& name : entries(holding, anyName)) {
        if (::unlinkat(holding, name.c_str(), 0) != 0) {
            left.push_back(name);
            continue;
        }
        if (!go(step)) return false;
    }
    sync(holding);
    if (::unlinkat(dir, std::string(holdingDirectory).c_str(), AT_REMOVEDIR) == 0) sync(dir);
    return true;
}

std::vector<std::string> run(const std::string& dir, bool fresh, const Step& step) {
    std::vector<std::string> left;
    Fd d(openDirectory(dir));
    if (!d.valid()) return dataFiles(dir);
    const std::string name(holdingDirectory);
    if (fresh && ::mkdirat(d.get(), name.c_str(), 0700) != 0 && errno != EEXIST) return dataFiles(dir);
    sync(d.get());
    Fd holding(::openat(d.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW));
    if (!holding.valid()) return dataFiles(dir);
    if (fresh && !go(step)) return left;
    if (moveIn(d.get(), holding.get(), left, step)) empty(d.get(), holding.get(), left, step);
    return left;
}

}  // namespace

std::vector<std::string> dataFiles(const std::string& dir) {
    Fd d(openDirectory(dir));
    return d.valid() ? entries(d.get(), isDataFile) : std::vector<std::string>{};
}

std::vector<std::string> eraseAll(const std::string& dir, const Step& step) { return run(dir, true, step); }

bool interrupted(const std::string& dir) {
    struct stat st;
    return ::lstat(fsio::join(dir, holdingDirectory).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::vector<std::string> finish(const std::string& dir, const Step& step) {
    if (!interrupted(dir)) return {};
    return run(dir, false, step);
}

}  // namespace erasure
