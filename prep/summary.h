// The printable summary of the entry, the first of the mail-in files (prep/mailin.h).
#pragma once

#include <string>
#include <string_view>

#include "prep/state.h"

namespace prep {

// The whole summary file; date is the day of writing as mm-dd-yyyy.
std::string summaryText(const EntryInfo& e, const ScoreFigures& f, std::string_view date);

}  // namespace prep
