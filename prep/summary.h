// Menu item 3: the printable summary file, then the other mail-in files (prep/mailin.h).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "prep/state.h"

namespace prep {

// The base of the two output file names: the call sign's letters and digits in capitals,
// blanks and anything else left out. None when nothing is left or the name is no plain name.
std::optional<std::string> outputBase(std::string_view call);

// The whole summary file; date is the day of writing as mm-dd-yyyy.
std::string summaryText(const EntryInfo& e, const ScoreFigures& f, std::string_view date);

// Calculates the score first when no calculation has been completed, asks for the entry
// information while it is incomplete, then reads every log once and writes base.sum, .cbr,
// .log and .adi. A failure is told on row 25 with a tone and ends the action.
Outcome createMailInFiles(Tallyup& t);

}  // namespace prep
