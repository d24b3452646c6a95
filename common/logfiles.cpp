/*
 * Turns the contest's data files into values and back: contact records of fixed size, and text
 * files of strings and numbers for tallies, the band list, the program state, sign-ins and the
 * bonus text. A name handed in by a caller passes usable before fsio opens anything with it; the
 * bytes are then parsed or built in memory. Reads give a Result whose problem is worded by
 * describe or in the same form, while writes give the bare error code. No state is kept between
 * calls, so what a later call sees is what the files hold.
 */
#include "common/logfiles.h"

#include <algorithm>
#include <cmath>

#include "common/fsio.h"
#include "common/textfile.h"

namespace logfiles {

namespace {

// The text files the programs write are a few hundred bytes; anything far larger is not
// one of them. "Operator.dat" grows by one line per sign-in, so it gets more room.
constexpr size_t smallFileLimit = 64 * 1024;
constexpr size_t signInFileLimit = 1024 * 1024;

constexpr size_t maxNameLength = 255;  // NAME_MAX of the file systems we run on

// A NUL inside dir would silently name another directory.
bool usable(const std::string& dir, std::string_view name) {
    // isPlainName refuses slashes and the two dot names, so a name that passes is an entry of dir
    // itself and cannot lead to another directory.
    return !dir.empty() && dir.find('\0') == std::string::npos && isPlainName(name);
}

// Has to pass before recordOffset is used: records count from 1, and n = 0 would turn into -1 and
// then, unsigned, into a huge offset.
FileError checkRecordNumber(int n) {
    if (n < 1) return FileError::badData;
    if (n > maxRecords) return FileError::overflow;
    return FileError::none;
}

// Record 1 starts at byte 0 and record 3 at 2 * recordSize. The cast comes before the
// multiplication, so the product is formed in 64 bits.
uint64_t recordOffset(int n) { return static_cast<uint64_t>(n - 1) * recordSize; }

char upperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool endsWithIgnoringCase(std::string_view s, std::string_view suffix) {
    // The length test comes first because the subtraction below it is unsigned and would wrap for
    // a name shorter than the suffix.
    return s.size() >= suffix.size() &&
           fsio::sameNameIgnoringCase(s.substr(s.size() - suffix.size()), suffix);
}

// The leading digits of a contact-file name, after any leading blanks.
std::string_view leadingDigits(std::string_view name) {
    // " 40PH.BND" gives "40", and a name without leading digits gives an empty view. The result
    // points into name and is good only as long as name's characters are.
    size_t b = 0;
    while (b < name.size() && name[b] == ' ') ++b;
    size_t e = b;
    while (e < name.size() && name[e] >= '0' && name[e] <= '9') ++e;
    return name.substr(b, e - b);
}

bool fitsFile(double v) { return !(std::fabs(v) > maxFileNumber); }

// A number of a data file; values beyond the int range are refused so that callers can
// convert what they get without overflow.
FileError readNumber(textfile::ItemReader& in, double& out) {
    if (FileError e = in.nextNumber(out); e != FileError::none) return e;
    if (!fitsFile(out)) return FileError::badData;
    return FileError::none;
}

// The failure of a read of name, in words.
template <class T>
Result<T> failed(const std::string& dir, std::string_view name, FileError e) {
    // The value stays as a new Result has it, so a failed read hands on no half-filled data. For
    // accessDenied, describe goes back to the file system, so call this right after the failed
    // access.
    Result<T> r;
    r.error = e;
    r.problem = describe(dir, name, e);
    return r;
}

// Values 1-20 of a point file in file order; the layout is defined here only.
template <class Tally, class F>
void forEachNumber(Tally& t, F f) {
    // Being a template over the tally, this one order serves parsePointTally, which fills the
    // fields, and encodePointTally, which only reads them. Value 1 is points, the provinces take 2
    // to 14, multipliers is 15, and so reserved19 and reserved20 land on their numbers. Moving a
    // line would misread the point files already written.
    f(t.points);
    for (auto& p : t.province) f(p);
    f(t.multipliers);
    f(t.contacts);
    f(t.racStations);
    f(t.canadianNoRac);
    f(t.reserved19);
    f(t.reserved20);
}

Result<PointTally> parsePointTally(std::string_view data, bool withStrings) {
    Result<PointTally> r;
    textfile::ItemReader in(data);
    forEachNumber(r.value, [&](double& v) {
        // forEachNumber cannot be stopped, so after a failure the remaining calls do nothing and
        // the first error is the one kept.
        if (r.error == FileError::none) r.error = readNumber(in, v);
    });
    // Without the strings, a file that ends after value 20 or has damaged strings is still
    // accepted, which is how readPointNumbers differs from readPointTally.
    if (r.ok() && withStrings) {
        for (std::string* s : {&r.value.frequency, &r.value.reserved22, &r.value.reserved23})
            if (r.ok()) r.error = in.nextString(*s);
    }
    // A failure at value 10 would otherwise leave nine values from the file mixed with defaults.
    if (!r.ok()) r.value = PointTally{};
    return r;
}

Result<PointTally> readTally(const std::string& dir, std::string_view pointFile,
                             bool withStrings) {
    if (!usable(dir, pointFile)) return failed<PointTally>(dir, pointFile, FileError::badFileName);
    std::string data;
    if (FileError e = fsio::readWhole(dir, pointFile, smallFileLimit, false, data);
        e != FileError::none)
        return failed<PointTally>(dir, pointFile, e);
    Result<PointTally> r = parsePointTally(data, withStrings);
    // parsePointTally does not know which file it works on, so the words are added here.
    if (!r.ok()) r.problem = describe(dir, pointFile, r.error);
    return r;
}

// Does not check the name: readFile has done so before calling, and the other callers pass fixed
// file names. A missing file is a failure here and is not created.
Result<std::string> readSmallFile(const std::string& dir, std::string_view name, size_t limit) {
    Result<std::string> r;
    r.error = fsio::readWhole(dir, name, limit, false, r.value);
    if (!r.ok()) r.problem = describe(dir, name, r.error);
    return r;
}

// Reads the strings and numbers of a file in order, stopping at the first failure.
class Fields {
public:
    explicit Fields(std::string_view data) : in_(data) {}
    Fields& str(std::string& s) {
        // After a failure the rest of a chain still runs but reads nothing more, so one look at
        // error() at the end covers all of it. Targets not reached keep what they held.
        if (error_ == FileError::none) error_ = in_.nextString(s);
        return *this;
    }
    Fields& num(double& v) {
        if (error_ == FileError::none) error_ = readNumber(in_, v);
        return *this;
    }
    FileError error() const { return error_; }
    bool atEnd() const { return in_.atEnd(); }

private:
    textfile::ItemReader in_;
    FileError error_ = FileError::none;
};

// Both writers of the sign-in file build their lines here, so the order time, call, file matches
// what readFirstSignIn and readSignIns expect.
std::string signInLine(std::string_view time, std::string_view call, std::string_view file) {
    return textfile::LineWriter().str(time).str(call).str(file).line();
}

}  // namespace

// ---- File names -------------------------------------------------------------------------

bool isPlainName(std::string_view name) {
    if (name.empty() || name.size() > maxNameLength || name == "." || name == "..") return false;
    for (char c : name) {
        // Where char is signed, bytes from 0x80 up are negative and would count as below 0x20. The
        // unsigned copy keeps names with such bytes allowed.
        unsigned char u = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || u < 0x20 || u == 0x7f) return false;
    }
    return true;
}

