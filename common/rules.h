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

// ---- Prefixes and call areas --------------------------------------------------------------

// Searched by the first three characters of a call, positions 1 to 29 in order. The
// misspelt forms "V01", "V02" (digit zero) and "VEO", "CYO" (letter O) count as Canadian
// where the correction step has not run.
inline constexpr std::array<std::string_view, 29> canadianPrefixes = {
    "VE1", "VE2", "VE3", "VE4", "VE5", "VE6", "VE7", "VE8", "VO1", "VY1",
    "CY0", "VO2", "V01", "VY2", "VE0", "VEO", "CY9", "V02", "CYO", "VE9",
    "VA3", "VA2", "VA4", "VA7", "VA5", "VA6", "VA8", "VA9", "VY0"};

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

// The call with the usual misspellings of its first three characters corrected: "V01" and
// the like to "VO1", "VEO" and "CYO" to "VE0" and "CY0", "VEI" and "VYI" to "VE1" and "VY1",
// "VYO" to "VY0". Contact entry corrects a call so; a portable station's prefix is corrected
// with its call.
std::string correctedPrefix(std::string_view call);

// The text contact entry inserts after the report of a call, by its prefix; empty where the
// operator types the province (a VE1 station may be in any of three) or there is none.
std::string_view insertedProvinceText(std::string_view call);

// ---- The province a contact counts for -----------------------------------------------------

// The province of a call area and report, or noProvince. The call area is the first three
// characters of prefixOverride when set (a special prefix's chosen area), else of call. The
// Maritimes count only when the report names the province.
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

// Whether the operator must type the province of a call from this call area into its report.
bool provinceMustBeTyped(std::string_view callArea);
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

enum class ContactClass { dx, canadian, racStation, unknown };
// The class of a stored contact, told by its stored points.
ContactClass classOf(double storedPoints, const PointValues& v);
// True when every class has points of its own, so that stored points tell the class.
bool classesDistinct(const PointValues& v);

// The suffix of a RAC station's call; value 18 counts Canadians whose call does not end in it.
inline constexpr std::string_view racSuffix = "RAC";
inline constexpr std::array<std::string_view, 1> bonusSuffixes = {racSuffix};
// The RAC bonus: savedCall when set, else call, ends in a bonus suffix and holds bonusText.
bool isRacStation(std::string_view call, std::string_view savedCall, std::string_view bonusText);

// The DX serial counter counts DX contacts, but not maritime mobile stations.
bool advancesDxSerial(bool dx, std::string_view call);

// ---- What a contact counts in its log's tally ------------------------------------------------

struct Counts {
    double points = 0;
    bool racStation = false;      // value 17
    bool canadianNoRac = false;   // value 18
    int province = noProvince;    // the counter of values 2-14 it raises
    bool dxSerial = false;        // it advances the DX serial counter
};

// A contact being saved, as call-sign analysis leaves it.
struct NewContact {
    std::string_view call;            // the analysed call
    std::string_view savedCall;       // the call as typed when a call area was substituted
    std::string_view prefixOverride;  // the chosen call area of a special prefix
    bool dx = false;
    std::string_view report;          // the received exchange
};
Counts countsOf(const NewContact& c, const PointValues& v, std::string_view bonusText);
// What a stored record counted when it was saved, by its class, call and report.
Counts storedCounts(const logfiles::ContactRecord& r, const PointValues& v);
// The province a stored record counts for, or noProvince (a DX contact counts none).
int storedProvince(const logfiles::ContactRecord& r, const PointValues& v);

// The province step: adds or takes back one contact of a province (noProvince: none) and
// recounts the multipliers. Returns whether the multiplier count went up.
bool countProvince(logfiles::PointTally& t, int province, bool add);
// Adds a contact's counts (not value 16); returns whether the multiplier count went up.
bool add(logfiles::PointTally& t, const Counts& c);
// Takes a stored contact's counts back (not value 16); counters never go below 0. Returns the
// change of the DX serial counter (-1 or 0).
int takeBack(logfiles::PointTally& t, const logfiles::ContactRecord& r, const PointValues& v);

// Value 15: the provinces worked, counters above 0.
double multipliersOf(const logfiles::PointTally& t);
// The tally a contact file's records give.
logfiles::PointTally recountTally(const std::vector<logfiles::ContactRecord>& records, const PointValues& v);
// The claimed score: points times multipliers, no multiplier counted as one.
double claimedScore(double points, double multipliers);

}  // namespace rules
