/*
 * Turns the side lines of a log into text and back, holds the line in force of each record number,
 * and brings those lines in step with the contact records. A file's bytes pass through read() and
 * parse(), which check the lines and note where they lie; at() decodes one on demand, and encode()
 * writes them out in order. Lines put later go to a second buffer, so a line's place is an offset
 * and a flag. The functions that make a changed line take the slot's earlier line as well, because
 * a revision must grow within its record number. Except for append(), cutBack() and rewrite(),
 * which touch the disk, changes stay in memory.
 */
#include "common/sidefile.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <random>

#include <sys/random.h>

#include "common/fsio.h"

namespace sidefile {

namespace {

// Far beyond what 100 000 contacts with their edits write between two starts; a larger file
// is no side file of ours.
constexpr size_t sideFileLimit = size_t(128) << 20;

constexpr char hexDigits[] = "0123456789ABCDEF";

// Ties the text of a key to the member it fills, so that encoding and decoding go through one
// table.
struct FieldKey {
    std::string_view key;
    std::string Entry::*member;
};

// Built from SIDEFILE_FIELDS, so the order there is the order in which a line is written.
constexpr FieldKey fieldKeys[] = {
#define SIDEFILE_KEY(key) {#key, &Entry::key},
    SIDEFILE_FIELDS(SIDEFILE_KEY)
#undef SIDEFILE_KEY
};

// With blank, "=" and "%" kept out of raw text, a line can be split at blanks and "=" before
// anything is unescaped.
constexpr bool rawInValue(unsigned char c) { return c > 0x20 && c < 0x7f && c != '=' && c != '%'; }

// Reads both letter cases, though escape() writes capitals. Callers must test for -1 before they
// combine two digits.
constexpr int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// A record number from 1 to maxRecords in decimal digits.
std::optional<int> recordNumber(std::string_view text) {
    // Nine digits fit an int, so from_chars() cannot overflow here. Leading zeros pass: "007" is
    // record 7.
    if (text.empty() || text.size() > 9) return std::nullopt;
    int n = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (ec != std::errc() || end != text.data() + text.size() || text[0] == '-' || text[0] == '+') return std::nullopt;
    if (n < 1 || n > logfiles::maxRecords) return std::nullopt;
    return n;
}

std::string safeName(std::string_view contactFile) { return logfiles::sideFileName(contactFile); }

// append() and cutBack() ask this before they hand the name to fsio. A zero byte in dir would end
// the path early in a system call.
bool usable(const std::string& dir, const std::string& name) {
    return !dir.empty() && dir.find('\0') == std::string::npos && logfiles::isPlainName(name);
}

// What a repair writes for a contact whose line is missing or another's.
Entry repairedLine(const logfiles::ContactRecord& r, const std::optional<Entry>& before, int64_t nowMs) {
    // Of the line before, the revision alone counts. The save time and the serial number stay
    // empty, as the record is the one source here, and the contact gets a new id.
    Entry e;
    e.call = r.call;
    e.rev = nextRevision({revisionOf(before)}, nowMs);
    e.id = newId();
    e.state = live;
    e.repaired = "1";
    return e;
}

}  // namespace

// ---- Lines --------------------------------------------------------------------------------------

std::string escape(std::string_view raw) {
    std::string out;
    out.reserve(raw.size());
    for (char c : raw) {
        // Without the cast a byte beyond ASCII could be negative and index outside hexDigits. Byte
        // 0xE9 gives 14 and 9, written "%E9".
        const auto u = static_cast<unsigned char>(c);
        if (rawInValue(u)) {
            out += c;
        } else {
            out += '%';
            out += hexDigits[u >> 4];
            out += hexDigits[u & 15];
        }
    }
    return out;
}

std::optional<std::string> unescape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const auto u = static_cast<unsigned char>(text[i]);
        if (u == '%') {
            // Two digits must follow the "%". In "A%2" the sign is at 1 and the size is 3, so 1 +
            // 2 reaches the end and the text is refused.
            if (i + 2 >= text.size()) return std::nullopt;
            const int hi = hexValue(text[i + 1]), lo = hexValue(text[i + 2]);
            if (hi < 0 || lo < 0) return std::nullopt;
            out += static_cast<char>(hi * 16 + lo);
            i += 2;
        } else if (rawInValue(u)) {
            out += text[i];
        } else {
            // A byte that escape() would have written as %XX is refused when it stands raw.
            return std::nullopt;
        }
    }
    return out;
}

