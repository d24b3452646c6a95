// Call-sign analysis: typing corrections, Canadian or DX, special prefixes, portable
// stations and the province text. Functions of their inputs, but for the question panel.
#pragma once

#include <string>
#include <string_view>

#include "logger/fieldedit.h"
#include "logger/state.h"

namespace logger {

struct Correction {
    std::string call;
    bool maritimeMobile = false;  // "/MM" was appended; the call field shows the new call
};
Correction correctCallSign(std::string_view call);

// Sets Canadian or DX from a.call.
void classifyCall(CallAnalysis& a);

// True when the special-prefix question is to be asked for a.call (a DX call whose first two
// characters lie in one of Canada's unusual prefix ranges).
bool needsSpecialPrefix(const CallAnalysis& a);
// Applies a valid choice: saved call, prefix override, Canadian, typed province required.
void applySpecialPrefix(CallAnalysis& a, int choice);
// The twelve-choice panel for call, its answer field on the screen given: asks until a number
// from 1 to 12 is given.
Flow askSpecialPrefix(LoggerState& st, CallAnalysis& call, const FieldScreen& screen);

// The portable rule: baseCall portable in answer. True when the answer is a Canadian prefix
// (the analysed call then takes it in place of its first three characters); else the call is DX.
bool applyPortable(CallAnalysis& a, std::string_view baseCall, std::string_view answer);

}  // namespace logger