std::string resolve(const std::string& dir, std::string_view name) {
    // An empty result means the name or directory was refused. A path that comes back need not
    // exist yet.
    if (!usable(dir, name)) return {};
    return fsio::existingPath(dir, name);
}

std::string pointFileName(std::string_view contactFile) {
    // Cuts at the first dot, where baseName drops the last four characters whatever they are:
    // "40PH.BND" gives "40PH.PNT", but "A.B.BND" gives "A.PNT" here and "A.B" there. A name
    // without a dot is kept whole.
    return std::string(contactFile.substr(0, contactFile.find('.'))) + ".PNT";
}

std::string sideFileName(std::string_view contactFile) { return baseName(contactFile) + std::string(sideExtension); }

std::string baseName(std::string_view contactFile) {
    return contactFile.size() <= 4 ? std::string()
                                   : std::string(contactFile.substr(0, contactFile.size() - 4));
}

std::string modeOf(std::string_view contactFile) {
    // Names match without regard to case, so "40ph.bnd" is a phone log too.
    std::string base = baseName(contactFile);
    // The last two characters before the extension: "40ph.bnd" has the base "40ph" and so the mode
    // "PH". A shorter base is taken as it is, and a name of four characters or fewer gives an
    // empty mode.
    std::string mode = base.size() >= 2 ? base.substr(base.size() - 2) : base;
    for (char& c : mode) c = upperAscii(c);
    return mode;
}