// The items of a line: " key=value" for each value.
std::string encodeItems(const Entry& e) {
    // Every item starts with its blank, so encodeLine() can set the number directly in front. A
    // line without values becomes the number alone.
    std::string out;
    for (const FieldKey& f : fieldKeys) {
        const std::string& value = e.*f.member;
        if (value.empty()) continue;
        out += ' ';
        out += f.key;
        out += '=';
        out += escape(value);
    }
    // Unknown keys are escaped as well, since a key read from a file may hold any byte once it is
    // decoded.
    for (const auto& [key, value] : e.others) {
        out += ' ';
        out += escape(key);
        out += '=';
        out += escape(value);
    }
    return out;
}

// What a byte of a line's items may be: a byte a value holds raw, the blank between items, the
// "=" of an item, the "%" of an escape, or none of these.
enum ByteClass : uint8_t { notInLine, rawByte, blankByte, equalsByte, escapeByte };
// Worked out at compile time. The blank, "=" and "%" are not raw bytes, so the loop marks them
// notInLine and the three assignments after it must come last.
constexpr std::array<ByteClass, 256> byteClasses = [] {
    std::array<ByteClass, 256> t{};
    for (int c = 0; c < 256; ++c) t[static_cast<size_t>(c)] = rawInValue(static_cast<unsigned char>(c)) ? rawByte : notInLine;
    t[' '] = blankByte;
    t['='] = equalsByte;
    t['%'] = escapeByte;
    return t;
}();

// A key or value that needs no unescaping: raw bytes only.
bool plainText(std::string_view text) {
    for (char c : text)
        if (byteClasses[static_cast<unsigned char>(c)] != rawByte) return false;
    return true;
}

// The key=value items of a line, separated by blanks, into e; false when one is none.
bool decodeItems(std::string_view items, Entry& e) {
    // On false, e may already hold the items before the bad one, so a caller must not use it then.
    size_t pos = 0;
    while (pos < items.size()) {
        if (items[pos] == ' ') {
            ++pos;
            continue;
        }
        size_t end = items.find(' ', pos);
        if (end == std::string_view::npos) end = items.size();
        const std::string_view item = items.substr(pos, end - pos);
        pos = end;
        const size_t eq = item.find('=');
        // The first "=" parts key and value. A second one, as in "a=b=c", is no raw byte, so
        // plainText() fails and unescape() then refuses the value.
        if (eq == 0 || eq == std::string_view::npos) return false;
        // Most items are written raw: they are taken as they stand, without a copy to unescape.
        if (const std::string_view rawKey = item.substr(0, eq), rawValue = item.substr(eq + 1);
            plainText(rawKey) && plainText(rawValue)) {
            // A known key given twice overwrites its member, so the last one counts; an unknown
            // key given twice stays twice in others.
            auto known = std::find_if(std::begin(fieldKeys), std::end(fieldKeys),
                                      [&](const FieldKey& f) { return f.key == rawKey; });
            if (known != std::end(fieldKeys))
                (e.*known->member).assign(rawValue);
            else
                e.others.emplace_back(std::string(rawKey), std::string(rawValue));
            continue;
        }
        // The key is decoded before it is looked up, so "%63all=X" fills call just as "call=X"
        // does.
        std::optional<std::string> key = unescape(item.substr(0, eq));
        std::optional<std::string> value = unescape(item.substr(eq + 1));
        if (!key || !value) return false;
        auto known = std::find_if(std::begin(fieldKeys), std::end(fieldKeys),
                                  [&](const FieldKey& f) { return f.key == *key; });
        if (known != std::end(fieldKeys))
            e.*known->member = std::move(*value);
        else
            e.others.emplace_back(std::move(*key), std::move(*value));
    }
    return true;
}

