#include "logger/contactrules.h"

#include <algorithm>

#include "common/rules.h"
#include "logger/callhelp.h"
#include "logger/help.h"
#include "logger/input.h"
#include "logger/screen.h"
#include "logger/scoring.h"

namespace logger {
namespace {

constexpr int helpPositions = 3;    // the report help answers a letter among the first three
constexpr std::string_view serialHint = "Need Serial Nbr";

std::string defaultReport(int length) { return length == 2 ? "59" : "599"; }

// The report prompt comes once the text is longer than its signal report: past position 4 of
// the received report, 2 of a CW sent report, 1 of a phone one.
constexpr int receivedPromptPast = 4;

// The field's marker erased, as the end of a field by Enter erases it.
void eraseMarker(LoggerState& st, const Field& f) {
    text::locate(st.io.screen, f.row, f.col + f.position);
    text::printChar(st.io.screen, ' ');
}

}  // namespace

int reportLength(const LoggerState& st) { return logfiles::isPhoneLog(st.currentFile) ? 2 : 3; }

void TimeRules::afterKey(LoggerState& st, Field& f) {
    if (f.position != 2) return;
    appendToField(st, f, ":");
    showFieldMarker(st, f);
}

bool isWipeKey(kb::Key k) { return k == kb::ctrlW || k == kb::ctrlX || k == kb::del; }

bool endsWithSerialMarker(std::string_view text) { return !text.empty() && text.back() == '#'; }

ReportSetup sentReportSetup(const LoggerState& st) {
    ReportSetup r;
    r.reportLength = reportLength(st);
    r.promptPast = r.reportLength - 1;
    return r;
}

ReportSetup receivedReportSetup(const LoggerState& st, const CallAnalysis& call) {
    ReportSetup r;
    r.reportLength = reportLength(st);
    r.promptPast = receivedPromptPast;
    r.serialNumber = call.dx;
    r.canadian = call.canadian;
    // A portable station's prefix follows the report in the record: the province text takes
    // the room that leaves.
    int room = logfiles::reportField.width - r.reportLength - 1;
    if (!call.portablePrefix.empty()) room -= 1 + static_cast<int>(call.portablePrefix.size());
    r.provinceText = std::string(rules::insertedProvinceText(call.call, static_cast<size_t>(std::max(room, 0))));
    r.provinceTyped = call.typedProvinceRequired;
    return r;
}

void offerRememberedProvince(const LoggerState& st, const CallAnalysis& call, ReportSetup& r) {
    if (!call.canadian || !call.portablePrefix.empty()) return;
    const int p = rememberedProvince(st, recordCall(call));
    if (p == rules::noProvince) return;
    const rules::ProvinceTexts& texts = rules::provinceTexts[static_cast<size_t>(p)];
    const size_t room = static_cast<size_t>(logfiles::reportField.width - r.reportLength - 1);
    std::string text(texts.inserted.size() <= room ? texts.inserted : texts.current);
    if (r.provinceTyped && !rules::typedProvinceGiven(defaultReport(r.reportLength) + "-" + text)) return;
    r.provinceText = std::move(text);
    r.provinceTyped = false;
}

std::string offeredReport(const ReportSetup& setup) {
    if (!setup.canadian || setup.serialNumber || setup.provinceTyped || setup.provinceText.empty()) return {};
    std::string text = defaultReport(setup.reportLength) + "-" + setup.provinceText;
    return text.size() <= static_cast<size_t>(receivedLength) ? text : std::string();
}

void ReportRules::started(LoggerState&, Field&) { serialMarker_ = false; }

void ReportRules::takeHintAway(LoggerState& st, const Field& f) {
    if (!hintShown_) return;
    hintShown_ = false;
    if (setup_.underHint) {
        setup_.underHint(st);
    } else {
        text::blank(st.io.screen, f.row + 1, f.col, static_cast<int>(serialHint.size()));
    }
    text::colour(st.io.screen, 15);
}

void ReportRules::beforeKey(LoggerState& st, Field& f) {
    text::Screen& s = st.io.screen;
    if (endsWithSerialMarker(f.text)) {
        text::put(s, f.row + 1, f.col, 31, std::string(serialHint));
        text::colour(s, 15);
        hintShown_ = true;
    } else {
        takeHintAway(st, f);
    }
    if (setup_.provinceTyped && f.position == setup_.reportLength + 1) {
        sayInEntryBox(st, setup_.messageRow, 4, st.palette.blinkYellow, "VE1's require you to add NB, NS, PEI or NFLD");
        text::colour(s, st.palette.brightWhite);
    }
}

void ReportRules::afterKey(LoggerState& st, Field& f) {
    if (setup_.serialNumber && !serialMarker_ && f.position >= setup_.reportLength &&
        f.position + 2 <= f.maxLength) {
        appendToField(st, f, "-#");
        showFieldMarker(st, f);
        f.allowed = DigitChars;
        serialMarker_ = true;
    }
    if (f.position < 2) serialMarker_ = false;
    const int part = setup_.promptPast;
    if (setup_.prompts && promptsShown(st) && part >= 0 && f.position > part)
        sayInEntryBox(st, 10, 10, 15, "   <ENTER> = OK    <CTR> W to wipe RST     ");
}

// Ctrl-W in an empty report abandons the contact; otherwise the wipe keys end the field, and
// the caller, seeing which key ended it, asks the report again.
std::optional<KeyOutcome> ReportRules::key(LoggerState& st, Field& f, kb::Key k) {
    if (k == kb::tab && setup_.tab != ReportSetup::Tab::none) {
        if (setup_.tab == ReportSetup::Tab::back) return KeyOutcome::endField;
        if (!accept(st, f, true)) return KeyOutcome::stay;
        eraseMarker(st, f);
        return KeyOutcome::endField;
    }
    if (!isWipeKey(k)) return std::nullopt;
    takeHintAway(st, f);
    if (k == kb::ctrlW && f.position == 0) return KeyOutcome::restart;
    return KeyOutcome::endField;
}

bool ReportRules::takesCharacter(LoggerState& st, Field& f, kb::Key k) {
    // After a Canadian's province the field takes nothing more: "59-ALB" and then "VE1" typed
    // would store a province no reader knows.
    if (const size_t dash = f.text.find('-'); setup_.canadian && dash != std::string::npos &&
                                              !rules::mayNameProvince(f.text.substr(dash + 1) + static_cast<char>(k.ch))) {
        badKeyTone(st);
        return true;
    }
    if (f.position >= helpPositions || keyValue(k) != 0) return false;
    // A letter where the signal report belongs asks for the help; a pasted one asks nothing.
    if (k.pasted) {
        badKeyTone(st);
        return true;
    }
    showReportHelp(st);
    text::colour(st.io.screen, 15);
    return true;
}

void ReportRules::typed(LoggerState& st, Field& f) { automaticProvince(st, f); }

void ReportRules::automaticProvince(LoggerState& st, Field& f) {
    if (!setup_.canadian || f.position != setup_.reportLength) return;
    std::string add = "-" + setup_.provinceText;
    if (f.position + static_cast<int>(add.size()) > f.maxLength) return;
    text::Screen& s = st.io.screen;
    text::colour(s, st.palette.lightGreen);
    appendToField(st, f, add);
    text::print(s, std::string(setup_.reportLength == 2 ? 10 : 9, ' '));
    text::colour(s, st.palette.brightWhite);
}

bool ReportRules::enter(LoggerState& st, Field& f) { return accept(st, f, setup_.oneEnter); }

// Enter's checks: an unfinished report rings; an empty one takes the default, and with oneKey
// is taken at once when nothing is left to type.
bool ReportRules::accept(LoggerState& st, Field& f, bool oneKey) {
    const int length = setup_.reportLength;
    if ((f.position > 0 && f.position < length) || endsWithSerialMarker(f.text)) {
        bell(st);
        return false;
    }
    if (f.position == 0) {
        text::colour(st.io.screen, 15);
        appendToField(st, f, defaultReport(length));
        showFieldMarker(st, f);
        automaticProvince(st, f);
        const bool complete = !setup_.serialNumber && !(setup_.provinceTyped && !rules::typedProvinceGiven(f.text));
        return oneKey && complete;
    }
    if (f.position <= 2) errorTone(st);
    return true;
}

}  // namespace logger
