/*
 * Writes several files as one change, so that a failure part way puts back those already written.
 * Small builders make a FileChange from a write and its undo, writeTogether runs them in order,
 * and reportUnsaved tells the operator what failed. The builders keep references to the caller's
 * data and to st, so both must outlive writeTogether, and the state in st may take its new values
 * only after that succeeds.
 */
#include "logger/writes.h"

#include "logger/frequency.h"
#include "logger/notice.h"
#include "logger/screen.h"

namespace logger {

void markUpdated(LoggerState& st, logfiles::PointTally& t) {
    t.frequency = frequencyOfLog(st);
    t.reserved22.clear();
    t.reserved23.clear();
}

// The undo writes st.tally, which is why st.tally must still hold the old figures while the
// changes run. presentBandChange relies on st.presband in the same way.
FileChange pointFileChange(LoggerState& st, const logfiles::PointTally& updated) {
    return {st.pointFile, [&st, &updated] { return logfiles::writePointTally(st.dir, st.pointFile, updated); },
            [&st] { return logfiles::writePointTally(st.dir, st.pointFile, st.tally); }};
}

FileChange presentBandChange(LoggerState& st, const logfiles::PresentBandState& updated) {
    return {std::string(logfiles::presentBandFile), [&st, &updated] { return logfiles::writePresentBand(st.dir, updated); },
            [&st] { return logfiles::writePresentBand(st.dir, st.presband); }};
}

// The side file only grows here, so the undo is a cut back to line.sizeBefore and not a copy of
// the whole file.
FileChange sideLineChange(LoggerState& st, SideLine& line) {
    return {logfiles::sideFileName(st.currentFile),
            [&st, &line] { return sidefile::append(st.dir, st.currentFile, line.n, line.entry, line.sizeBefore); },
            [&st, &line] { return sidefile::cutBack(st.dir, st.currentFile, line.sizeBefore); }};
}

// Reads the old bytes at once, so it must be called before anything changes the side file. A
// failed read is kept as well, and the undo decides by it.
SideRewrite sideRewrite(LoggerState& st, sidefile::SideLog after) {
    return {std::move(after), sidefile::readBytes(st.dir, st.currentFile)};
}

FileChange sideRewriteChange(LoggerState& st, const SideRewrite& rewrite) {
    const std::string name = logfiles::sideFileName(st.currentFile);
    return {name, [&st, &rewrite] { return sidefile::rewrite(st.dir, st.currentFile, rewrite.after); },
            [&st, &rewrite, name] {
                // There was no side file before, so undoing means removing the one the rewrite
                // made.
                if (rewrite.before.error == FileError::notFound) return logfiles::removeFile(st.dir, name);
                // The old content could not be read and cannot be put back; returning the error
                // makes writeTogether report the change as not undone.
                if (!rewrite.before.ok()) return rewrite.before.error;
                return logfiles::replaceFile(st.dir, name, rewrite.before.value);
            }};
}

int64_t revisionClock(LoggerState& st) { return st.io.systemMillis(); }

std::string utcNow(LoggerState& st) {
    const plat::ClockReading c = plat::now(st.io);
    return sidefile::utcText(c.year, c.month, c.day, c.hour, c.minute, c.second);
}

ChangeOutcome writeTogether(const std::vector<FileChange>& changes) {
    ChangeOutcome out;
    for (size_t i = 0; i < changes.size(); ++i) {
        FileError e = changes[i].write();
        if (e == FileError::none) continue;
        out.error = e;
        out.file = changes[i].file;
        // Undoes in reverse order, leaving out the write that failed: if the third fails, the
        // second and then the first are undone. An undo that fails clears out.undone, but the rest
        // are still tried.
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
    // When an undo failed, the files on disk may no longer agree with each other or with memory,
    // so the operator is told to restart.
    const std::string after = undone ? "." : ". Restart now.";
    const std::string code = std::to_string(errorCode(e));
    for (const std::string& brackets : {" (error " + code + ")", " (" + code + ")"}) {
        std::string text = before + std::string(file) + ", " + std::string(words) + brackets + after;
        if (static_cast<int>(text.size()) <= noticeWidth) return text;
    }
    // Reached when even the shorter brackets do not fit; only the file's name gives way.
    return naming(before, file, ", " + std::string(words) + " (" + code + ")" + after);
}

}  // namespace

void reportUnsaved(LoggerState& st, std::string_view what, const ChangeOutcome& out) {
    // Call it with a failed outcome only: the text is built from out.file and out.error without
    // testing for success.
    errorTone(st);
    tell(st, Urgency::failure,
         unsavedText(what, out.file, logfiles::failureWords(st.dir, out.file, out.error), out.error, out.undone));
}

}  // namespace logger