int bandNumber(std::string_view contactFile) {
    int band = 0;
    for (char c : leadingDigits(contactFile)) {
        // Tested before the multiplication: the largest band let through, 100,000,000, becomes at
        // most 1,000,000,009, which an int holds. Digits after the stop are ignored, and a name
        // without digits gives 0.
        if (band > 100'000'000) break;  // no band is that long; stop before int overflows
        band = band * 10 + (c - '0');
    }
    return band;
}

std::string otherModeFile(std::string_view contactFile) {
    // The digits stay text, so a long number is not cut short as in bandNumber. "040PH.BND"
    // becomes "40CW.BND", and the size test keeps the last zero of "00". Any mode other than PH
    // leads to PH, so "40CW.BND" gives "40PH.BND".
    std::string_view digits = leadingDigits(contactFile);
    while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
    std::string band = digits.empty() ? std::string("0") : std::string(digits);
    return band + (modeOf(contactFile) == "PH" ? "CW" : "PH") + ".BND";
}

// Asks for the whole ending, while modeOf ignores the extension: "40PH.PNT" has the mode "PH" but
// is no phone log.
bool isPhoneLog(std::string_view contactFile) { return endsWithIgnoringCase(contactFile, "PH.BND"); }

// ---- ContactRecord ------------------------------------------------------------------------

RecordBytes encodeContact(const ContactRecord& r) {
    RecordBytes b{};
    auto put = [&b](Field f, std::string_view text) {
        // Text longer than its field is cut at the width and shorter text is filled up with
        // blanks, so no field runs into the next one. What was cut is not reported.
        for (int i = 0; i < f.width; ++i)
            b[f.offset + i] = static_cast<uint8_t>(
                static_cast<size_t>(i) < text.size() ? text[i] : ' ');
    };
    put(callField, r.call);
    put(reportField, r.report);
    put(sentField, r.sent);
    put(timeField, r.time);
    put(frequencyField, r.frequency);
    // Stored low byte first: 300 is 0x012c and becomes 2c 01. Going through uint16_t lets a
    // negative number keep its bit pattern, so -1 becomes ff ff.
    uint16_t points = static_cast<uint16_t>(r.points);
    b[pointsField.offset] = static_cast<uint8_t>(points & 0xff);
    b[pointsField.offset + 1] = static_cast<uint8_t>(points >> 8);
    return b;
}

ContactRecord decodeContact(const RecordBytes& b) {
    auto get = [&b](Field f) {
        return std::string(reinterpret_cast<const char*>(b.data()) + f.offset, f.width);
    };
    ContactRecord r;
    // Only the call loses its padding; the other texts keep their full width, blanks included, so
    // compare them with that in mind. An erased call consists of NULs, which trimRight leaves
    // alone, and isErased depends on that.
    r.call = trimRight(get(callField));
    r.report = get(reportField);
    r.sent = get(sentField);
    r.time = get(timeField);
    r.frequency = get(frequencyField);
    // Passing through int16_t brings the sign back: the bytes ff ff give -1, not 65535.
    r.points = static_cast<int16_t>(static_cast<uint16_t>(
        b[pointsField.offset] | (b[pointsField.offset + 1] << 8)));
    return r;
}

