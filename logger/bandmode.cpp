#include "logger/bandmode.h"

#include "common/strings.h"
#include "logger/displays.h"
#include "logger/frequency.h"
#include "logger/help.h"
#include "logger/scoring.h"
#include "logger/screen.h"
#include "logger/writes.h"
#include "platform/printer.h"

namespace logger {
namespace {

// The length test comes first because size() - 4 is unsigned and would wrap for a shorter name.
// Case does not matter: "40ph.bnd" passes.
bool endsWithBnd(std::string_view name) { return name.size() >= 4 && strings::upper(name.substr(name.size() - 4)) == ".BND"; }

// A contact-file name the logger can work on: a plain name in the directory ending in ".BND".
bool usableLogName(std::string_view name) { return logfiles::isPlainName(name) && endsWithBnd(name); }

// BandList position 1.. of a contact file (names match without regard to case), 0 if none.
int positionOf(const LoggerState& st, std::string_view file) {
    // The first match wins if a name is listed twice. An empty list gives 0, as when setCurrent
    // runs before BandList has been loaded.
    for (size_t i = 0; i < st.bandList.size(); ++i)
        if (strings::equalsIgnoringCase(st.bandList[i], file)) return static_cast<int>(i) + 1;
    return 0;
}

// The current log's place in BandList and the band title of that place.
void placeInList(LoggerState& st) {
    // Position 0 (a log not in the list) and positions past the end of BandTitles get an empty
    // title, which keeps the index in range.
    st.bandPosition = positionOf(st, st.currentFile);
    const bool titled = st.bandPosition >= 1 && st.bandPosition < static_cast<int>(BandTitles.size());
    st.bandTitle = titled ? std::string(BandTitles[st.bandPosition]) : std::string();
}

void setCurrent(LoggerState& st, std::string file) {
    if (!strings::equalsIgnoringCase(st.currentFile, file)) forgetRadioReading(st);
    st.currentFile = std::move(file);
    st.pointFile = logfiles::pointFileName(st.currentFile);
    st.base = logfiles::baseName(st.currentFile);
    st.phoneLog = strings::contains(strings::upper(st.base), "PH");
    st.presband.currentFile = st.currentFile;
    placeInList(st);
}

// The point file of the log being left, with the frequency text of the moment.
FileError storeCurrentTally(LoggerState& st) {
    markUpdated(st, st.tally);
    return logfiles::writePointTally(st.dir, st.pointFile, st.tally);
}

// A loading failure: its code, and the words that name the file for the exit message.
FileError fail(LoggerState& st, FileError e, std::string problem) {
    st.fatal = e;
    st.fatalProblem = std::move(problem);
    return e;
}

// The same for a failure that the file name and the code say in full.
FileError failOn(LoggerState& st, FileError e, std::string_view file) { return fail(st, e, logfiles::describe(st.dir, file, e)); }

template <class T>
FileError fail(LoggerState& st, const Result<T>& r) { return fail(st, r.error, r.problem); }

// FileError::none is ignored, so a caller can pass a write's result straight in without testing
// it.
void noteFailure(LoggerState& st, std::string_view what, std::string_view file, FileError e) {
    if (e != FileError::none) reportUnsaved(st, what, ChangeOutcome{e, std::string(file), true});
}

// The current file becomes file once Presband.dat names it; memory stays put when it cannot.
FileError moveTo(LoggerState& st, const std::string& file, std::string_view refusal) {
    // The new name goes into a copy, so a failed write leaves st.presband and the current log
    // untouched.
    logfiles::PresentBandState pb = st.presband;
    pb.currentFile = file;
    if (FileError e = logfiles::writePresentBand(st.dir, pb); e != FileError::none) {
        noteFailure(st, refusal, logfiles::presentBandFile, e);
        return e;
    }
    // Must precede printBandChange, which prints the new log's st.base.
    setCurrent(st, file);
    printBandChange(st);
    return FileError::none;
}

}  // namespace

bool operatorFileUnreadable(const std::string& dir, FileError e) {
    if (e == FileError::none || e == FileError::notFound) return false;
    // An empty file holds no sign-in to lose.
    Result<std::string> bytes = logfiles::readFile(dir, logfiles::operatorFile, 1);
    return !(bytes.ok() && bytes.value.empty());
}

FileError createFileSet(LoggerState& st) {
    // With a log already current nothing is created; loadBandMode then reads Presband.dat again
    // and returns that failure.
    if (!st.currentFile.empty()) return FileError::none;
    showTitleScreen(st);
    text::Screen& s = st.io.screen;
    setColour(st, st.palette.brightWhite);
    text::clear(s);
    text::put(s, 7, 12, st.palette.brightWhite, "Please standby while the log and point files are created...");
    drawBox(st, BoxParams{10, 15, 51, 2});
    st.io.present();

    std::vector<std::string> names;
    for (std::string_view b : logfiles::standardBases) names.push_back(std::string(b) + ".BND");
    // BandList and the point files come before Presband.dat. If creation stops between them,
    // Presband.dat is still absent and the next start creates the set again.
    if (FileError e = logfiles::writeBandList(st.dir, names); e != FileError::none)
        return failOn(st, e, logfiles::bandListFile);
    for (size_t i = 0; i < names.size(); ++i) {
        if (i + 1 == 15) text::put(s, 9, 16, st.palette.brightWhite, "If you had a 486 you wouldn't be able to read this.");
        std::string base = logfiles::baseName(names[i]);
        // The trailing spaces wipe what a longer name before it left on the row.
        text::put(s, 11, 20, st.palette.brightWhite, "Now creating the " + base + " log and point file.   ");
        st.io.present();
        const std::string pointFile = logfiles::pointFileName(names[i]);
        FileError e = logfiles::writePointTally(st.dir, pointFile, logfiles::newPointTally());
        if (e != FileError::none) return failOn(st, e, pointFile);
    }
    // Puts 40PH.BND into st.presband, which the write below stores, so this has to come first.
    setCurrent(st, "40PH.BND");
    text::put(s, 11, 18, st.palette.brightWhite, "All log files created.  Now updating the files.");
    st.io.present();
    if (FileError e = logfiles::writePresentBand(st.dir, st.presband); e != FileError::none)
        return failOn(st, e, logfiles::presentBandFile);
    setColour(st, st.palette.brightWhite);
    text::clear(s);
    return FileError::none;
}

FileError loadBandMode(LoggerState& st) {
    if (auto first = logfiles::readFirstSignIn(st.dir); first.ok()) {
        st.lastSignedIn = first.value.operatorCall;
    } else if (!operatorFileUnreadable(st.dir, first.error)) {
        logfiles::writeFirstSignIn(st.dir, plat::timeOfDay(st.io));
    }

    auto pb = logfiles::readPresentBand(st.dir);
    if (pb.error == FileError::notFound) {
        if (FileError e = createFileSet(st); e != FileError::none) return e;
        pb = logfiles::readPresentBand(st.dir);
    }
    if (!pb.ok()) return fail(st, pb);
    if (!usableLogName(pb.value.currentFile))
        return fail(st, FileError::badFileName,
                    std::string(logfiles::presentBandFile) + ": " +
                        logfiles::describe(st.dir, pb.value.currentFile, FileError::badFileName));
    st.presband = pb.value;
    if (st.presband.dxSerial == 0) st.presband.dxSerial = 1;
    setCurrent(st, st.presband.currentFile);

    auto tally = logfiles::readPointTally(st.dir, st.pointFile);
    if (!tally.ok()) return fail(st, tally);

    auto list = logfiles::readBandList(st.dir);
    if (!list.ok()) return fail(st, list);
    if (list.value.empty()) return failOn(st, FileError::endedEarly, logfiles::bandListFile);
    if (list.value.size() > static_cast<size_t>(maxBandPositions))
        return fail(st, FileError::overflow,
                    std::string(logfiles::bandListFile) + " lists more than " + std::to_string(maxBandPositions) +
                        " logs (error " + std::to_string(errorCode(FileError::overflow)) + ")");
    for (const std::string& name : list.value)
        if (!usableLogName(name))
            return fail(st, FileError::badFileName,
                        std::string(logfiles::bandListFile) + ": " +
                            logfiles::describe(st.dir, name, FileError::badFileName));
    st.bandList = std::move(list.value);
    placeInList(st);

    // Every listed point file must be readable at loading; the totals come from them.
    ListedTallies listed = readListedTallies(st.dir, st.bandList);
    if (listed.error != FileError::none) return failOn(st, listed.error, listed.failedFile);
    st.logTallies = std::move(listed.tallies);
    st.totals = totalsOf(st.logTallies, st.presband.dxSerial);
    st.tally = tally.value;

    auto calls = logfiles::loadCallList(st.dir, st.currentFile);
    if (!calls.ok()) return fail(st, calls);
    st.calls.assign(calls.value.calls);
    st.nextContact = calls.value.count + 1;
    // A side file that cannot be read is the start-up repair's to tell and rebuild; the log
    // loads without its lines, and a later save says what refuses its line.
    auto side = sidefile::read(st.dir, st.currentFile);
    st.side = side.ok() ? std::move(side.value.log) : sidefile::SideLog{};
    st.foundInOtherMode = carriedCallIsLogged(st);
    return FileError::none;
}

// Wraps at both ends. With 16 logs, -1 from position 1 gives 16, and +1 from 16 gives 17, which
// becomes 1. A current log missing from the list has position 0 and goes to 1 in either direction.
FileError stepBand(LoggerState& st, int direction) {
    int count = static_cast<int>(st.bandList.size());
    int i = positionOf(st, st.currentFile);
    int next = (i == 1 && direction == -1) ? count : i + direction;
    if (next < 1 || next > count) next = 1;
    return stepToLog(st, st.bandList[next - 1]);
}

FileError stepToLog(LoggerState& st, const std::string& file) {
    const int position = positionOf(st, file);
    if (position == 0) return FileError::badFileName;
    noteFailure(st, "WRITE FAILED", st.pointFile, storeCurrentTally(st));
    sayInEntryBox(st, 10, 12, st.palette.brightWhite, "Changing bands....please standby...");
    st.io.present();
    return moveTo(st, st.bandList[position - 1], "BAND NOT CHANGED");
}

FileError switchMode(LoggerState& st) {
    std::string other = logfiles::otherModeFile(st.currentFile);
    // Tested before Presband.dat is made to name it, because loadBandMode would refuse such a name
    // as fatal.
    if (!usableLogName(other)) return FileError::badFileName;
    // A refused switch is on row 10 already; the log stays loaded as it is.
    if (moveTo(st, other, "MODE NOT CHANGED") != FileError::none) return FileError::none;
    if (FileError e = loadBandMode(st); e != FileError::none) return e;
    refreshMainScreen(st);
    drawScorePanel(st);
    return FileError::none;
}

void printBandChange(LoggerState& st) {
    if (st.printerFlag != 1) return;
    std::string line = "Band Changed to " + st.base + " at " + plat::timeOfDay(st.io) + " by " +
                       st.presband.operatorCall;
    st.io.print("\r\n" + plat::printable(line) + "\r\n\r\n");
    // The text holds three line feeds: one before the note, one ending it and one for the blank
    // line after it.
    st.printedLines += 3;
}

}  // namespace logger
