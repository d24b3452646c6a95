#include "logger/maintenance.h"

#include <algorithm>
#include <array>
#include <optional>

#include "common/erasure.h"
#include "common/rules.h"
#include "logger/bandmode.h"
#include "logger/changes.h"
#include "logger/help.h"
#include "logger/input.h"
#include "logger/outward.h"
#include "logger/screen.h"
#include "logger/serials.h"
#include "logger/writes.h"

namespace logger {
namespace {

using logfiles::ContactRecord;

// "<<DELETE Y/N" until Y or N is pressed; nothing when the program is stopping.
std::optional<bool> confirmDelete(LoggerState& st) {
    text::Screen& s = st.io.screen;
    bool asked = false;
    while (true) {
        text::colours(s, 31, st.palette.background);
        text::locate(s, 12, 40);
        text::print(s, "<<DELETE Y/N");
        if (!asked) forgetTypeahead(st);
        asked = true;
        std::optional<kb::Key> key = readKey(st);
        setColour(st, st.palette.brightWhite);
        if (key == kb::character('Y')) return true;
        if (key == kb::character('N')) return false;
        if (st.io.stopping()) return std::nullopt;
    }
}

// The last record out of the log and out of the score. Memory follows only what reached the
// disk. False when a failed write could not be undone: then only the files know the log.
bool removeLastContact(LoggerState& st) {
    const int last = st.nextContact - 1;
    Result<ContactRecord> rec = logfiles::readContact(st.dir, st.currentFile, last);
    if (!rec.ok()) {
        reportUnsaved(st, "NOT DELETED", ChangeOutcome{rec.error, st.currentFile, true});
        return true;
    }
    logfiles::PointTally tally = st.tally;
    logfiles::PresentBandState pb = st.presband;
    pb.dxSerial = std::max(1.0, pb.dxSerial + rules::takeBack(tally, rec.value, st.bonusText));
    markUpdated(st, tally);

    // The side line that stays behind says that the contact was deleted, under its own id.
    const int64_t now = revisionClock(st);
    SideLine side{last, sidefile::gone(sidefile::lineOf(st.side, last, rec.value, now), sidefile::deleted,
                                       st.side.at(last), now)};
    deleteSerial(st, side.entry);
    const std::string& dir = st.dir;
    const std::string& file = st.currentFile;
    std::vector<FileChange> changes = {
        {file, [&] { return logfiles::writeErased(dir, file, last); },
         [&] { return logfiles::writeContact(dir, file, last, rec.value); }},
        sideLineChange(st, side),
        pointFileChange(st, tally),
    };
    if (pb.dxSerial != st.presband.dxSerial)
        changes.push_back(presentBandChange(st, pb));
    ChangeOutcome out = writeTogether(changes);
    if (!out.ok()) {
        reportUnsaved(st, "NOT DELETED", out);
        return out.undone;
    }
    st.tally = tally;
    st.presband = pb;
    lineReplaced(st, st.side.at(last), side.entry);
    st.side.put(last, std::move(side.entry));
    st.calls.set(last, "");
    st.nextContact = last;
    contactChanged(st, ContactChange{ChangeKind::deleted, file,
                                     {{last, logfiles::decodeContact(logfiles::RecordBytes{}), st.side.at(last)}},
                                     ChangedSlot{last, rec.value, st.side.at(last)}});
    return true;
}

// Files that survived ERASEALL would bring the old contest back at the next start, so the
// operator reads their names before the logger ends.
Flow showUndeleted(LoggerState& st, const std::vector<std::string>& left) {
    text::Screen& s = st.io.screen;
    errorTone(st);
    text::blank(s, 12, 1, 80);
    text::put(s, 12, 22, 31, "Some DATA files could NOT be deleted:");
    std::string names;
    for (const std::string& n : left) names += (names.empty() ? "" : " ") + n;
    text::put(s, 14, 6, st.palette.brightWhite, names.substr(0, 74));
    return pressAnyKey(st);
}

// The question screens take the whole screen, whatever text window was in force.
void clearWholeScreen(LoggerState& st) {
    setColour(st, st.palette.brightWhite);
    text::setWindow(st.io.screen, 1, 25);
    text::clear(st.io.screen);
}

KeyOutcome leave(LoggerState&, Field&) { return KeyOutcome::restart; }

KeyOutcome askToQuit(LoggerState& st, Field&) { return quitLogger(st) == Flow::quit ? KeyOutcome::quit : KeyOutcome::restart; }

constexpr std::array<HotKey, 5> leaveOrQuit = {{
    {kb::altW, leave}, {kb::ctrlW, leave}, {kb::ctrlX, leave}, {kb::del, leave}, {kb::altQ, askToQuit},
}};

}  // namespace

KeyTable leaveOrQuitKeys() { return leaveOrQuit; }

Flow deleteLastContact(LoggerState& st) {
    if (st.nextContact <= 1) return Flow::done;
    std::optional<bool> yes = confirmDelete(st);
    if (!yes) return Flow::quit;
    text::blank(st.io.screen, 12, 40, 12);
    // Where a failed write left the files and memory apart, the log is read again from the files.
    if (*yes && !removeLastContact(st) && loadBandMode(st) != FileError::none) return Flow::quit;
    return Flow::done;
}

Flow eraseAll(LoggerState& st) {
    text::Screen& s = st.io.screen;
    clearWholeScreen(st);
    text::colours(s, 31, st.palette.background);
    text::locate(s, 12, 28);
    text::print(s, "A R E   Y O U   S U R E ?");
    text::put(s, 14, 38, st.palette.brightWhite, "Y/n");
    forgetTypeahead(st);
    std::optional<kb::Key> answer = anyKeyAnswer(st);
    if (!answer) return Flow::quit;
    if (*answer != kb::character('Y')) return Flow::restart;

    setColour(st, st.palette.brightWhite);
    text::clear(s);
    text::put(s, 12, 24, st.palette.brightWhite, "All DATA files have been deleted");
    st.io.present();
    // All or nothing across a kill: the next start finishes an erase cut short.
    std::vector<std::string> left = erasure::eraseAll(st.dir);
    contactChanged(st, ContactChange{ChangeKind::erasedAll, {}, {}, std::nullopt});
    st.exitMessage = left.empty() ? "All DATA files have been deleted" : "Some DATA files could not be deleted";
    if (!left.empty()) showUndeleted(st, left);
    return Flow::quit;
}

Flow quitLogger(LoggerState& st) {
    text::Screen& s = st.io.screen;
    clearWholeScreen(st);
    drawBox(st, BoxParams{9, 20, 41, 3});
    text::put(s, 10, 21, st.palette.brightWhite, "All data has already been saved to disk.");
    text::put(s, 11, 25, 31, "   Quit and Exit to the shell Y/N");
    setColour(st, st.palette.brightWhite);
    forgetTypeahead(st);
    while (true) {
        std::optional<kb::Key> key = readTypedKey(st);
        if (key) return *key == kb::character('Y') ? Flow::quit : Flow::restart;
        if (st.io.stopping()) return Flow::quit;
    }
}

}  // namespace logger
