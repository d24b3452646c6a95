// The contest's rules, in one place for both programs: which prefixes are Canadian, the call
// areas and the province texts, what a contact scores and counts in its log's tally, the DX
// serial counter and the rule for a province the operator types. Functions of their inputs;
// the callers read and write the files and the screen.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "common/logfiles.h"

namespace rules {

using logfiles::Province;
inline constexpr int noProvince = -1;

// ---- Provinces ------------------------------------------------------------------------------

// The two spellings of a province: the one contact entry inserts after a report (the older
// abbreviations the logs have always held) and RAC's abbreviation of today.
struct ProvinceTexts {
    std::string_view inserted;
    std::string_view current;
};

// In ProvinceCode order (logfiles::provinceCodes), the order of the point files' counters.
inline constexpr std::array<ProvinceTexts, logfiles::provinceCount> provinceTexts = {{
    {"NFLD", "NL"}, {"NS", "NS"}, {"NB", "NB"}, {"PEI", "PE"}, {"PQ", "QC"},  {"ONT", "ON"}, {"MAN", "MB"},
    {"SASK", "SK"}, {"ALB", "AB"}, {"BC", "BC"}, {"NT", "NT"}, {"YU", "YT"}, {"NU", "NU"},
}};

// Every text a report names a province with: the inserted spellings, RAC's of today and the
// older short forms operators type. The mail-in files give RAC's abbreviation for each.
struct ProvinceSpelling {
    std::string_view text;
    Province province;
};
inline constexpr ProvinceSpelling provinceSpellings[] = {
    {"NFLD", logfiles::NF}, {"NL", logfiles::NF},  {"NF", logfiles::NF},  {"LAB", logfiles::NF},
    {"NS", logfiles::NS},   {"NB", logfiles::NB},  {"PEI", logfiles::PE}, {"PE", logfiles::PE},
    {"PQ", logfiles::QU},   {"QC", logfiles::QU},  {"QU", logfiles::QU},  {"QUE", logfiles::QU},
    {"ONT", logfiles::ON},  {"ON", logfiles::ON},  {"MAN", logfiles::MB}, {"MB", logfiles::MB},
    {"SASK", logfiles::SK}, {"SK", logfiles::SK},  {"ALB", logfiles::AB}, {"AB", logfiles::AB},
    {"ALTA", logfiles::AB}, {"BC", logfiles::BC},  {"NT", logfiles::NT},  {"NWT", logfiles::NT},
    {"NU", logfiles::NU},   {"YU", logfiles::YU},  {"YT", logfiles::YU},  {"YK", logfiles::YU},
};

// The province a text names (any letter case, blanks around it ignored), by provinceSpellings;
// noProvince for a text that names none.
int namedProvince(std::string_view text);
// RAC's abbreviation of today for a province text ("NFLD", "pq", "YU" give NL, QC, YT); empty
// for a text that names no province.
std::string_view currentAbbreviation(std::string_view text);

// Whether text typed after a report's "-" can still become a province's spelling as more is
// typed (nothing typed yet included): the report field takes nothing after the province.
bool mayNameProvince(std::string_view afterDash);

// The province a report's exchange names: the text after its "-" and before any "/", blanks
// around it ignored, when it is one of provinceSpellings or begins with one (the longest): a
// record of older runs may hold text typed on after the province ("59-ALBVE1" is Alberta).
// noProvince otherwise (a serial number, a typo, nothing typed).
int reportedProvince(std::string_view report);

// ---- Prefixes and call areas --------------------------------------------------------------

// Searched by the first three characters of a call, positions 1 to 29 in order. The
// misspelt forms "V01", "V02" (digit zero) and "VEO", "CYO" (letter O) count as Canadian
// where the correction step has not run.
inline constexpr std::array<std::string_view, 29> canadianPrefixes = {
    "VE1", "VE2", "VE3", "VE4", "VE5", "VE6", "VE7", "VE8", "VO1", "VY1",
    "CY0", "VO2", "V01", "VY2", "VE0", "VEO", "CY9", "V02", "CYO", "VE9",
    "VA3", "VA2", "VA4", "VA7", "VA5", "VA6", "VA8", "VA9", "VY0"};

// The call-sign blocks allotted to Canada, by a call's first two characters (both ends
// included): wider than canadianPrefixes, which holds the prefixes the contest's stations use.
struct CallBlock {
    std::string_view first;
    std::string_view last;
};
inline constexpr CallBlock canadianCallBlocks[] = {
    {"CF", "CK"}, {"CY", "CZ"}, {"VA", "VG"}, {"VO", "VO"}, {"VX", "VY"}, {"XJ", "XO"},
};
// True for a call sign in one of Canada's blocks (any letter case).
bool inCanadianCallBlocks(std::string_view call);

// ---- What is a call sign -----------------------------------------------------------------------

// True for a plausible amateur call sign in capitals: a prefix (one or two letters, a letter
// and a digit, or a digit and one or two letters), one or more digits and a suffix of one to
// five letters (W1AW, 4U1UN, 3DA0RS, K1A, VE150CAN); optionally a prefix before a "/" (VE2/W1AW)
// and, after a "/", a portable or operating mark of one to four letters and digits (VA3ABC/QRP,
// VE7ABC/VE3, VE0ABC/MM, W1AW/4). What the save takes and what a stored record must be.
bool isCallSign(std::string_view call);

// ---- The exchange this station sends --------------------------------------------------------

// A station in Canada sends its province; one outside Canada, or a maritime mobile station
// (VE0), sends a serial number. ownCall is the station's own call; where it has a "/" part,
// the part that names a place decides (W1AW/VE3 is in Ontario, VE3ABC/W1 outside Canada, while
// VE3ABC/QRP and VE0ABC/MM stay where the call is). A text that is no call sign decides
// nothing: the province, as before anyone signed in.
bool sendsSerialNumber(std::string_view ownCall);
// A sent serial number as an exchange carries it: at least three digits (1 gives "001").
std::string serialText(int serial);

// Position 1-29 of the call's first three characters in canadianPrefixes, 0 if none.
int canadianPrefixPosition(std::string_view call);
// A maritime mobile station (VE0): in the Canadian table, yet DX for the exchange.
bool isMaritimeMobile(std::string_view call);

// The call areas a call with one of Canada's unusual prefixes can be given, choices 1 to 12.
struct CallAreaChoice {
    std::string_view prefix;
    bool provinceTyped;  // the operator types the province (the area covers several)
};
inline constexpr int callAreaChoices = 12;
// The choice's call area; an empty prefix for a number outside 1 to 12.
CallAreaChoice callAreaChoice(int choice);
// The first choice whose call area counts for the province (VE1 for the three Maritimes);
// 0 for a province no choice covers.
int callAreaChoiceOf(int province);

// The call with the usual misspellings of its first three characters corrected: "V01" and
// the like to "VO1", "VEO" and "CYO" to "VE0" and "CY0", "VEI" and "VYI" to "VE1" and "VY1",
// "VYO" to "VY0". Contact entry corrects a call so; a portable station's prefix is corrected
// with its call.
std::string correctedPrefix(std::string_view call);

// The text contact entry inserts after the report of a call, by its prefix; empty where the
// operator types the province (a VE1 station may be in any of three) or there is none.
std::string_view insertedProvinceText(std::string_view call);
// The same within room characters: RAC's shorter spelling where the inserted one is longer.
std::string_view insertedProvinceText(std::string_view call, size_t room);

// The received exchange as a record keeps it: the report, then "/" and the prefix of a portable
// station, within the record's report field. Where that is too long, the province text gives
// way to RAC's shorter spelling and then the report is cut, so that the call area stays in the
// record (a VE0's serial number gives way the same); the prefix of a station outside Canada,
// which counts for nothing, is cut instead and its serial number kept whole.
std::string storedExchange(std::string_view received, std::string_view portablePrefix);

// ---- The province a contact counts for -----------------------------------------------------

// The province a Canadian contact counts for: the one its report names (reportedProvince),
// whatever the call; failing that, the call area's, or noProvince. The call area is the first
// three characters of prefixOverride when set (a special prefix's chosen area), else of call;
// a Maritime area counts only when the report holds its province's inserted text.
int provinceOf(std::string_view call, std::string_view prefixOverride, std::string_view report);

// The call area a special prefix was given, recovered from the report: the area whose inserted
// text the exchange begins with (whatever was typed after it), or call area 1 when the
// province was typed.
std::string_view specialCallArea(std::string_view report);

// Where a stored contact's call area comes from. The record keeps the call as typed, so the
// area of a portable station comes from the "/" in its report and that of a special prefix
// from its province text.
enum class AreaSource { ownPrefix, portablePrefix, specialPrefix };
struct StoredCallArea {
    std::string prefix;  // three characters, or fewer for a short call
    AreaSource source = AreaSource::ownPrefix;
};
StoredCallArea storedCallArea(const logfiles::ContactRecord& r);

// ---- The typed province ----------------------------------------------------------------------

// Whether the operator must type the province into the report of a station in this call area:
// one in VE1's provinces. A station outside Canada (dx) sends a serial number instead.
bool provinceMustBeTyped(std::string_view callArea, bool dx);
// A typed province is given when the exchange (the report before any "/") ends in one of the
// texts the rule accepts. An empty exchange gives nothing to refuse.
bool typedProvinceGiven(std::string_view report);

// ---- Points and classes ----------------------------------------------------------------------

// The point values of PresentBandState line 2; the stored points of a contact follow the values
// in force when it was saved.
struct PointValues {
    double dx = 2;
    double canadian = 10;
    double racBonus = 10;
};
PointValues pointValues(const logfiles::PresentBandState& pb);

// The points a save can give a contact (logfiles: Presband.dat's values are refused outside
// them), so that a record with other points is no record a save wrote.
inline constexpr int minContactPoints = logfiles::minContactPoints;
inline constexpr int maxContactPoints = logfiles::maxContactPoints;

// The suffix of a RAC station's call; value 18 counts Canadians whose call does not end in it.
inline constexpr std::string_view racSuffix = "RAC";
inline constexpr std::array<std::string_view, 1> bonusSuffixes = {racSuffix};
// Bonus.Dat's text when it gives none.
inline constexpr std::string_view standardBonusText = "RAC";
// The RAC bonus: savedCall when set, else call, ends in a bonus suffix and holds bonusText.
bool isRacStation(std::string_view call, std::string_view savedCall, std::string_view bonusText);

// The DX serial counter counts DX contacts, but not maritime mobile stations.
bool advancesDxSerial(bool dx, std::string_view call);

// A call in one of Canada's blocks but none of the prefixes of the table: the operator is asked
// which call area it works in, and it counts as a Canadian of that area.
bool needsCallArea(std::string_view call);

// ---- What a contact counts in its log's tally ------------------------------------------------

struct Counts {
    double points = 0;
    bool racStation = false;      // value 17
    bool canadianNoRac = false;   // value 18
    int province = noProvince;    // the counter of values 2-14 it raises
    bool dxSerial = false;        // it advances the DX serial counter
};

// A contact being saved: the call as analysed (a portable station's or a special prefix's in
// its call area), the call and report as the record keeps them.
struct NewContact {
    std::string_view call;        // the analysed call
    std::string_view storedCall;  // the call the record keeps (as typed)
    bool dx = false;
    std::string_view report;      // the received exchange; counted as the record keeps it
};

enum class ContactClass { dx, canadian, racStation, unknown };
// The class of a contact being saved: DX (2 points), Canadian (10) or RAC station (20).
ContactClass classOf(const NewContact& c, std::string_view bonusText);
// The points the values in force give a class (0 for unknown).
double classPoints(ContactClass c, const PointValues& v);

// The record's texts decide the RAC bonus, value 18 and the province, so that taking the
// record back (storedCounts) takes back exactly this.
Counts countsOf(const NewContact& c, const PointValues& v, std::string_view bonusText);

// ---- Stored contacts -------------------------------------------------------------------------

// Why a stored record is no contact a save wrote, so that it is set aside: counted nowhere,
// shown marked, never deleted. A save writes a call sign (isCallSign), the characters its
// fields take and points from minContactPoints to maxContactPoints.
enum class RecordFault { none, notCallSign, foreignBytes, impossiblePoints };
RecordFault recordFault(const logfiles::ContactRecord& r);
// "no call sign", "bytes no save writes", "points no save gives"; empty for none.
std::string_view faultWords(RecordFault f);

// The call a stored contact was analysed as when it was saved, told by its call and report
// alone (never by its points): a portable station's call area is in its report after the "/",
// a special prefix's in its province text, and only a DX contact's report holds the serial
// marker "#".
struct StoredAnalysis {
    std::string call;  // the analysed call
    bool dx = false;
};
StoredAnalysis analysedCall(const logfiles::ContactRecord& r);
// The class of a stored record by its call and report; unknown for a record set aside.
ContactClass classOf(const logfiles::ContactRecord& r, std::string_view bonusText);
// What a stored record counted when it was saved: the counts of its class with the points it
// holds. Nothing for a record set aside.
Counts storedCounts(const logfiles::ContactRecord& r, std::string_view bonusText = standardBonusText);
// The province a stored record counts for, or noProvince (a DX contact counts none).
int storedProvince(const logfiles::ContactRecord& r, std::string_view bonusText = standardBonusText);

// The province step: adds or takes back one contact of a province (noProvince: none) and
// recounts the multipliers. Returns whether the multiplier count went up.
bool countProvince(logfiles::PointTally& t, int province, bool add);
// Adds a contact's counts (not value 16); returns whether the multiplier count went up.
bool add(logfiles::PointTally& t, const Counts& c);
// Takes back what a stored record counted, value 16 with the rest (nothing for a record set
// aside); counters never go below 0. Returns the change of the DX serial counter (-1 or 0).
int takeBack(logfiles::PointTally& t, const logfiles::ContactRecord& r, std::string_view bonusText = standardBonusText);

// Value 15: the provinces worked, counters above 0.
double multipliersOf(const logfiles::PointTally& t);

// A contact file's records counted again by these rules: the tally they give, the DX contacts
// among them, the records set aside (by number from 1), and those counted with stored points
// other than the values in force give their class.
struct SetAside {
    int record = 0;
    RecordFault fault = RecordFault::none;
};
struct PointsDiffer {
    int record = 0;
    int stored = 0;        // the points the record holds, which it counts
    double inForce = 0;    // what the values in force give its class
};
struct Recount {
    logfiles::PointTally tally;
    int dxContacts = 0;
    std::vector<SetAside> setAside;
    std::vector<PointsDiffer> pointsDiffer;
};
Recount recount(const std::vector<logfiles::ContactRecord>& records, const PointValues& v,
                std::string_view bonusText = standardBonusText);
// The tally alone.
logfiles::PointTally recountTally(const std::vector<logfiles::ContactRecord>& records, const PointValues& v,
                                  std::string_view bonusText = standardBonusText);
// Whether a point file counts what its records give (values 1 to 18).
bool sameCount(const logfiles::PointTally& file, const logfiles::PointTally& recounted);

// ---- The claimed score -------------------------------------------------------------------------

// The claimed score, one rule for the logger's score box and every figure tallyup gives: points
// times multipliers, no multiplier counted as one, so that a log of DX contacts alone claims
// its points.
double claimedScore(double points, double multipliers);
// The factor the claimed score takes: the multipliers, or 1 where there are none.
double claimedFactor(double multipliers);
// Whether a log counts for an entry: every log for an all-band entry (singleBand empty), the
// logs of its band ("20" takes 20PH and 20CW) for a single-band one.
bool countsForEntry(std::string_view contactFile, std::string_view singleBand);

}  // namespace rules