// The items of a line as decodeItems() takes them, checked in one pass without decoding: each
// a key of one byte or more, "=", a value, the key and the value raw bytes and %XX.
bool validItems(std::string_view items) {
    // Where the scan stands in an item. For " call=A%20B" it goes from between to inKey at "c" and
    // to inValue at "=", and the escape leaves it there.
    enum { between, inKey, inValue } at = between;
    const size_t size = items.size();
    for (size_t i = 0; i < size; ++i) {
        // Runs of raw bytes are most of a line: they pass in a loop of their own.
        if (byteClasses[static_cast<unsigned char>(items[i])] == rawByte) {
            if (at == between) at = inKey;
            while (i + 1 < size && byteClasses[static_cast<unsigned char>(items[i + 1])] == rawByte) ++i;
            continue;
        }
        const ByteClass c = byteClasses[static_cast<unsigned char>(items[i])];
        if (c == blankByte) {
            // A blank inside a key means that the item had no "=".
            if (at == inKey) return false;
            at = between;
        } else if (c == equalsByte) {
            // Refuses an "=" without a key before it and a second "=" within a value.
            if (at != inKey) return false;
            at = inValue;
        } else if (c == escapeByte) {
            if (i + 2 >= size || hexValue(items[i + 1]) < 0 || hexValue(items[i + 2]) < 0) return false;
            i += 2;
            // An escape may be the first byte of a key, so it opens one as a raw byte does.
            if (at == between) at = inKey;
        } else {
            return false;
        }
    }
    // A line that ends within a key lacks its "=". No items at all are valid: the line then holds
    // a number and nothing else.
    return at != inKey;
}

std::string encodeLine(int n, const Entry& e) { return std::to_string(n) + encodeItems(e) + '\n'; }

std::optional<Line> decodeLine(std::string_view line) {
    // Without a blank, find() gives npos; the smaller of the two is then the line's size, and the
    // second substr() gives empty items instead of throwing.
    const size_t blank = std::min(line.find(' '), line.size());
    std::optional<int> n = recordNumber(line.substr(0, blank));
    if (!n) return std::nullopt;
    Line out;
    out.n = *n;
    if (!decodeItems(line.substr(blank), out.entry)) return std::nullopt;
    return out;
}

// ---- The lines in force ---------------------------------------------------------------------

std::string_view SideLog::textOf(int n) const {
    // The caller must know that n has a line, as nothing is checked here. The top bit of at picks
    // the buffer: 0x80000010 is offset 16 in added_, 0x10 is offset 16 in text_.
    const Span& s = spans_[static_cast<size_t>(n)];
    if (s.at & addedBit) return std::string_view(added_).substr(s.at & ~addedBit, s.size);
    return std::string_view(text_).substr(s.at, s.size);
}

std::optional<Entry> SideLog::at(int n) const {
    // A size of none marks a number without a line. A line without items has size 0 and still
    // counts as one.
    if (n < 1 || n >= end() || spans_[static_cast<size_t>(n)].size == none) return std::nullopt;
    Entry e;
    decodeItems(textOf(n), e);  // the text was encoded by put()
    return e;
}

// values needs room for as many views as there are keys. They point into the log's own text, so
// they must be used before the log changes. For the keys "call" and "serial", the line "
// serial=12" gives an empty view and "12".
bool SideLog::written(int n, std::initializer_list<std::string_view> keys, std::string_view* values) const {
    if (n < 1 || n >= end() || spans_[static_cast<size_t>(n)].size == none) return false;
    for (size_t k = 0; k < keys.size(); ++k) values[k] = {};
    // The line was checked when it was read or made: items of key=value between blanks.
    const std::string_view items = textOf(n);
    size_t i = 0;
    while (i < items.size()) {
        if (items[i] == ' ') {
            ++i;
            continue;
        }
        const size_t keyStart = i;
        while (i < items.size() && items[i] != '=') {
            // An escaped key cannot be compared as it stands. Values found before it may already
            // be filled in, so they count for nothing after false.
            if (items[i] == '%') return false;
            ++i;
        }
        const std::string_view key = items.substr(keyStart, i - keyStart);
        // Steps over the "=", which the earlier check of the line guarantees to be there.
        const size_t valueStart = ++i;
        const void* blank = i < items.size() ? std::memchr(items.data() + i, ' ', items.size() - i) : nullptr;
        i = blank ? static_cast<size_t>(static_cast<const char*>(blank) - items.data()) : items.size();
        size_t k = 0;
        for (std::string_view wanted : keys) {
            // A key given twice: the last, as at() reads it.
            if (key.size() == wanted.size() && key[0] == wanted[0] && key == wanted)
                values[k] = items.substr(valueStart, i - valueStart);
            ++k;
        }
    }
    return true;
}

