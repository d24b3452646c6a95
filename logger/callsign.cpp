/*
 * Turns a typed call into the text and the DX or Canadian flags that the report and scoring steps
 * work from. A portable answer is applied while the call is still being typed; correction follows,
 * then classification, and a DX call with an unusual prefix may end at the question panel. Results
 * travel in the caller's CallAnalysis, so each step sees what the earlier ones left there.
 */
#include "logger/callsign.h"

#include <array>
#include <string>

#include "common/rules.h"
#include "logger/fieldedit.h"
#include "logger/screen.h"
#include "platform/format.h"

namespace logger {
namespace {


constexpr std::array<std::string_view, 6> panelLines = {
    "1- VE1/VA1  7- VE7/VA7", "2- VE2/VA2  8- VE8",     "3- VE3/VA3  9- V01/V02",
    "4- VE4/VA4 10- VY1",     "5- VE5/VA5 11- CY0",     "6- VE6/VA6 12- VY0"};

}  // namespace

// With a field of nine characters, a maritime mobile call of seven still gets the suffix (7 + 2 =
// 9, so "/M" survives the cut); one of eight does not.
Correction correctCallSign(std::string_view typed) {
    const std::string call = rules::correctedPrefix(typed);
    Correction c{call, false};
    // The record keeps nine characters: "/MM" goes on as far as a mark survives the cut.
    if (rules::isMaritimeMobile(call) && call.size() + 2 <= static_cast<size_t>(logfiles::callField.width)) {
        c.call += "/MM";
        c.maritimeMobile = true;
    }
    return c;
}

void classifyCall(CallAnalysis& a) {
    // A maritime mobile station is DX for the exchange, although VE0 stands in the table.
    if (rules::isMaritimeMobile(a.call)) {
        a.canadian = false;
        a.dx = true;
        return;
    }
    if (rules::canadianPrefixPosition(a.call) > 0) {
        a.canadian = true;
        a.dx = false;
    } else {
        a.dx = true;
    }
}

bool needsSpecialPrefix(const CallAnalysis& a) {
    // The rule a stored record is read back by decides here too (rules::analysedCall).
    return !a.canadian && !a.typedProvinceRequired && rules::needsCallArea(a.call);
}

// An unknown choice returns before anything is changed. The call must be saved before its first
// three characters are replaced, since the typed prefix is lost after that.
void applySpecialPrefix(CallAnalysis& a, int choice) {
    rules::CallAreaChoice area = rules::callAreaChoice(choice);
    if (area.prefix.empty()) return;
    a.savedCall = a.call;
    a.canadian = true;
    a.dx = false;
    a.call.replace(0, std::min<size_t>(3, a.call.size()), area.prefix);
    a.prefixOverride = std::string(area.prefix);
    a.typedProvinceRequired = area.provinceTyped;
}

Flow askSpecialPrefix(LoggerState& st, CallAnalysis& call, const FieldScreen& screen) {
    if (!needsSpecialPrefix(call)) return Flow::done;
    text::Screen& s = st.io.screen;
    for (int r = 3; r <= 14; ++r) text::blank(s, r, 54, 24);
    text::colour(s, st.palette.brightWhite);
    for (int i = 0; i < 6; ++i) text::put(s, 3 + i, 56, st.palette.brightWhite, panelLines[i]);
    // Draws the numbers again in their own colour over those in the panel text: 1 to 6 down the
    // left column, 7 to 12 down the right.
    for (int i = 0; i < 6; ++i) {
        text::put(s, 3 + i, 55, 31, numtext::masked("##", i + 1));
        text::put(s, 3 + i, 67, 31, numtext::masked("##", i + 7));
    }
    text::put(s, 10, 55, st.palette.brightWhite, "Special Canadian Prefix");
    text::put(s, 12, 58, st.palette.brightWhite, "Enter number of");
    text::put(s, 13, 58, st.palette.brightWhite, "correct Call Area");
    text::put(s, 14, 58, st.palette.brightWhite, "for ");
    text::colour(s, 14);
    text::print(s, call.call);
    text::colour(s, st.palette.brightWhite);
    while (true) {
        // The question is asked while the call is DX, so only digits answer it.
        FieldResult answer = editField(st, {11, 66, 2, DigitChars, screen});
        if (answer.flow != Flow::done) return answer.flow;
        if (answer.text.empty()) continue;
        // The field holds two characters, so the sum stays at 99 or below, and "07" counts as 7. A
        // number without a call area sounds the tone and asks again.
        int choice = 0;
        for (char ch : answer.text) {
            if (ch < '0' || ch > '9') break;
            choice = choice * 10 + (ch - '0');
        }
        if (rules::callAreaChoice(choice).prefix.empty()) {
            errorTone(st);
            continue;
        }
        applySpecialPrefix(call, choice);
        return Flow::done;
    }
}

// VE7ABC portable in VE3 is analysed as VE3ABC, while baseCall keeps VE7ABC for the dupe check and
// the display. The DX flag set for other answers makes the later classification return early, so
// the base call's own prefix cannot turn it Canadian again.
bool applyPortable(CallAnalysis& a, std::string_view baseCall, std::string_view answer) {
    a.portablePrefix = std::string(answer);
    a.baseCall = std::string(baseCall);
    bool found = answer.size() == 3 && rules::canadianPrefixPosition(answer) > 0;
    if (found) {
        a.call = std::string(baseCall);
        a.call.replace(0, std::min<size_t>(3, a.call.size()), answer);
    } else {
        a.call = std::string(baseCall);
        a.dx = true;
        a.canadian = false;
    }
    return found;
}

}  // namespace logger
