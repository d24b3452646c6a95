#include "prep/mailin.h"

#include "common/logfiles.h"
#include "prep/adif.h"
#include "prep/cabrillo.h"
#include "prep/cabrillo3.h"
#include "prep/summary.h"

namespace prep {

namespace {

// Row 25's message ends before column 80, so that the last cell of the screen stays untouched.
constexpr size_t messageWidth = 79;

std::string summaryFile(const MailIn& m) { return summaryText(m.entry, m.score, m.date); }
std::string cabrillo2File(const MailIn& m) { return cabrilloText(m.entry, m.score.claimed(), m.contacts); }
std::string cabrillo3File(const MailIn& m) { return cabrillo3Text(m.entry, m.score.claimed(), m.contacts); }
std::string adifFile(const MailIn& m) { return adifText(m.entry, m.contacts, m.timestamp); }

}  // namespace

const MailInFormat mailInFormats[4] = {
    {".sum", summaryFile},
    {".cbr", cabrillo2File},
    {".log", cabrillo3File},
    {".adi", adifFile},
};

MailInWrite writeMailInFiles(const std::string& dir, std::string_view base, const MailIn& m) {
    for (const MailInFormat& f : mailInFormats) {
        const std::string file = std::string(base) + std::string(f.extension);
        if (FileError e = logfiles::replaceFile(dir, file, f.text(m)); e != FileError::none) return {e, file};
    }
    return {};
}

std::string mailInDoneMessage(std::string_view base) {
    std::string others;
    for (const MailInFormat& f : mailInFormats)
        if (f.extension != uploadExtension) others += " " + std::string(f.extension);
    return "Upload " + std::string(base) + std::string(uploadExtension) + " to RAC. Also written:" + others +
           ". Press any Key.";
}

std::string_view fileErrorWords(FileError e) { return logfiles::errorWords(e); }

std::string mailInFailureMessage(std::string_view before, std::string_view file, FileError e,
                                 std::string_view after) {
    const std::string tail = ", " + std::string(fileErrorWords(e)) + " (error " + std::to_string(errorCode(e)) +
                             ")" + std::string(after) + " Press any Key.";
    const size_t room = messageWidth - std::min(messageWidth, before.size() + tail.size());
    return std::string(before) + printable(file.substr(0, room)) + tail;
}

}  // namespace prep
