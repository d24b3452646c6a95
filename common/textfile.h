// The comma-separated text form of the data files: quoted strings, numbers in shortest
// decimal form, CR LF line ends. Reading follows the rules of sequential INPUT: items are
// separated by commas or line ends, so a reader that needs more items than a line holds
// goes on to the next line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/fileerror.h"

namespace textfile {

class ItemReader {
public:
    explicit ItemReader(std::string_view data) : data_(data) {}

    // The next item as a string: a quoted item without its quotes, else the text up to the
    // next comma or line end with surrounding blanks removed. endedEarly at the end of data.
    FileError nextString(std::string& out);
    // The next item as a number; badData when it is not one. Blanks inside it are ignored,
    // an empty item (",,") reads as 0, and so does "-0"; values beyond double range, "nan"
    // and "inf" are badData. A Ctrl-Z ends the data, as at the end of a DOS text file.
    FileError nextNumber(double& out);
    // True when nothing but blanks and line ends is left.
    bool atEnd() const;
    // Skips the rest of the current line.
    void skipLine();

private:
    std::string_view data_;
    size_t pos_ = 0;
    FileError rawItem(std::string& out, bool& quoted);
};

// Builds one line of a data file: items joined by commas, strings quoted, CR LF at the end.
// A string cannot hold a quote (written as an apostrophe) or a line end (a blank); a number
// that is not finite is written as 0.
class LineWriter {
public:
    LineWriter& str(std::string_view s);
    LineWriter& num(double v);
    // The finished line with its CR LF; the writer starts a new line.
    std::string line();

private:
    std::string buf_;
    bool first_ = true;
    void sep();
};

}  // namespace textfile
