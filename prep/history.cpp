/*
 * Feeds the provinces heard in this contest into the user's call history. One function reduces the
 * contacts to call and province pairs, oldest first; the other reads the old file, merges the
 * pairs in and replaces it only when something changed.
 */
#include "prep/history.h"

#include "common/cwfiles.h"
#include "common/logfiles.h"
#include "common/rules.h"
#include "common/strings.h"
#include "prep/display.h"

namespace prep {

std::vector<callfiles::WorkedProvince> workedProvinces(const std::vector<LoggedContact>& contacts) {
    std::vector<callfiles::WorkedProvince> worked;
    for (const LoggedContact* c : inTimeOrder(contacts)) {
        const WorkedStation w = workedStation(c->record);
        // A slash in the call comes from workedStation: call VE3ABC with "/VE7" after its report
        // arrives here as VE3ABC/VE7 and is passed over.
        if (!w.province || w.call.find('/') != std::string::npos) continue;
        worked.push_back({strings::upper(w.call), rules::namedProvince(w.exchange)});
    }
    return worked;
}

std::string mergeIntoHistory(const std::string& userDir, const std::vector<LoggedContact>& contacts) {
    if (userDir.empty()) return {};
    const std::string name(callfiles::historyFileName);
    callfiles::FileRead old = callfiles::readFile(userDir, name);
    if (old.status == callfiles::FileRead::Status::refused) return "history.csv not merged: " + old.why;
    callfiles::Merged m = callfiles::mergeHistory(old.text, workedProvinces(contacts));
    if (!m.problem.empty()) return "history.csv not merged: " + m.problem;
    // With nothing added or updated, neither the directory nor the file is touched.
    if (m.added == 0 && m.updated == 0) return {};
    FileError e = cwfiles::makeDirectories(userDir);
    if (e == FileError::none) e = logfiles::replaceFile(userDir, name, m.text);
    if (e != FileError::none) return fileFailureMessage(userDir, "NOT MERGED: ", name, e, ".");
    return {};
}

}  // namespace prep
