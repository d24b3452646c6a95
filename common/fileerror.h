// File errors, numbered as the PC's BASIC numbers them, since the logger reports fatal
// loading failures as "Error" and this code.
#pragma once

#include <string>

enum class FileError : int {
    none = 0,
    overflow = 6,        // a file larger than any the programs write
    badData = 13,        // an item that is not a number where one is needed
    badFileName = 52,    // a name that is no plain file name in the data directory
    notFound = 53,
    ioError = 57,
    diskFull = 61,
    endedEarly = 62,     // input past end of file
    accessDenied = 75,   // path/file access error
};

inline constexpr int errorCode(FileError e) { return static_cast<int>(e); }

template <class T>
struct Result {
    T value{};
    FileError error = FileError::none;
    // Why it failed, in words that name the file (and the value, where one was refused); the
    // readers of the data files fill it in. Empty when nothing failed.
    std::string problem;
    bool ok() const { return error == FileError::none; }
};
