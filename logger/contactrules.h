// The keystroke rules of contact entry's fields, handed to the field editor as their rules:
// the time colon, and the report field's serial marker, automatic province, VE1 message,
// report prompt, report help, default report and wipe keys. The edit of a logged contact
// applies the report rules too.
#pragma once

#include <functional>
#include <string>

#include "logger/fieldedit.h"

namespace logger {

// The characters and lengths of contact entry's fields.
inline constexpr int timeLength = 5;
inline constexpr int callLength = 9;
inline constexpr int receivedLength = 11;
inline constexpr int portableLength = 3;
// Where the entry line's sent report is typed: row 11 from this column.
inline constexpr int sentReportCol = 42;

// 2 in a phone log, 3 in a CW log: the length of a signal report.
int reportLength(const LoggerState& st);

// The time field: the colon comes by itself after the hours.
class TimeRules : public FieldRules {
public:
    void afterKey(LoggerState& st, Field& f) override;
};

// Ctrl-W, Ctrl-X and Del: in a report field they wipe the report, so that it is asked again.
bool isWipeKey(kb::Key k);

// What a report field knows of the contact it belongs to.
struct ReportSetup {
    int reportLength = 3;
    bool serialNumber = false;  // a DX contact: "-#" after the signal report, then digits only
    bool canadian = false;      // the province text is inserted after the signal report
    std::string provinceText;   // the text to insert (empty for a VE1 station: only "-")
    bool provinceTyped = false; // the VE1 message
    // For a Canadian, the text after the "-" is a province as far as it goes: nothing typed
    // after one is taken.
    int messageRow = 10;        // where the VE1 message goes (row 13 in the edit)
    bool prompts = true;        // the report prompt on row 10 (none while a notice stands there)
    // Enter in the empty field takes the default report (and the province) and goes on in one
    // key, where nothing is left to type; otherwise the first Enter only fills it in.
    bool oneEnter = false;
    // Tab: to the next field, the report taken as Enter would take it in one key (next), or
    // back to the field before (back); without it Tab is a key without meaning.
    enum class Tab { none, next, back };
    Tab tab = Tab::none;
    int promptPast = -1;        // the prompt comes once the text is longer than this; -1: never
    // Draws again what "Need Serial Nbr" covered on the row below the field, once a number
    // follows the marker; none: the hint is blanked.
    std::function<void(LoggerState&)> underHint;
};

// The report the default Enter gives this field, complete: the default signal report and
// the province after it; empty where something is left to type (a serial number, a province).
std::string offeredReport(const ReportSetup& setup);

// The sent report's setup: the signal report only.
ReportSetup sentReportSetup(const LoggerState& st);

// The received report's setup for the call analysed: the serial number of a DX contact, the
// province of a Canadian one, the VE1 message of a station that must type its province.
ReportSetup receivedReportSetup(const LoggerState& st, const CallAnalysis& call);
// Contact entry's: the province the logs or the call history remember for the call stands in
// for the call area's, unless the station is portable now or the typed-province rule would
// refuse it (the VE1 message is then not shown).
void offerRememberedProvince(const LoggerState& st, const CallAnalysis& call, ReportSetup& setup);

class ReportRules : public FieldRules {
public:
    explicit ReportRules(ReportSetup setup) : setup_(std::move(setup)) {}
    void started(LoggerState& st, Field& f) override;
    void beforeKey(LoggerState& st, Field& f) override;
    void afterKey(LoggerState& st, Field& f) override;
    std::optional<KeyOutcome> key(LoggerState& st, Field& f, kb::Key k) override;
    bool takesCharacter(LoggerState& st, Field& f, kb::Key k) override;
    void typed(LoggerState& st, Field& f) override;
    bool enter(LoggerState& st, Field& f) override;

private:
    void automaticProvince(LoggerState& st, Field& f);
    bool accept(LoggerState& st, Field& f, bool oneKey);
    void takeHintAway(LoggerState& st, const Field& f);
    ReportSetup setup_;
    bool serialMarker_ = false;  // "-#" is in the field
    bool hintShown_ = false;     // "Need Serial Nbr" is on the row below
};

// The report text ends in the serial marker without a number after it.
bool endsWithSerialMarker(std::string_view text);

}  // namespace logger
