/*
 * Carries out changes that span several files and words the notice when one fails. Each change
 * pairs a write of the new values with an undo that writes what memory still holds; writeTogether
 * runs the list, and reportUnsaved turns its outcome into a tone and a row 10 notice. Callers must
 * therefore leave st.tally and st.presband at their old values until writeTogether has returned.
 */
#include "logger/writes.h"

#include "logger/notice.h"
#include "logger/screen.h"

namespace logger {

void markUpdated(logfiles::PointTally& t) {
    t.frequency.clear();
    t.reserved22.clear();
    t.reserved23.clear();
}

// Both lambdas keep references, so st and updated must outlive the returned change; a temporary
// passed as updated would dangle.
FileChange pointFileChange(LoggerState& st, const logfiles::PointTally& updated) {
    return {st.pointFile, [&st, &updated] { return logfiles::writePointTally(st.dir, st.pointFile, updated); },
            [&st] { return logfiles::writePointTally(st.dir, st.pointFile, st.tally); }};
}

FileChange presentBandChange(LoggerState& st, const logfiles::PresentBandState& updated) {
    return {std::string(logfiles::presentBandFile), [&st, &updated] { return logfiles::writePresentBand(st.dir, updated); },
            [&st] { return logfiles::writePresentBand(st.dir, st.presband); }};
}

ChangeOutcome writeTogether(const std::vector<FileChange>& changes) {
    ChangeOutcome out;
    for (size_t i = 0; i < changes.size(); ++i) {
        FileError e = changes[i].write();
        if (e == FileError::none) continue;
        out.error = e;
        out.file = changes[i].file;
        // Starts below i, so the write that failed is not undone itself: with i = 2 the undos run
        // for 1, then 0. A failing undo only clears undone, and the rest still run.
        for (size_t j = i; j-- > 0;)
            if (changes[j].undo() != FileError::none) out.undone = false;
        return out;
    }
    return out;
}

namespace {

// "NOT SAVED: 40CW.BND, disk full (error 61)."; where that is longer than row 10, the code alone
// in the brackets, and then the file's name shortened, so that the words and the code stay.
std::string unsavedText(std::string_view what, std::string_view file, std::string_view words, FileError e,
                        bool undone) {
    const std::string before = std::string(what) + ": ";
    const std::string after = undone ? "." : ". Restart now.";
    const std::string code = std::to_string(errorCode(e));
    for (const std::string& brackets : {" (error " + code + ")", " (" + code + ")"}) {
        std::string text = before + std::string(file) + ", " + std::string(words) + brackets + after;
        if (static_cast<int>(text.size()) <= noticeWidth) return text;
    }
    return naming(before, file, ", " + std::string(words) + " (" + code + ")" + after);
}

}  // namespace

void reportUnsaved(LoggerState& st, std::string_view what, const ChangeOutcome& out) {
    errorTone(st);
    tell(st, Urgency::failure,
         unsavedText(what, out.file, logfiles::failureWords(st.dir, out.file, out.error), out.error, out.undone));
}

}  // namespace logger