bool isErased(const ContactRecord& r) {
    // The explicit length is needed: a view made from the literal alone would end at its first NUL
    // and be empty, and would then match a blank call.
    return r.call == std::string_view("\0\0\0\0\0\0\0\0\0", callField.width);
}

std::string trimRight(std::string_view s) {
    size_t e = s.size();
    while (e > 0 && s[e - 1] == ' ') --e;
    return std::string(s.substr(0, e));
}

Result<ContactRecord> readContact(const std::string& dir, std::string_view contactFile, int n) {
    if (!usable(dir, contactFile)) return failed<ContactRecord>(dir, contactFile, FileError::badFileName);
    if (FileError e = checkRecordNumber(n); e != FileError::none)
        return {{}, e, std::string(contactFile) + ": no record " + std::to_string(n)};
    RecordBytes b{};
    // Bytes past the end of the file come back as NUL, so a record number beyond the log reads as
    // an erased record and not as a failure.
    FileError e = fsio::readAt(dir, contactFile, recordOffset(n), recordSize,
                               reinterpret_cast<char*>(b.data()));
    if (e != FileError::none) return failed<ContactRecord>(dir, contactFile, e);
    return {decodeContact(b), FileError::none, {}};
}

FileError writeContact(const std::string& dir, std::string_view contactFile, int n,
                       const ContactRecord& r) {
    if (!usable(dir, contactFile)) return FileError::badFileName;
    if (FileError e = checkRecordNumber(n); e != FileError::none) return e;
    RecordBytes b = encodeContact(r);
    return fsio::writeAt(dir, contactFile, recordOffset(n),
                         std::string_view(reinterpret_cast<const char*>(b.data()), b.size()));
}

FileError writeErased(const std::string& dir, std::string_view contactFile, int n) {
    if (!usable(dir, contactFile)) return FileError::badFileName;
    if (FileError e = checkRecordNumber(n); e != FileError::none) return e;
    // The whole record is zeroed, not just the call. isErased then holds for it, and loadCallList
    // drops it when it is at the end of the log.
    const char zeros[recordSize] = {};
    return fsio::writeAt(dir, contactFile, recordOffset(n), std::string_view(zeros, recordSize));
}

FileError unwriteContact(const std::string& dir, std::string_view contactFile, int n, uint64_t oldLength) {
    if (!usable(dir, contactFile)) return FileError::badFileName;
    if (FileError e = checkRecordNumber(n); e != FileError::none) return e;
    // oldLength is the file's length before record n was written. If the file then held three
    // records, writing record 4 made it longer and cutting it back undoes that. Record 2 already
    // lay inside the file, so it is erased instead, since its former bytes are not known here.
    if (oldLength < recordOffset(n) + recordSize) return fsio::truncate(dir, contactFile, oldLength);
    return writeErased(dir, contactFile, n);
}

Result<uint64_t> contactFileLength(const std::string& dir, std::string_view contactFile) {
    if (!usable(dir, contactFile)) return failed<uint64_t>(dir, contactFile, FileError::badFileName);
    Result<uint64_t> r;
    r.error = fsio::sizeOf(dir, contactFile, r.value);
    // A log that does not exist yet is no failure. Ask for the length before writing, because
    // unwriteContact needs the old one.
    if (r.error == FileError::notFound) r.error = FileError::none;
    if (!r.ok()) r.problem = describe(dir, contactFile, r.error);
    return r;
}

namespace {

// The whole contact file in one read; a missing one is created empty.
FileError readContactBytes(const std::string& dir, std::string_view contactFile,
                           std::string& bytes) {
    if (!usable(dir, contactFile)) return FileError::badFileName;
    // The true makes reading a log create it, for loadCallList and readAllContacts alike. A caller
    // that must leave the directory as it is has to ask exists first, as checkLog does.
    return fsio::readWhole(dir, contactFile, contactFileLimit, true, bytes);
}

// The test of isErased on raw bytes. Here record counts from 0, and it must lie wholly inside
// bytes.
bool erasedAt(std::string_view bytes, size_t record) {
    for (int i = 0; i < callField.width; ++i)
        if (bytes[record * recordSize + callField.offset + i] != '\0') return false;
    return true;
}

}  // namespace

