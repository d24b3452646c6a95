// The entry answers kept between runs. Every answer of the three entry screens goes to
// EntryInfo.dat in the contest directory; the station's own (call, name, address, club) also to
// station.txt in the user's settings directory ($XDG_CONFIG_HOME/kestrel, by default
// ~/.config/kestrel), for a contest directory that has no answers of its own yet. Both hold one
// "key=value" line per answer, the value exactly as the field gave it.
#pragma once

#include <string>
#include <string_view>

#include "common/fileerror.h"
#include "prep/state.h"

namespace prep {

inline constexpr std::string_view stationFile = "station.txt";

// The text of either file: every answer, or the station's own only.
enum class Answers { all, station };
std::string rememberedText(const EntryInfo& e, Answers which);
// Sets the fields of e that the lines of text name. Lines that are blank, start with "#", name
// no answer or hold a byte that no field takes are passed over.
void applyRemembered(std::string_view text, EntryInfo& e);

// Why a remembered file could not be used: the file as the operator would look for it, and
// the error. Empty when both were read or are not there.
struct RecallProblem {
    std::string dir;
    std::string file;
    FileError error = FileError::none;
};
// The user's answers, then the contest directory's over them.
RecallProblem recallAnswers(Tallyup& t);
// Writes both files, each replaced whole; the message for row 25 when one of them failed.
Outcome saveAnswers(Tallyup& t);

}  // namespace prep