void SideLog::putText(int n, std::string_view items) {
    if (n < 1) return;
    // Numbers passed over by the growth get empty spans, so they read as having no line.
    if (n >= end()) spans_.resize(static_cast<size_t>(n) + 1);
    const std::string copied(items);  // items may lie in added_, which the append may move
    // The offset is taken before the append, when the end of added_ is where the new text will
    // start. It has 31 bits, the top one being the flag.
    spans_[static_cast<size_t>(n)] = Span{static_cast<uint32_t>(added_.size()) | addedBit, static_cast<uint32_t>(copied.size())};
    added_ += copied;
}

void SideLog::put(int n, const Entry& e) { putText(n, encodeItems(e)); }

void SideLog::copy(int n, const SideLog& log, int from) {
    // A source without a line takes the line of n away, so that n ends up like its source in this
    // case too.
    if (from < 1 || from >= log.end() || log.spans_[static_cast<size_t>(from)].size == none) return drop(n);
    // The text is taken over without decoding, so the order of its items and its escapes stay as
    // they were. log may be this same log.
    putText(n, log.textOf(from));
}

void SideLog::drop(int n) {
    if (n < 1 || n >= end()) return;
    spans_[static_cast<size_t>(n)] = Span{};
    while (spans_.size() > 1 && spans_.back().size == none) spans_.pop_back();
}

bool SideLog::operator==(const SideLog& o) const {
    if (end() != o.end()) return false;
    for (int n = 1; n < end(); ++n) {
        const bool here = spans_[static_cast<size_t>(n)].size != none;
        // Lines are compared as text, wherever they lie in the buffers. The same values in another
        // order make two lines differ.
        if (here != (o.spans_[static_cast<size_t>(n)].size != none) || (here && textOf(n) != o.textOf(n))) return false;
    }
    return true;
}

Result<Reading> parse(std::string file) {
    Result<Reading> r;
    // The lines are read where they stand in the file's bytes, which the log keeps.
    SideLog& log = r.value.log;
    // The bytes must be moved in before the view is taken, since a short string's characters
    // change address when it moves. Spans hold offsets and so stay right when the log itself is
    // moved.
    log.text_ = std::move(file);
    const std::string_view bytes = log.text_;
    bool first = true;
    size_t pos = 0;
    while (pos < bytes.size()) {
        const size_t nl = bytes.find('\n', pos);
        if (nl == std::string_view::npos) {
            // Text without its line end may be half an append, so it is not read even if it looks
            // whole.
            r.value.compact = false;  // the last line, cut short
            break;
        }
        std::string_view line = bytes.substr(pos, nl - pos);
        pos = nl + 1;
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
            // A rewrite ends lines with a bare line feed, so a file with carriage returns counts
            // as one to rewrite.
            r.value.compact = false;
        }
        if (first) {
            if (line != firstLine) {
                // This throws away the text that line and bytes point into, so nothing may read
                // them afterwards.
                r.value = Reading{};
                r.error = FileError::badData;
                return r;
            }
            first = false;
            continue;
        }
        const size_t blank = std::min(line.find(' '), line.size());
        const std::optional<int> n = recordNumber(line.substr(0, blank));
        const std::string_view items = line.substr(blank);
        if (!n || !validItems(items)) {
            r.value.compact = false;
            continue;
        }
        // An earlier line of this number is about to be replaced: the span below moves to the
        // later text, and the older text is dead weight in the file.
        if (*n < log.end() && log.spans_[static_cast<size_t>(*n)].size != SideLog::none) r.value.compact = false;
        if (*n >= log.end()) log.spans_.resize(static_cast<size_t>(*n) + 1);
        // Even an empty items view points into bytes, so its offset is defined.
        log.spans_[static_cast<size_t>(*n)] =
            SideLog::Span{static_cast<uint32_t>(items.data() - bytes.data()), static_cast<uint32_t>(items.size())};
    }
    return r;
}

std::string encode(const SideLog& log) {
    std::string out(firstLine);
    out += '\n';
    // Room for any int with its sign. to_chars() writes no end mark, hence the append up to end.
    char number[16];
    for (int n = 1; n < log.end(); ++n) {
        if (log.spans_[static_cast<size_t>(n)].size == SideLog::none) continue;
        auto [end, ec] = std::to_chars(number, number + sizeof number, n);
        out.append(number, end);
        // The text goes out as it is held, without decoding, so keys this program does not know
        // pass through unchanged.
        out += log.textOf(n);
        out += '\n';
    }
    return out;
}