Result<CallListLoad> loadCallList(const std::string& dir, std::string_view contactFile) {
    Result<CallListLoad> r;
    std::string bytes;
    if (FileError e = readContactBytes(dir, contactFile, bytes); e != FileError::none)
        return failed<CallListLoad>(dir, contactFile, e);
    // The division rounds down, so a part-record at the end of the file is passed over.
    size_t records = bytes.size() / recordSize;
    size_t count = records;
    while (count > 0 && erasedAt(bytes, count - 1)) --count;
    r.value.count = static_cast<int>(count);
    // One entry more than the count, because calls[n] belongs to record n and entry 0 stays
    // unused. With five records of which 3 and 5 are erased, count is 4, calls has five entries
    // and calls[3] is empty.
    r.value.calls.resize(count + 1);
    for (size_t i = 0; i < count; ++i) {
        if (erasedAt(bytes, i)) continue;  // an erased record inside the log: an empty entry
        r.value.calls[i + 1] =
            trimRight(std::string_view(bytes).substr(i * recordSize + callField.offset,
                                                     callField.width));
    }
    return r;
}

ContactRecord recordAt(std::string_view bytes, int n) {
    RecordBytes b;
    // Nothing is checked here: n must be from 1 to bytes.size() / recordSize, or the copy reads
    // outside bytes.
    std::copy_n(reinterpret_cast<const uint8_t*>(bytes.data()) + recordOffset(n), recordSize, b.begin());
    return decodeContact(b);
}

std::vector<ContactRecord> decodeContacts(std::string_view bytes) {
    std::vector<ContactRecord> out;
    const size_t records = bytes.size() / recordSize;
    out.reserve(records);
    // Erased records are kept, also those at the end, so that element i is record i + 1. Test them
    // with isErased.
    for (size_t i = 0; i < records; ++i) {
        RecordBytes b;
        std::copy_n(reinterpret_cast<const uint8_t*>(bytes.data()) + i * recordSize, recordSize,
                    b.begin());
        out.push_back(decodeContact(b));
    }
    return out;
}

Result<std::vector<ContactRecord>> readAllContacts(const std::string& dir,
                                                   std::string_view contactFile) {
    Result<std::vector<ContactRecord>> r;
    std::string bytes;
    if (FileError e = readContactBytes(dir, contactFile, bytes); e != FileError::none)
        return failed<std::vector<ContactRecord>>(dir, contactFile, e);
    r.value = decodeContacts(bytes);
    return r;
}

// ---- PointTally ---------------------------------------------------------------------------

PointTally newPointTally() { return PointTally{}; }

std::string encodePointTally(const PointTally& t) {
    textfile::LineWriter w;
    forEachNumber(t, [&w](double v) { w.num(v); });
    return w.str(t.frequency).str(t.reserved22).str(t.reserved23).line();
}

Result<PointTally> readPointTally(const std::string& dir, std::string_view pointFile) {
    return readTally(dir, pointFile, true);
}

Result<PointTally> readPointNumbers(const std::string& dir, std::string_view pointFile) {
    return readTally(dir, pointFile, false);
}

FileError writePointTally(const std::string& dir, std::string_view pointFile,
                          const PointTally& t) {
    // A number the readers would refuse is not written: the file would stop every later start.
    bool fits = true;
    // The whole tally is tested before anything is written, so a refused one leaves the old point
    // file as it was.
    forEachNumber(t, [&fits](double v) { fits = fits && fitsFile(v); });
    if (!fits) return FileError::badData;
    return replaceFile(dir, pointFile, encodePointTally(t));
}

// ---- BandList -----------------------------------------------------------------------------

