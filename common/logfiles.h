// The data files both programs share: their names, layouts, readers and writers.
// Every access opens, reads or writes, and closes; nothing stays open between calls.
// Every writer reports failure; a contact record is on stable storage when writeContact
// returns, and whole-file rewrites replace the old file atomically.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/fileerror.h"

namespace logfiles {

// ---- File names -------------------------------------------------------------------------

// Spellings used when a file is created; an existing file of any letter case is used as is.
inline constexpr std::string_view presentBandFile = "Presband.dat";
inline constexpr std::string_view bandListFile = "BandList.dat";
inline constexpr std::string_view operatorFile = "Operator.dat";
inline constexpr std::string_view bonusFile = "Bonus.Dat";
inline constexpr std::string_view clubNameFile = "ClubName.DAT";
inline constexpr std::string_view entryInfoFile = "EntryInfo.dat";  // tallyup's answers
inline constexpr std::string_view newsFile = "read.me";

// The sixteen band/mode base names in BandList order.
inline constexpr std::array<std::string_view, 16> standardBases = {
    "160PH", "160CW", "80PH", "80CW", "40PH", "40CW", "20PH", "20CW",
    "15PH",  "15CW",  "10PH", "10CW", "6PH",  "6CW",  "2PH",  "2CW"};

// True for a name that can only mean a file in the data directory: not empty, no "/", "\",
// NUL or control character, not "." or "..", and not longer than a file name may be.
bool isPlainName(std::string_view name);

// The path of the file called name in dir, matching letter case loosely: an existing
// "PRESBAND.DAT" answers for "Presband.dat". Without a match, the path with name as given.
// Empty when name is not a plain name.
std::string resolve(const std::string& dir, std::string_view name);

// Name derivations from a contact-file name such as "40PH.BND".
std::string pointFileName(std::string_view contactFile);  // up to the first "." + ".PNT"
// The side file (common/sidefile.h): the name without its last four characters + ".QSD", so
// that no two contact files share one.
inline constexpr std::string_view sideExtension = ".QSD";
std::string sideFileName(std::string_view contactFile);
std::string baseName(std::string_view contactFile);       // without its last four characters
std::string modeOf(std::string_view contactFile);         // the two characters before ".BND"
int bandNumber(std::string_view contactFile);             // the leading decimal number
std::string otherModeFile(std::string_view contactFile);  // "40PH.BND" gives "40CW.BND"
bool isPhoneLog(std::string_view contactFile);            // ends in "PH.BND"

// ---- ContactRecord: 41-byte records of a contact file -------------------------------------

inline constexpr int recordSize = 41;
// Record numbers run from 1 to maxRecords (below 1: badData; above: overflow), and a longer
// contact file is refused with overflow. The logger refuses a contact beyond the last.
inline constexpr int maxRecords = 100000;
// The longest contact file: maxRecords records and a part-record a crash may have left.
inline constexpr size_t contactFileLimit = static_cast<size_t>(maxRecords) * recordSize + (recordSize - 1);

struct Field {
    int offset;
    int width;
};
inline constexpr Field callField{0, 9};
inline constexpr Field reportField{9, 11};
inline constexpr Field sentField{20, 3};
inline constexpr Field timeField{23, 8};
inline constexpr Field frequencyField{31, 8};
inline constexpr Field pointsField{39, 2};  // 16-bit signed, little-endian

struct ContactRecord {
    std::string call;       // trailing blanks removed; nine NULs for an erased record
    std::string report;     // as stored (11 characters, padded)
    std::string sent;       // as stored (3)
    std::string time;       // as stored (8)
    std::string frequency;  // as stored (8)
    int16_t points = 0;
};

using RecordBytes = std::array<uint8_t, recordSize>;

// Texts are padded with blanks or cut to their widths.
RecordBytes encodeContact(const ContactRecord& r);
ContactRecord decodeContact(const RecordBytes& b);
// An erased record: its call-sign field is nine NUL bytes.
bool isErased(const ContactRecord& r);
// Removes trailing blanks.
std::string trimRight(std::string_view s);

// Record n (from 1) of the contact file; beyond the end of the file, a record of NUL bytes.
Result<ContactRecord> readContact(const std::string& dir, std::string_view contactFile, int n);
// Writes record n, creating the file when missing; on stable storage when it returns.
FileError writeContact(const std::string& dir, std::string_view contactFile, int n,
                       const ContactRecord& r);
// Writes record n as 41 NUL bytes (an erased record).
FileError writeErased(const std::string& dir, std::string_view contactFile, int n);
// What takes back a writeContact of record n: the file cut back to oldLength, its length
// before, where the record went at its end; else record n erased.
FileError unwriteContact(const std::string& dir, std::string_view contactFile, int n, uint64_t oldLength);
// The contact file's length in bytes; 0 for a file not there yet.
Result<uint64_t> contactFileLength(const std::string& dir, std::string_view contactFile);

// The loading rule: count = the number of the last ordinary record; calls[n] (n = 1 ... count)
// are the trimmed call signs, erased records inside the log as empty entries; calls[0] unused.
// A missing file is created empty.
struct CallListLoad {
    int count = 0;
    std::vector<std::string> calls;
};
Result<CallListLoad> loadCallList(const std::string& dir, std::string_view contactFile);

// Record n (from 1) of a contact file's bytes, which must hold it.
ContactRecord recordAt(std::string_view bytes, int n);
// Every whole record of a contact file's bytes in order; a part-record at the end is left out.
std::vector<ContactRecord> decodeContacts(std::string_view bytes);
// Every whole record of a contact file in order, erased ones included (a missing file gives
// none and is created empty, as opening it would).
Result<std::vector<ContactRecord>> readAllContacts(const std::string& dir,
                                                   std::string_view contactFile);

// ---- PointTally: the 23 values of a point file -------------------------------------------

// A number read from a data file beyond this size is badData, so a caller may convert any
// value it is given to int.
inline constexpr double maxFileNumber = 2147483647;

inline constexpr int provinceCount = 13;
// ProvinceCode order of the counters.
inline constexpr std::array<std::string_view, provinceCount> provinceCodes = {
    "NF", "NS", "NB", "PE", "QU", "ON", "MB", "SK", "AB", "BC", "NT", "YU", "NU"};
enum Province { NF, NS, NB, PE, QU, ON, MB, SK, AB, BC, NT, YU, NU };

struct PointTally {
    double points = 0;                         // 1
    std::array<double, provinceCount> province{};  // 2-14
    double multipliers = 0;                    // 15
    double contacts = 0;                       // 16
    double racStations = 0;                    // 17
    double canadianNoRac = 0;                  // 18
    double reserved19 = 0;                     // 19
    double reserved20 = 0;                     // 20
    std::string frequency = "1";               // 21
    std::string reserved22 = "2";              // 22
    std::string reserved23 = "3";              // 23
};

// The line of a newly created point file: twenty zeros, then "1", "2", "3".
PointTally newPointTally();
std::string encodePointTally(const PointTally& t);
Result<PointTally> readPointTally(const std::string& dir, std::string_view pointFile);
// Values 1 to 20 only, as the preparation program reads them; the strings keep their defaults.
Result<PointTally> readPointNumbers(const std::string& dir, std::string_view pointFile);
// Refuses (badData, nothing written) a value beyond maxFileNumber, which the readers refuse.
FileError writePointTally(const std::string& dir, std::string_view pointFile, const PointTally& t);

// ---- BandList -------------------------------------------------------------------------------

Result<std::vector<std::string>> readBandList(const std::string& dir);
FileError writeBandList(const std::string& dir, const std::vector<std::string>& names);

// ---- PresentBandState: "Presband.dat" -----------------------------------------------------

struct PresentBandState {
    std::string currentFile;     // line 1
    std::string operatorCall;
    double dxSerial = 0;
    double dxPoints = 2;         // line 2
    double canadianPoints = 10;
    double racBonus = 10;
    double comPort = 0;          // line 3
    double radioModel = 0;
    std::array<double, 3> reserved3{};
    std::array<std::string, 5> reserved4{};  // line 4
};

std::string encodePresentBand(const PresentBandState& s);
// The points one contact can score: line 2's values must give every class a whole number in
// this range (a RAC bonus from 0 up), so that a record holding other points was written by no save.
inline constexpr int minContactPoints = 1;
inline constexpr int maxContactPoints = 100;

// Line 2's point values must be contact points (above; a RAC station's Canadian points and bonus
// together too): a file whose values are not is refused with badData, its problem saying which.
Result<PresentBandState> readPresentBand(const std::string& dir);
// Refuses (badData, nothing written) a state that readPresentBand would refuse.
FileError writePresentBand(const std::string& dir, const PresentBandState& s);

// ---- OperatorSignIn: "Operator.dat" -------------------------------------------------------

struct SignIn {
    std::string time;          // "HH:MM:SS"
    std::string operatorCall;
    std::string contactFile;
};

FileError appendSignIn(const std::string& dir, const SignIn& s);
// Replaces the file with the single line of a file created because it was missing.
FileError writeFirstSignIn(const std::string& dir, std::string_view time);
Result<SignIn> readFirstSignIn(const std::string& dir);
Result<std::vector<SignIn>> readSignIns(const std::string& dir);

// ---- BonusText: "Bonus.Dat" ---------------------------------------------------------------

// Creates an empty "Bonus.Dat" when there is none; changes nothing otherwise.
FileError ensureBonusFile(const std::string& dir);
// The first item of the file; "RAC" when the file is missing, empty or has an empty item.
std::string readBonusText(const std::string& dir);

// ---- Failures in words ------------------------------------------------------------------

// A failure in the plain words both programs show, e.g. "disk full" (one table for both).
std::string_view errorWords(FileError e);
// What went wrong with the file called name, in plain words: errorWords, and for a denied
// access what the file system tells of it ("a symbolic link", "not a plain file", "a hard
// link", "read-only", "permission denied"). Both programs say a failure in these words.
std::string failureWords(const std::string& dir, std::string_view name, FileError e);
// name as far as it is printable (control bytes as "?", at most 64 bytes; "" for none).
std::string shownName(std::string_view name);
// The failure with the file's name and the code, e.g. "20CW.BND: disk full (error 61)". Every
// reader above puts this (or a more precise text) in its result's problem.
std::string describe(const std::string& dir, std::string_view name, FileError e);

// ---- Whole files ----------------------------------------------------------------------------

// Reads a whole file (at most maxBytes; overflow beyond).
Result<std::string> readFile(const std::string& dir, std::string_view name,
                             size_t maxBytes = 1 << 20);
// The first maxBytes bytes of a file, or all of a shorter one (a text shown as far as it goes).
Result<std::string> readFileStart(const std::string& dir, std::string_view name, size_t maxBytes);
// Replaces a file atomically: a temporary file in the same directory, fsync, rename.
FileError replaceFile(const std::string& dir, std::string_view name, std::string_view bytes);
// Appends and syncs, creating the file when missing.
FileError appendFile(const std::string& dir, std::string_view name, std::string_view bytes);
// Deletes the file called name (any letter case); notFound when there is none.
FileError removeFile(const std::string& dir, std::string_view name);
// Deletes every file whose name ends in extension (any letter case, e.g. ".BND").
void removeByExtension(const std::string& dir, std::string_view extension);
bool exists(const std::string& dir, std::string_view name);
// When the file called name was last written, in seconds since 1970; nothing when it is not a
// plain file there.
std::optional<int64_t> modifiedSeconds(const std::string& dir, std::string_view name);
// Deletes what a rewrite cut short by a crash left behind: its temporary file.
void removeStaleTemporaries(const std::string& dir);

}  // namespace logfiles
