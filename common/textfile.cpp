#include "common/textfile.h"

#include <charconv>
#include <cmath>
#include <cstdint>

namespace textfile {

namespace {

// A DOS text file may end in Ctrl-Z; sequential input stops there.
constexpr char endOfFileMark = '\x1a';

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isLineEnd(char c) { return c == '\r' || c == '\n'; }
bool more(std::string_view d, size_t p) { return p < d.size() && d[p] != endOfFileMark; }

std::string_view trimBlanks(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && isBlank(s[b])) ++b;
    while (e > b && isBlank(s[e - 1])) --e;
    return s.substr(b, e - b);
}

// Plain decimal only, as the files are written: sign, digits with an optional point, and an
// optional exponent (E or D). "nan", "inf" and hexadecimal forms are not numbers here.
bool isDecimal(std::string_view s) {
    size_t i = 0, n = s.size();
    if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
    size_t digits = 0;
    while (i < n && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
    if (i < n && s[i] == '.') {
        ++i;
        while (i < n && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
        size_t expDigits = 0;
        while (i < n && s[i] >= '0' && s[i] <= '9') ++i, ++expDigits;
        if (expDigits == 0) return false;
    }
    return i == n;
}

// Blanks inside a number are ignored; an empty item reads as 0. Out-of-range and non-finite
// values are bad data, and -0 reads as 0.
FileError parseNumber(std::string_view item, double& out) {
    std::string text;
    text.reserve(item.size());
    for (char c : item) {
        if (isBlank(c)) continue;
        text += (c == 'd' || c == 'D') ? 'e' : c;
    }
    if (text.empty()) {
        out = 0;
        return FileError::none;
    }
    if (!isDecimal(text)) return FileError::badData;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    if (*first == '+') ++first;  // from_chars takes no plus sign
    double v = 0;
    auto [ptr, ec] = std::from_chars(first, last, v);
    if (ec != std::errc() || ptr != last || !std::isfinite(v)) return FileError::badData;
    out = v + 0.0;
    return FileError::none;
}

std::string formatNumber(double v) {
    char buf[64];
    if (!std::isfinite(v) || v == 0) return "0";
    if (std::fabs(v) < 1e15 && v == std::floor(v)) {
        auto r = std::to_chars(buf, buf + sizeof buf, static_cast<int64_t>(v));
        return std::string(buf, r.ptr);
    }
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

}  // namespace

FileError ItemReader::rawItem(std::string& out, bool& quoted) {
    std::string_view d = data_;
    size_t p = pos_;
    while (more(d, p) && (isBlank(d[p]) || isLineEnd(d[p]))) ++p;
    if (!more(d, p)) {
        pos_ = p;
        return FileError::endedEarly;
    }
    if (d[p] == '"') {
        // A quote left open ends at the line end, so one bad line cannot swallow the file.
        size_t start = ++p;
        while (more(d, p) && d[p] != '"' && !isLineEnd(d[p])) ++p;
        out.assign(d.substr(start, p - start));
        if (more(d, p) && d[p] == '"') ++p;
        while (more(d, p) && d[p] != ',' && !isLineEnd(d[p])) ++p;  // text after the quote
        quoted = true;
    } else {
        size_t start = p;
        while (more(d, p) && d[p] != ',' && !isLineEnd(d[p])) ++p;
        out.assign(trimBlanks(d.substr(start, p - start)));
        quoted = false;
    }
    // A comma belongs to the item before it; a line end is left for skipLine.
    if (more(d, p) && d[p] == ',') ++p;
    pos_ = p;
    return FileError::none;
}

FileError ItemReader::nextString(std::string& out) {
    bool quoted = false;
    return rawItem(out, quoted);
}

FileError ItemReader::nextNumber(double& out) {
    std::string item;
    bool quoted = false;
    if (FileError e = rawItem(item, quoted); e != FileError::none) return e;
    if (quoted) return FileError::badData;
    return parseNumber(item, out);
}

bool ItemReader::atEnd() const {
    size_t p = pos_;
    while (more(data_, p) && (isBlank(data_[p]) || isLineEnd(data_[p]))) ++p;
    return !more(data_, p);
}

void ItemReader::skipLine() {
    size_t p = pos_;
    while (more(data_, p) && !isLineEnd(data_[p])) ++p;
    if (more(data_, p) && data_[p] == '\r') ++p;
    if (more(data_, p) && data_[p] == '\n') ++p;
    pos_ = p;
}

LineWriter& LineWriter::str(std::string_view s) {
    sep();
    buf_ += '"';
    // A quoted item cannot hold a quote, and a line end or Ctrl-Z would cut the file short.
    for (char c : s) {
        if (c == '"')
            buf_ += '\'';
        else if (isLineEnd(c) || c == endOfFileMark)
            buf_ += ' ';
        else
            buf_ += c;
    }
    buf_ += '"';
    return *this;
}

LineWriter& LineWriter::num(double v) {
    sep();
    buf_ += formatNumber(v);
    return *this;
}

std::string LineWriter::line() {
    std::string out = std::move(buf_);
    out += "\r\n";
    buf_.clear();
    first_ = true;
    return out;
}

void LineWriter::sep() {
    if (!first_) buf_ += ',';
    first_ = false;
}

}  // namespace textfile