Result<std::vector<std::string>> readBandList(const std::string& dir) {
    Result<std::vector<std::string>> r;
    Result<std::string> data = readSmallFile(dir, bandListFile, smallFileLimit);
    if (!data.ok()) return failed<std::vector<std::string>>(dir, bandListFile, data.error);
    textfile::ItemReader in(data.value);
    std::string name;
    while (!in.atEnd()) {
        // Names read before the failure stay in the value, unlike in readPresentBand and
        // readPointTally, which go back to defaults; look at the error before using the list.
        if ((r.error = in.nextString(name)) != FileError::none) {
            r.problem = describe(dir, bandListFile, r.error);
            break;
        }
        r.value.push_back(name);
    }
    return r;
}

FileError writeBandList(const std::string& dir, const std::vector<std::string>& names) {
    std::string bytes;
    textfile::LineWriter w;
    // The one writer serves for all names: line() hands over the finished line and the next str
    // begins a new one.
    for (const std::string& name : names) bytes += w.str(name).line();
    return replaceFile(dir, bandListFile, bytes);
}

// ---- PresentBandState ---------------------------------------------------------------------

std::string encodePresentBand(const PresentBandState& s) {
    // readPresentBand takes the items back in exactly this order and does not ask where a line
    // ends, so a change here needs the same change there.
    textfile::LineWriter w;
    std::string out = w.str(s.currentFile).str(s.operatorCall).num(s.dxSerial).line();
    out += w.num(s.dxPoints).num(s.canadianPoints).num(s.racBonus).line();
    w.num(s.comPort).num(s.radioModel);
    for (double v : s.reserved3) w.num(v);
    out += w.line();
    for (const std::string& v : s.reserved4) w.str(v);
    out += w.line();
    return out;
}

namespace {

// The point values of line 2 as contacts score them: each class, and the RAC bonus alone. Empty
// when they do; else which value does not.
std::string pointValueProblem(const PresentBandState& s) {
    auto number = [](double v) {
        // The number is worded as the file would show it; the last two characters, the line end,
        // are then cut off for the message.
        std::string t = textfile::LineWriter().num(v).line();
        return t.substr(0, t.size() - 2);
    };
    // The sum has its own row because both parts can pass alone and still be too much together:
    // two values of maxContactPoints each are allowed, their sum is not. The bonus may be 0, as
    // its least value says.
    const struct {
        const char* what;
        double value;
        std::string shown;
        int least;
    } values[] = {
        {"the points for a DX contact", s.dxPoints, number(s.dxPoints), minContactPoints},
        {"the points for a Canadian contact", s.canadianPoints, number(s.canadianPoints), minContactPoints},
        {"the RAC bonus", s.racBonus, number(s.racBonus), 0},
        {"a RAC station's points", s.canadianPoints + s.racBonus,
         number(s.canadianPoints) + " + " + number(s.racBonus), minContactPoints},
    };
    // The first value that fails is the one reported. The comparisons are written so that a NaN
    // fails them, since it is unequal even to its own floor.
    for (const auto& v : values)
        if (v.value != std::floor(v.value) || !(v.value >= v.least) || !(v.value <= maxContactPoints))
            return std::string(v.what) + " on line 2, " + v.shown + ", must be a whole number from " +
                   std::to_string(v.least) + " to " + std::to_string(maxContactPoints);
    return {};
}

}  // namespace

Result<PresentBandState> readPresentBand(const std::string& dir) {
    Result<PresentBandState> r;
    Result<std::string> data = readSmallFile(dir, presentBandFile, smallFileLimit);
    if (!data.ok()) return failed<PresentBandState>(dir, presentBandFile, data.error);
    PresentBandState& s = r.value;
    Fields f(data.value);
    f.str(s.currentFile).str(s.operatorCall).num(s.dxSerial);
    f.num(s.dxPoints).num(s.canadianPoints).num(s.racBonus);
    f.num(s.comPort).num(s.radioModel);
    for (double& v : s.reserved3) f.num(v);
    for (std::string& v : s.reserved4) f.str(v);
    // Both kinds of failure put all fields back to their defaults, so a caller never works with a
    // partly read state.
    if ((r.error = f.error()) != FileError::none) {
        r.value = PresentBandState{};
        r.problem = describe(dir, presentBandFile, r.error);
    } else if (std::string why = pointValueProblem(s); !why.empty()) {
        r.value = PresentBandState{};
        r.error = FileError::badData;
        // describe would only say "unreadable"; this message keeps its form, with file name and
        // error number, but tells which value is wrong.
        r.problem = std::string(presentBandFile) + ": " + why + " (error " +
                    std::to_string(errorCode(r.error)) + ")";
    }
    return r;
}

