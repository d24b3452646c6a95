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
        for (size_t j = i; j-- > 0;)
            if (changes[j].undo() != FileError::none) out.undone = false;
        return out;
    }
    return out;
}

void reportUnsaved(LoggerState& st, std::string_view what, const ChangeOutcome& out) {
    errorTone(st);
    tell(st, Urgency::failure,
         naming(std::string(what) + ": ", out.file,
                ", error " + std::to_string(errorCode(out.error)) + (out.undone ? "." : ". Restart now.")));
}

}  // namespace logger
