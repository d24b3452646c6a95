/*
 * Gives a test its own directory, created on construction under the system's temporary directory
 * and deleted with its contents on destruction. The helpers resolve names against that path, so
 * the object must outlive their use.
 */
#include "tests/support/tempdir.h"

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>

#include <cstdlib>

namespace testing_support {

namespace fs = std::filesystem;

TempDir::TempDir() {
    std::string tmpl = (fs::temp_directory_path() / "kestrel-test-XXXXXX").string();
    // mkdtemp fills in the X's in place, so tmpl holds the real path afterwards.
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
}

TempDir::~TempDir() {
    std::error_code ec;
    // If a test took the owner's rights off the directory, remove_all could not empty it without
    // this.
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
}

void TempDir::write(std::string_view name, std::string_view bytes) const {
    std::ofstream out(file(name), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string TempDir::read(std::string_view name) const {
    std::ifstream in(file(name), std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

bool TempDir::has(std::string_view name) const { return fs::exists(file(name)); }

size_t TempDir::size(std::string_view name) const {
    std::error_code ec;
    auto n = fs::file_size(file(name), ec);
    // A missing file gives 0, the same as an empty one.
    return ec ? 0 : static_cast<size_t>(n);
}

std::string TempDir::listing() const {
    std::set<std::string> names;
    for (auto& e : fs::directory_iterator(path_)) names.insert(e.path().filename().string());
    std::string out;
    for (auto& n : names) out += n + "\n";
    return out;
}

}  // namespace testing_support