FileError writePresentBand(const std::string& dir, const PresentBandState& s) {
    // The test is the one readPresentBand makes, so a state it would refuse because of its point
    // values is never written. Those values need no fitsFile, being held to their own range
    // already.
    bool fits = pointValueProblem(s).empty();
    for (double v : {s.dxSerial, s.comPort, s.radioModel}) fits = fits && fitsFile(v);
    for (double v : s.reserved3) fits = fits && fitsFile(v);
    if (!fits) return FileError::badData;
    return replaceFile(dir, presentBandFile, encodePresentBand(s));
}

// ---- OperatorSignIn -----------------------------------------------------------------------

FileError appendSignIn(const std::string& dir, const SignIn& s) {
    return appendFile(dir, operatorFile, signInLine(s.time, s.operatorCall, s.contactFile));
}

FileError writeFirstSignIn(const std::string& dir, std::string_view time) {
    // Replaces the whole file, so sign-ins recorded before are gone afterwards; appendSignIn adds
    // to it instead.
    return replaceFile(dir, operatorFile, signInLine(time, "OPERATOR", "FIRST-OP"));
}

Result<SignIn> readFirstSignIn(const std::string& dir) {
    Result<SignIn> r;
    Result<std::string> data = readSmallFile(dir, operatorFile, signInFileLimit);
    if (!data.ok()) return failed<SignIn>(dir, operatorFile, data.error);
    Fields f(data.value);
    // Only the first three items are parsed, so damage further down does not matter. A first
    // sign-in that cannot be read is an error here, while readSignIns would return an empty list.
    f.str(r.value.time).str(r.value.operatorCall).str(r.value.contactFile);
    if ((r.error = f.error()) != FileError::none) {
        r.value = SignIn{};
        r.problem = describe(dir, operatorFile, r.error);
    }
    return r;
}

Result<std::vector<SignIn>> readSignIns(const std::string& dir) {
    Result<std::vector<SignIn>> r;
    Result<std::string> data = readSmallFile(dir, operatorFile, signInFileLimit);
    if (!data.ok()) return failed<std::vector<SignIn>>(dir, operatorFile, data.error);
    Fields f(data.value);
    while (!f.atEnd()) {
        SignIn s;
        f.str(s.time).str(s.operatorCall).str(s.contactFile);
        // A last sign-in cut short (a crash during the append) is passed over, like a
        // trailing part-record of a contact file.
        if (f.error() != FileError::none) break;
        // Reached only with all three items read. Any failure ends the loop with the sign-ins so
        // far and leaves the error at none.
        r.value.push_back(std::move(s));
    }
    return r;
}

// ---- BonusText ----------------------------------------------------------------------------

FileError ensureBonusFile(const std::string& dir) { return appendFile(dir, bonusFile, {}); }

std::string readBonusText(const std::string& dir) {
    // No failure is reported: a missing or unreadable file and an empty first string all end in
    // the fallback "RAC", so the result is never empty.
    Result<std::string> data = readSmallFile(dir, bonusFile, smallFileLimit);
    std::string text;
    if (data.ok() && textfile::ItemReader(data.value).nextString(text) == FileError::none &&
        !text.empty())
        return text;
    return "RAC";
}

// ---- Failures in words --------------------------------------------------------------------

std::string_view errorWords(FileError e) {
    switch (e) {
        case FileError::none: return "no error";
        case FileError::overflow: return "too large";
        case FileError::badData: return "unreadable";
        case FileError::badFileName: return "no plain file name";
        case FileError::notFound: return "not found";
        case FileError::ioError: return "input/output error";
        case FileError::diskFull: return "disk full";
        case FileError::endedEarly: return "cut short";
        case FileError::accessDenied: return "permission denied";
    }
    // Reached only for a value outside the enumeration.
    return "error";
}