Result<std::string> readBytes(const std::string& dir, std::string_view contactFile) {
    // sideFileLimit is 0x8000000, below addedBit, so offsets into a file of up to that size leave
    // the flag clear.
    return logfiles::readFile(dir, safeName(contactFile), sideFileLimit);
}

Result<Reading> read(const std::string& dir, std::string_view contactFile) {
    const std::string name = safeName(contactFile);
    Result<Reading> r;
    Result<std::string> bytes = readBytes(dir, contactFile);
    // A missing file is no error: the result is an empty log that counts as compact.
    if (bytes.error == FileError::notFound) return r;
    if (!bytes.ok()) {
        r.error = bytes.error;
        r.problem = bytes.problem;
        return r;
    }
    r = parse(std::move(bytes.value));
    // parse() gives just the error code, as it knows neither directory nor name; the text for the
    // user is added here.
    if (!r.ok()) r.problem = logfiles::describe(dir, name, r.error);
    return r;
}

FileError append(const std::string& dir, std::string_view contactFile, int n, const Entry& e,
                 uint64_t& sizeBefore) {
    const std::string name = safeName(contactFile);
    // sizeBefore is not set on this path, so it must not be handed to cutBack() after badFileName.
    if (!usable(dir, name)) return FileError::badFileName;
    return fsio::appendLine(dir, name, std::string(firstLine) + "\n", encodeLine(n, e), sizeBefore);
}

FileError cutBack(const std::string& dir, std::string_view contactFile, uint64_t size) {
    const std::string name = safeName(contactFile);
    if (!usable(dir, name)) return FileError::badFileName;
    // Cut back to nothing, the file goes: it was missing, or held no whole line, before.
    if (size == 0) return fsio::remove(dir, name);
    return fsio::truncate(dir, name, size);
}

FileError rewrite(const std::string& dir, std::string_view contactFile, const SideLog& log) {
    // log itself stays as it is: superseded text leaves the file but not the memory.
    return logfiles::replaceFile(dir, safeName(contactFile), encode(log));
}

// ---- The values -----------------------------------------------------------------------------

std::string utcText(int year, int month, int day, int hour, int minute, int second) {
    char buf[40];
    // Padding with zeros keeps each part at the place where validUtc() looks for it.
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02dZ", year, month, day, hour, minute, second);
    return buf;
}

bool validUtc(std::string_view utc) {
    static constexpr std::string_view form = "dddd-dd-ddTdd:dd:ddZ";
    // The size is settled first, so the loop and number() can index without further checks.
    if (utc.size() != form.size()) return false;
    for (size_t i = 0; i < form.size(); ++i)
        if (form[i] == 'd' ? (utc[i] < '0' || utc[i] > '9') : utc[i] != form[i]) return false;
    auto number = [&](size_t at) { return (utc[at] - '0') * 10 + (utc[at + 1] - '0'); };
    // Month, day, hour, minute and second start at 5, 8, 11, 14 and 17. Second 60 passes because
    // UTC has leap seconds.
    return number(5) >= 1 && number(5) <= 12 && number(8) >= 1 && number(8) <= 31 && number(11) <= 23 &&
           number(14) <= 59 && number(17) <= 60;
}

