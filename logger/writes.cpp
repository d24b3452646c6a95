#include "logger/writes.h"

#include "logger/screen.h"

namespace logger {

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
    st.pendingMessage = std::string(what) + ": " + out.file + ", error " + std::to_string(errorCode(out.error)) +
                        (out.undone ? "." : ". Restart now.");
}

}  // namespace logger