std::string failureWords(const std::string& dir, std::string_view name, FileError e) {
    // Only a denial is worth a second look at the file system. whyDenied sees the entry as it is
    // now, so the words can differ from the cause if the file changed in between; the error code
    // stays the one of the failed call.
    if (e != FileError::accessDenied || !usable(dir, name)) return std::string(errorWords(e));
    switch (fsio::whyDenied(dir, name)) {
        case fsio::Denial::symlink: return "a symbolic link";
        case fsio::Denial::notPlainFile: return "not a plain file";
        case fsio::Denial::hardLink: return "a hard link";
        case fsio::Denial::readOnly: return "read-only";
        case fsio::Denial::permission: break;
    }
    return std::string(errorWords(e));
}

std::string shownName(std::string_view name) {
    // A name that is no plain name may hold anything; it is shown as far as it is printable.
    std::string shown;
    // At most 64 bytes are shown, so a long name cannot swamp the message. Control characters
    // become question marks: a line feed between A and B is shown as "A?B".
    for (char c : name.substr(0, 64)) {
        unsigned char u = static_cast<unsigned char>(c);
        shown += u < 0x20 || u == 0x7f ? '?' : c;
    }
    return shown.empty() ? std::string("\"\"") : shown;
}

std::string describe(const std::string& dir, std::string_view name, FileError e) {
    if (e == FileError::none) return {};
    // notFound for "40PH.BND" gives "40PH.BND: not found (error " and the number from errorCode.
    // Success gives an empty string, so the result can also be tested for being empty.
    return shownName(name) + ": " + failureWords(dir, name, e) + " (error " + std::to_string(errorCode(e)) + ")";
}

// ---- Whole files --------------------------------------------------------------------------

Result<std::string> readFile(const std::string& dir, std::string_view name, size_t maxBytes) {
    if (!usable(dir, name)) return failed<std::string>(dir, name, FileError::badFileName);
    return readSmallFile(dir, name, maxBytes);
}

Result<std::string> readFileStart(const std::string& dir, std::string_view name, size_t maxBytes) {
    if (!usable(dir, name)) return failed<std::string>(dir, name, FileError::badFileName);
    Result<std::string> r;
    // A file longer than maxBytes is no failure here, just cut, whereas readFile refuses it with
    // overflow.
    r.error = fsio::readStart(dir, name, maxBytes, r.value);
    if (!r.ok()) r.problem = describe(dir, name, r.error);
    return r;
}

FileError replaceFile(const std::string& dir, std::string_view name, std::string_view bytes) {
    if (!usable(dir, name)) return FileError::badFileName;
    return fsio::replace(dir, name, bytes);
}

FileError appendFile(const std::string& dir, std::string_view name, std::string_view bytes) {
    if (!usable(dir, name)) return FileError::badFileName;
    return fsio::append(dir, name, bytes);
}

FileError removeFile(const std::string& dir, std::string_view name) {
    if (!usable(dir, name)) return FileError::badFileName;
    return fsio::remove(dir, name);
}

void removeByExtension(const std::string& dir, std::string_view extension) {
    // The extension is a name ending; one that no plain name could end in deletes nothing.
    if (!usable(dir, extension)) return;
    // An empty extension, which every name ends in, does not get this far because isPlainName
    // refuses it.
    fsio::removeBySuffix(dir, extension);
}

bool exists(const std::string& dir, std::string_view name) {
    // A name that is refused counts as absent, so false does not mean that a file of that name
    // could be created.
    return usable(dir, name) && fsio::exists(dir, name);
}

std::optional<int64_t> modifiedSeconds(const std::string& dir, std::string_view name) {
    if (!usable(dir, name)) return std::nullopt;
    return fsio::modifiedSeconds(dir, name);
}

void removeStaleTemporaries(const std::string& dir) {
    // The directory half of usable, written out because there is no name to check here.
    if (dir.empty() || dir.find('\0') != std::string::npos) return;
    fsio::removeStaleTemporaries(dir);
}

}  // namespace logfiles
