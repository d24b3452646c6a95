// A fresh directory per test, removed afterwards, and small file helpers for fixtures.
#pragma once

#include <string>
#include <string_view>

namespace testing_support {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string file(std::string_view name) const { return path_ + "/" + std::string(name); }

    void write(std::string_view name, std::string_view bytes) const;
    std::string read(std::string_view name) const;  // empty when missing
    bool has(std::string_view name) const;
    size_t size(std::string_view name) const;
    // The names in the directory, sorted.
    std::string listing() const;

private:
    std::string path_;
};

}  // namespace testing_support