std::string newId() {
    unsigned char bytes[16];
    size_t got = 0;
    while (got < sizeof bytes) {
        // The call may give fewer bytes than asked, so the loop goes on from got until all 16 are
        // there.
        ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    if (got < sizeof bytes) {
        // getrandom() refused (a kernel without it): the library's own source of the system's
        // randomness.
        std::random_device device;
        // All 16 bytes are drawn anew, including those the loop had already filled.
        for (unsigned char& b : bytes) b = static_cast<unsigned char>(device());
    }
    static constexpr char lower[] = "0123456789abcdef";
    std::string id;
    for (unsigned char b : bytes) {
        // The high half comes first: byte 0x0f becomes "0f". Sixteen bytes make the 32 digits that
        // validId() asks for.
        id += lower[b >> 4];
        id += lower[b & 15];
    }
    return id;
}

bool validId(std::string_view id) {
    if (id.size() != 32) return false;
    // Without a branch per digit: the repair asks this of every line of every log at start.
    static constexpr std::array<bool, 256> lowerHex = [] {
        std::array<bool, 256> t{};
        for (char c : std::string_view("0123456789abcdef")) t[static_cast<unsigned char>(c)] = true;
        return t;
    }();
    bool valid = true;
    // Capital letters fail, as newId() writes small ones. One bad digit keeps valid false to the
    // end.
    for (char c : id) valid &= lowerHex[static_cast<unsigned char>(c)];
    return valid;
}

namespace {

int64_t revisionValue(std::string_view rev) {
    // Eighteen digits fit an int64_t with room to spare, so neither the reading nor the r + 1 in
    // nextRevision() can overflow.
    if (rev.empty() || rev.size() > 18) return 0;
    int64_t v = 0;
    auto [end, ec] = std::from_chars(rev.data(), rev.data() + rev.size(), v);
    if (ec != std::errc() || end != rev.data() + rev.size() || v < 0) return 0;
    return v;
}

// Whether record n's line is in step with its record r and needs nothing, read from the line as
// written: most lines of a large log are, and the repair then decodes none of them.
bool plainlyInStep(const SideLog& log, int n, const logfiles::ContactRecord& r) {
    std::string_view v[4];
    // written() fails for two reasons, which at() tells apart: no line is right for an erased
    // record, while a line with escaped keys gives false and goes to the full check in repair().
    if (!log.written(n, {"call", "state", "id", "rev"}, v)) return !log.at(n) && logfiles::isErased(r);
    if (logfiles::isErased(r)) return v[1] != live;
    // A false answer costs no more than the decoding in repair(), so a doubtful line may fail
    // here.
    return v[1] == live && writtenAs(v[0], r.call) && validId(v[2]) && revisionValue(v[3]) != 0;
}

}  // namespace

int64_t revisionOf(const Entry& e) { return revisionValue(e.rev); }

int64_t revisionOf(const std::optional<Entry>& e) { return e ? revisionOf(*e) : 0; }

std::string nextRevision(std::initializer_list<int64_t> before, int64_t nowMs) {
    // Starting at 1 or more keeps the result apart from the 0 that means no revision. With the
    // clock at 1000 and revisions 1500 and 0 before, the result is 1501, so it grows even when the
    // clock was set back.
    int64_t rev = std::max<int64_t>(1, nowMs);
    for (int64_t r : before) rev = std::max(rev, r + 1);
    return std::to_string(rev);
}

std::string storedCall(std::string_view call) {
    // Cut first, then trimmed, because the cut may leave a blank at the end: "ABCDEFGH JK" is cut
    // to "ABCDEFGH " and stored as "ABCDEFGH".
    return logfiles::trimRight(call.substr(0, std::min<size_t>(call.size(), logfiles::callField.width)));
}

bool writtenAs(std::string_view written, std::string_view value) {
    // k counts decoded bytes while i counts written ones. "A%20B" against "A B" ends with i at 5
    // and k at 3, and no string is built on the way.
    size_t k = 0;
    for (size_t i = 0; i < written.size(); ++i, ++k) {
        char c = written[i];
        if (c == '%') {
            if (i + 2 >= written.size()) return false;
            const int hi = hexValue(written[i + 1]), lo = hexValue(written[i + 2]);
            if (hi < 0 || lo < 0) return false;
            c = static_cast<char>(hi * 16 + lo);
            i += 2;
        }
        if (k >= value.size() || value[k] != c) return false;
    }
    // Refuses a value that goes on after the written text has ended.
    return k == value.size();
}

bool describes(const Entry& e, const logfiles::ContactRecord& r) {
    if (logfiles::isErased(r)) return e.state != live;
    // The calls must match exactly, which is why saved() and changed() pass theirs through
    // storedCall() first.
    return e.state == live && e.call == r.call;
}

// ---- The changes ----------------------------------------------------------------------------

Entry saved(std::string_view call, std::string utc, bool timeTyped, const std::optional<Entry>& before,
            int64_t nowMs) {
    Entry e;
    e.call = storedCall(call);
    e.utc = std::move(utc);
    if (timeTyped) e.typed = "1";
    // The new contact shares nothing with the one before it in this slot, but its revision must
    // still be higher.
    e.rev = nextRevision({revisionOf(before)}, nowMs);
    e.id = newId();
    e.state = live;
    return e;
}

Entry lineOf(const SideLog& log, int n, const logfiles::ContactRecord& r, int64_t nowMs) {
    std::optional<Entry> e = log.at(n);
    // The result is not put into the log. For a record without a fitting line, two calls therefore
    // give two different ids.
    if (e && describes(*e, r) && validId(e->id)) return *e;
    return repairedLine(r, e, nowMs);
}

Entry changed(const Entry& line, std::string_view call, const std::optional<Entry>& slotBefore, int64_t nowMs) {
    // Everything not set below is carried over, the serial number and unknown keys included.
    Entry e = line;
    e.call = storedCall(call);
    e.state = live;
    // The line may come from another record number, so both revisions count: with 7 in the slot
    // and 9 in the line, the result is at least 10.
    e.rev = nextRevision({revisionOf(slotBefore), revisionOf(line)}, nowMs);
    return e;
}

Entry gone(const Entry& line, std::string_view state, const std::optional<Entry>& slotBefore, int64_t nowMs) {
    Entry e = line;
    e.state = state;
    // The call stays on the line, so it still shows which contact went.
    e.rev = nextRevision({revisionOf(slotBefore), revisionOf(line)}, nowMs);
    return e;
}

SideLog afterErase(const SideLog& log, const std::vector<logfiles::ContactRecord>& records, int n, int last,
                   int64_t nowMs) {
    // A new log rather than a copy: the text of lines no longer in force stays behind.
    SideLog out;
    auto recordAt = [&](int k) { return k >= 1 && k <= static_cast<int>(records.size()) ? records[k - 1] : logfiles::ContactRecord{}; };
    for (int k = 1; k < log.end(); ++k)
        if (k < n || k > last)
            if (std::optional<Entry> e = log.at(k)) out.put(k, *e);
    // With n 2 and last 4, the lines of 3 and 4 move to 2 and 3. They are read from log and
    // written to out, so no move overwrites a line still needed.
    for (int k = n; k < last; ++k) {
        const logfiles::ContactRecord next = recordAt(k + 1);
        // An erased record inside the log moves down with the others; it needs no line.
        if (logfiles::isErased(next)) continue;
        const Entry moved = lineOf(log, k + 1, next, nowMs);
        // The slot's old line is passed for its revision alone, so that the one that moves in is
        // higher than both.
        out.put(k, changed(moved, moved.call, log.at(k), nowMs));
    }
    // The erased contact's line takes the place that the move left free at the end.
    out.put(last, gone(lineOf(log, n, recordAt(n), nowMs), erased, log.at(last), nowMs));
    return out;
}

bool repair(SideLog& log, const std::vector<logfiles::ContactRecord>& records, int64_t nowMs) {
    bool changedAny = false;
    const int count = static_cast<int>(records.size());
    for (int n = 1; n <= count; ++n) {
        const logfiles::ContactRecord& r = records[static_cast<size_t>(n - 1)];
        // Settles lines in step without decoding them; what follows must cope with whatever was
        // not plainly right.
        if (plainlyInStep(log, n, r)) continue;
        const std::optional<Entry> e = log.at(n);
        if (logfiles::isErased(r)) {
            // A delete cut short between the record and its line: the line follows the record.
            if (e && e->state == live) {
                // The line is its own predecessor here, so its revision grows, while the id and
                // the serial number stay.
                Entry tomb = gone(*e, deleted, e, nowMs);
                tomb.repaired = "1";
                log.put(n, tomb);
                changedAny = true;
            }
            continue;
        }
        // A line with another call or state belongs to some other contact, so nothing but its
        // revision is used.
        if (!e || !describes(*e, r)) {
            log.put(n, repairedLine(r, e, nowMs));
            changedAny = true;
        } else if (!validId(e->id) || revisionOf(e) == 0) {
            // The line is the right one but its id or revision cannot be used, so just those are
            // mended and the other values are kept. A readable id stays.
            Entry fixed = *e;
            if (!validId(fixed.id)) fixed.id = newId();
            fixed.rev = nextRevision({revisionOf(e)}, nowMs);
            fixed.repaired = "1";
            log.put(n, fixed);
            changedAny = true;
        }
    }
    // Lines beyond the last record: the log holds no contact there.
    while (log.end() - 1 > count) {
        // Each drop lowers end() by at least one, and by more where numbers below have no line, so
        // the loop comes to an end.
        log.drop(log.end() - 1);
        changedAny = true;
    }
    return changedAny;
}

}  // namespace sidefile
