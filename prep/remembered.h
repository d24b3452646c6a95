// The entry answers kept between runs. Every answer of the three entry screens goes to
// EntryInfo.dat in the contest directory; the station's own (call, name, address, club) also to
// station.txt in the user's settings directory ($XDG_CONFIG_HOME/kestrel, by default
// ~/.config/kestrel), for a contest directory that has no answers of its own yet. Both hold one
// "key=value" line per answer, the value exactly as the field gave it. The answers that belong
// to one contest (year, day, category, other operators) are kept for each: EntryInfo.dat
// holds those of the contest last entered as plain lines, and those given for the other under
// its name ("winter.day=14", "canada-day.power=L").
#pragma once

#include <string>
#include <string_view>

#include "common/fileerror.h"
#include "prep/state.h"

namespace prep {

inline constexpr std::string_view stationFile = "station.txt";

// The text of either file: every answer, with otherContest's under the other contest's name,
// or the station's own only.
enum class Answers { all, station };
std::string rememberedText(const EntryInfo& e, Answers which, const EntryInfo* otherContest = nullptr);
// Sets the fields of e that the lines of text name. Lines that are blank, start with "#", name
// no answer or hold a byte that no field takes are passed over.
void applyRemembered(std::string_view text, EntryInfo& e);
// EntryInfo.dat's text: the contest and the station's answers into e, each contest's own into
// kept (its plain lines are the answers of the contest the file names).
void applyContestFile(std::string_view text, EntryInfo& e, ContestAnswers& kept);
// The entry is now for contest c: the answers given for the contest before are kept, and c's
// own take their place (where it has none, the starting values: the logs' date).
void enterContest(Tallyup& t, Contest c);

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
