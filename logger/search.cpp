#include "logger/search.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>

#include "common/rules.h"
#include "common/strings.h"
#include "logger/callsign.h"
#include "logger/changes.h"
#include "logger/contactrules.h"
#include "logger/displays.h"
#include "logger/fieldedit.h"
#include "logger/help.h"
#include "logger/input.h"
#include "logger/outward.h"
#include "logger/maintenance.h"
#include "logger/recordtext.h"
#include "logger/scoring.h"
#include "logger/screen.h"
#include "logger/serials.h"
#include "logger/writes.h"
#include "platform/format.h"

namespace logger {
namespace {

using logfiles::ContactRecord;

constexpr size_t maxSearchText = 6;
// The search and the edit show a contact's number grouped, in seven places up to 999,999.
constexpr std::string_view searchNumberMask = "###,###";
// The field a contact number is typed into for its edit: six digits.
constexpr int choiceLength = 6;
constexpr int pageLines = 10;
constexpr BoxParams listBox{9, 1, 78, 16};

struct Heading {
    int col;
    std::string_view text;
};

constexpr std::array<Heading, 6> logListHeadings = {{
    {5, "Cont.#"}, {13, "  G.M.T."}, {23, "Call Sign"}, {37, "Points"}, {48, "Report/Sec"}, {64, "Frequency"},
}};

constexpr std::array<Heading, 5> searchHeadings = {{
    {6, "Cont.#"}, {20, "  G.M.T."}, {35, "Call Sign"}, {50, "Points"}, {60, "Report/Sec"},
}};

// The leading whole number of a text, as a prompt answer or a report gives it: "599-ONT" is 599.
int leadingNumber(std::string_view s) {
    size_t i = s.find_first_not_of(' ');
    if (i == std::string_view::npos) return 0;
    long value = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) value = std::min(value * 10 + (s[i] - '0'), 1'000'000L);
    return static_cast<int>(value);
}

// Where text goes in the current colours.
void at(text::Screen& s, int row, int col, std::string_view bytes) {
    text::locate(s, row, col);
    text::print(s, bytes);
}

void drawListWindow(const LoggerState& st, const auto& headings, int headingFg) {
    text::Screen& s = st.io.screen;
    drawBox(st, listBox);
    setColour(st, headingFg);
    for (const Heading& h : headings) at(s, 10, h.col, h.text);
    setColour(st, st.palette.brightWhite);
    at(s, 11, 6, ">" + std::string(69, '-') + "<");
}

// A record no save could have written counts for nothing; the lists show it so in place of
// its points, and the edit can put it right.
constexpr std::string_view setAsideMark = "SET ASIDE";
bool setAside(const ContactRecord& r) { return !logfiles::isErased(r) && rules::recordFault(r) != rules::RecordFault::none; }

// ---- The log list ---------------------------------------------------------------------------

void drawLogListWindow(const LoggerState& st) {
    setColour(st, st.palette.white);
    text::clear(st.io.screen);  // the text window: rows 9 to 24
    drawListWindow(st, logListHeadings, st.palette.brightWhite);
    setColour(st, st.palette.white);
}

// One contact of the log list, in the colour of its class. A portable station shows its call
// as call/prefix and the report without the prefix, as the paper log prints them.
void printListLine(const LoggerState& st, int row, int n, const ContactRecord& r) {
    text::Screen& s = st.io.screen;
    switch (rules::classOf(r, st.bonusText)) {
        case rules::ContactClass::dx: text::colour(s, st.palette.lightRed); break;
        case rules::ContactClass::canadian: text::colour(s, st.palette.lightGreen); break;
        case rules::ContactClass::racStation: text::colour(s, st.palette.blinkYellow); break;
        case rules::ContactClass::unknown: break;
    }
    const PortableSplit report = splitAtPortable(r.report);
    // Six places without a separator: a seventh would run the number into the time.
    at(s, row, 5, numtext::masked("######", n));
    at(s, row, 12, r.time);
    at(s, row, 21, r.call + report.portable + std::string(8, ' '));
    at(s, row, 35, setAside(r) ? std::string(setAsideMark) : numtext::masked("##", r.points));
    at(s, row, 49, report.exchange + std::string(6, ' '));
    at(s, row, 65, frequencyWithUnit(r.frequency).substr(0, 14));  // clear of the frame at column 79
}

// ---- The search -----------------------------------------------------------------------------

// The window is cleared and drawn inside rows 9 to 25; text runs over the whole screen again.
void drawSearchWindow(const LoggerState& st) {
    text::Screen& s = st.io.screen;
    text::setWindow(s, 9, 25);
    setColour(st, st.palette.white);
    text::clear(s);
    drawListWindow(st, searchHeadings, visible(st, 0));
    text::setWindow(s, 1, 25);
}

void printSearchLine(const LoggerState& st, int row, int n, const ContactRecord& r) {
    text::Screen& s = st.io.screen;
    setColour(st, st.palette.white);
    at(s, row, 5, numtext::masked(searchNumberMask, n));
    at(s, row, 20, r.time);
    at(s, row, 35, r.call);
    at(s, row, 50, setAside(r) ? std::string(setAsideMark) : numtext::plain(r.points));
    at(s, row, 60, r.report);
}

void promptLine(const LoggerState& st, int row, std::string_view before, std::string_view wanted, std::string_view after) {
    text::Screen& s = st.io.screen;
    setColour(st, st.palette.brightWhite);
    at(s, row, 8, before);
    text::colour(s, st.palette.blinkYellow);
    text::print(s, wanted);
    text::colour(s, st.palette.brightWhite);
    text::print(s, after);
}

// ---- The keys of the search and edit screens ---------------------------------------------------

// The search and the edit act on the log they show and on nothing else: no band, mode or log
// command reaches them; they can be left or the program ended. The title block's band title and
// the half-hour reminder stay live above the window.
FieldScreen searchScreen() {
    return FieldScreen{leaveOrQuitKeys(), [reminded = false](LoggerState& st, const Field&) mutable {
                           drawBandTitleAndReminder(st, plat::timeOfDay(st.io), reminded);
                       }};
}

// A number or Enter at a page prompt of the search.
FieldResult askChoice(LoggerState& st, int row, int col) {
    return editField(st, {row, col, choiceLength, CallSignChars, searchScreen()});
}

// ---- The edit -------------------------------------------------------------------------------

void drawEditScreen(const LoggerState& st, int n, const ContactRecord& r) {
    text::Screen& s = st.io.screen;
    risingSweep(st, st.soundFlag);
    drawSearchWindow(st);
    setColour(st, st.palette.white);
    at(s, 14, 5, numtext::masked(searchNumberMask, n));
    at(s, 14, 20, r.time);
    text::put(s, 14, 35, visible(st, 0), "<" + r.call + " >");
    text::put(s, 14, 50, st.palette.white, setAside(r) ? std::string(setAsideMark) : numtext::plain(r.points));
    at(s, 14, 60, r.report);
    text::put(s, 16, 35, visible(st, 0), "<       >");
    text::put(s, 16, 24, st.palette.brightWhite, "New Data>>");
}

// The report that goes into the record. A kept Canadian contact whose signal report changed
// keeps the rest of its old report: 599-ONT with 579 gives 579-ONT. A kept call keeps its
// portable prefix, which the edit has no field for.
std::string reportToStore(const ContactRecord& old, const std::string& typed, bool keepCall, bool keptCanadian) {
    const std::string oldReport = logfiles::trimRight(old.report);
    if (typed.empty()) return oldReport;
    const PortableSplit oldParts = splitAtPortable(oldReport);
    std::string exchange = typed;
    if (keptCanadian && leadingNumber(typed) != leadingNumber(oldParts.exchange))
        exchange = std::string(strings::leadingDigits(typed)) +
                   oldParts.exchange.substr(strings::leadingDigits(oldParts.exchange).size());
    if (!keepCall || oldParts.portable.empty()) return exchange;
    return rules::storedExchange(exchange, std::string_view(oldParts.portable).substr(1));
}

// The new report, with the keystroke rules of contact entry's received report (the VE1 message
// on row 13); asked again after a wipe or a VE1 report without its province.
FieldResult askNewReport(LoggerState& st, const CallAnalysis& call, const ContactRecord& old, bool keepCall,
                         bool keptCanadian) {
    while (true) {
        setColour(st, st.palette.brightWhite);
        ReportSetup setup = receivedReportSetup(st, call);
        setup.messageRow = 13;
        setup.prompts = false;  // row 10 belongs to the search window here
        ReportRules rules(setup);
        FieldResult a = editField(st, {16, 60, 9, LetterDigitChars, searchScreen(), &rules});
        if (a.flow != Flow::done) return a;
        if (isWipeKey(a.key)) continue;
        a.text = reportToStore(old, a.text, keepCall, keptCanadian);
        if (call.typedProvinceRequired && !rules::typedProvinceGiven(a.text)) {
            ve1RefusalTone(st);
            continue;
        }
        return a;
    }
}

// The old contact's counts taken back and the new ones credited; the record, the point file
// and PresentBandState are written together or not at all.
void storeEdit(LoggerState& st, int n, const ContactRecord& old, const CallAnalysis& analysis, const std::string& call,
               const std::string& report) {
    logfiles::PointTally tally = st.tally;
    logfiles::PresentBandState pb = st.presband;
    const rules::PointValues values = rules::pointValues(st.presband);
    // What the old record counted goes (nothing, for one set aside); the new one counts in full.
    pb.dxSerial += rules::takeBack(tally, old, st.bonusText);
    bool newMultiplier = st.newMultiplier;  // an edit raises no new-multiplier alert
    ScoreOutcome score = scoreContact(tally, analysis, report, values, st.bonusText, newMultiplier);
    tally.contacts += 1;
    if (score.racStation) twoToneAlert(st);
    if (score.dxSerial) pb.dxSerial += 1;
    pb.dxSerial = std::max(1.0, pb.dxSerial);
    markUpdated(st, tally);

    ContactRecord rec = old;
    rec.call = call;
    rec.report = report;
    rec.points = static_cast<int16_t>(score.points);
    // The contact keeps its id and the time of its save; its side line takes the new call.
    const int64_t now = revisionClock(st);
    SideLine side{n, sidefile::changed(sidefile::lineOf(st.side, n, old, now), call, st.side.at(n), now)};
    const std::string& dir = st.dir;
    const std::string& file = st.currentFile;
    std::vector<FileChange> changes = {
        {file, [&] { return logfiles::writeContact(dir, file, n, rec); },
         [&] { return logfiles::writeContact(dir, file, n, old); }},
        sideLineChange(st, side),
        pointFileChange(st, tally),
    };
    if (pb.dxSerial != st.presband.dxSerial)
        changes.push_back(presentBandChange(st, pb));
    if (ChangeOutcome out = writeTogether(changes); !out.ok()) {
        reportUnsaved(st, "NOT CHANGED", out);
        return;
    }
    st.tally = tally;
    st.presband = pb;
    st.calls.set(n, call);
    const std::optional<sidefile::Entry> lineBefore = st.side.at(n);
    lineReplaced(st, lineBefore, side.entry);
    st.side.put(n, std::move(side.entry));
    contactChanged(st, ContactChange{ChangeKind::edited, file, {{n, rec, st.side.at(n)}}, ChangedSlot{n, old, lineBefore}});
    refreshMainScreen(st);
    drawMultiplierGrid(st);
}

// "DELETE": the contact leaves the log, the later ones move down a place, and the record
// after the last one (all NUL) takes the former last place.
void eraseContact(LoggerState& st, int n, const ContactRecord& old) {
    const int last = st.nextContact - 1;
    const std::string& dir = st.dir;
    const std::string& file = st.currentFile;
    // The whole file is rewritten at once, same length and bytes as moving the records one by
    // one would give: one sync, and a crash leaves the old log or the new one, never a mix.
    Result<std::string> before = logfiles::readFile(dir, file, logfiles::contactFileLimit);
    const size_t size = logfiles::recordSize;
    if (!before.ok() || before.value.size() < size * last) {
        reportUnsaved(st, "NOT ERASED", ChangeOutcome{before.ok() ? FileError::endedEarly : before.error, file, true});
        return;
    }
    std::string after = before.value;
    after.erase(size * (n - 1), size);
    after.insert(size * (last - 1), std::string(size, '\0'));

    logfiles::PointTally tally = st.tally;
    logfiles::PresentBandState pb = st.presband;
    pb.dxSerial = std::max(1.0, pb.dxSerial + rules::takeBack(tally, old, st.bonusText));
    markUpdated(st, tally);

    // The later contacts take their side lines a place down, and the erased one's line stays
    // at the former last place; the side file is rewritten whole, as the log is.
    const SideRewrite side = sideRewrite(
        st, sidefile::afterErase(st.side, logfiles::decodeContacts(before.value), n, last, revisionClock(st)));

    std::vector<FileChange> changes = {
        {file, [&] { return logfiles::replaceFile(dir, file, after); },
         [&] { return logfiles::replaceFile(dir, file, before.value); }},
        sideRewriteChange(st, side),
        pointFileChange(st, tally),
    };
    if (pb.dxSerial != st.presband.dxSerial)
        changes.push_back(presentBandChange(st, pb));
    if (ChangeOutcome out = writeTogether(changes); !out.ok()) {
        reportUnsaved(st, "NOT ERASED", out);
        return;
    }
    st.tally = tally;
    st.presband = pb;
    st.calls.removeShifting(n, last);
    const std::optional<sidefile::Entry> lineBefore = st.side.at(n);
    linesReplaced(st, st.side, side.after);
    st.side = side.after;
    st.nextContact = last;
    // Every slot from the erased one to the former last holds something else now.
    ContactChange change{ChangeKind::erased, file, {}, ChangedSlot{n, old, lineBefore}};
    for (int k = n; k <= last; ++k) {
        logfiles::RecordBytes bytes{};
        std::copy_n(after.begin() + static_cast<std::ptrdiff_t>(size * (k - 1)), size, bytes.begin());
        change.slots.push_back({k, logfiles::decodeContact(bytes), st.side.at(k)});
    }
    contactChanged(st, change);
}

// The edit for the new call sign (empty: the call stays): the analysis, the new report and
// the store.
Flow changeContact(LoggerState& st, int n, const ContactRecord& old, const std::string& typed) {
    const bool keepCall = typed.empty();
    const rules::ContactClass oldClass = rules::classOf(old, st.bonusText);
    const bool keptCanadian =
        keepCall && (oldClass == rules::ContactClass::canadian || oldClass == rules::ContactClass::racStation);
    const std::string call = keepCall ? old.call : typed;
    CallAnalysis analysis;
    if (keepCall) {
        analysis = storedAnalysis(old);
    } else {
        analysis.call = call;
        classifyCall(analysis);
        if (Flow f = askSpecialPrefix(st, analysis, searchScreen()); f != Flow::done) return f;
    }
    // A kept call's analysis says it; a new one's province is typed in VE1's call area, and
    // for the special prefixes' choices 1 and 9.
    if (!keepCall)
        analysis.typedProvinceRequired =
            analysis.typedProvinceRequired || rules::provinceMustBeTyped(analysis.call, analysis.dx);
    FieldResult report = askNewReport(st, analysis, old, keepCall, keptCanadian);
    if (report.flow != Flow::done) return report.flow;
    storeEdit(st, n, old, analysis, call, report.text);
    return Flow::done;
}

Flow editContact(LoggerState& st, int n) {
    Result<ContactRecord> r = logfiles::readContact(st.dir, st.currentFile, n);
    if (!r.ok()) {
        reportUnsaved(st, "NOT READ", ChangeOutcome{r.error, st.currentFile, true});
        return Flow::done;
    }
    if (logfiles::isErased(r.value)) return Flow::done;
    const ContactRecord old = r.value;
    while (true) {
        drawEditScreen(st, n, old);
        forgetTypeahead(st);  // "DELETE" here erases the contact: only what is typed from now on counts
        FieldResult call = editField(st, {16, 36, 8, CallSignChars, searchScreen()});
        if (call.flow != Flow::done) return call.flow;
        if (call.text == "DELETE") {
            eraseContact(st, n, old);
            return Flow::done;
        }
        // The save's rule: what the record keeps must be a call sign.
        if (!call.text.empty() && !rules::isCallSign(correctCallSign(call.text).call.substr(0, logfiles::callField.width))) {
            errorTone(st);
            continue;
        }
        // A part of the old call is a correction of it and needs no dupe check.
        bool partOfOld = old.call.find(call.text) != std::string::npos;
        if (!partOfOld && findDupe(st.calls, st.nextContact - 1, call.text) != 0) {
            text::put(st.io.screen, 17, 35, st.palette.blinkYellow, call.text + " is a dupe");
            if (pressAnyKey(st) == Flow::quit) return Flow::quit;
            continue;
        }
        return changeContact(st, n, old, call.text);
    }
}

Flow chooseContact(LoggerState& st, const FieldResult& a) {
    if (a.flow != Flow::done) return a.flow;
    int n = leadingNumber(a.text);
    if (n >= 1 && n < st.nextContact) return editContact(st, n);
    return Flow::done;
}

Flow runSearch(LoggerState& st, const std::string& wanted) {
    const int last = std::min(st.nextContact - 1, st.calls.size());
    auto matches = [&](int n) { return st.calls.at(n).find(wanted) != std::string_view::npos; };
    auto matchAfter = [&](int n) {
        for (int k = n + 1; k <= last; ++k)
            if (matches(k)) return true;
        return false;
    };
    drawSearchWindow(st);
    int lines = 0;
    for (int n = 1; n <= last; ++n) {
        if (!matches(n)) continue;
        ++lines;
        printSearchLine(st, 11 + lines, n, logfiles::readContact(st.dir, st.currentFile, n).value);
        // A full page asks for more only when there is more; the last page ends below.
        if (lines < pageLines || !matchAfter(n)) continue;
        promptLine(st, 23, "<Enter> for more <", wanted, "'s>.   Or, enter contact for edit.");
        FieldResult a = askChoice(st, 23, 63);
        if (a.flow == Flow::done && leadingNumber(a.text) == 0) {
            lines = 1;  // the next pages start a row lower and hold nine
            drawSearchWindow(st);
            continue;
        }
        return chooseContact(st, a);
    }
    promptLine(st, 24, " No more <", wanted, "'s> found. <ENTER> Or, enter contact for edit.");
    return chooseContact(st, askChoice(st, 24, 70));
}

}  // namespace

Flow showLogList(LoggerState& st) {
    text::Screen& s = st.io.screen;
    setColour(st, st.palette.white);
    risingSweep(st, st.soundFlag);
    text::setWindow(s, 9, 24);
    drawLogListWindow(st);
    int line = 0;
    for (int n = st.nextContact - 1; n >= 1; --n) {
        ++line;
        printListLine(st, 11 + line, n, logfiles::readContact(st.dir, st.currentFile, n).value);
        // A full page waits only when older contacts follow; the last page ends below.
        if (line < pageLines || n == 1) continue;
        text::put(s, 24, 21, visible(st, 0), "Press any key to continue, <ESC> to quit");
        setColour(st, st.palette.brightWhite);
        at(s, 23, 15, "NOTE: For a Search Filter use F8 and enter search field");
        setColour(st, st.palette.white);
        std::optional<kb::Key> key = waitKey(st);
        if (!key) return Flow::quit;
        if (*key == kb::esc) {
            fallingSweep(st);
            text::clear(s);
            return Flow::done;
        }
        risingSweep(st, st.soundFlag);
        drawLogListWindow(st);
        line = 0;
    }
    Flow f = pressAnyKey(st);
    fallingSweep(st);
    return f == Flow::quit ? Flow::quit : Flow::done;
}

Flow searchAndEdit(LoggerState& st, std::string_view searchText) {
    if (searchText.size() > maxSearchText) {
        errorTone(st);
        text::blank(st.io.screen, 10, 2, 51);
        return Flow::restart;
    }
    Flow f = runSearch(st, std::string(searchText));
    if (f == Flow::quit) return f;
    text::Screen& s = st.io.screen;
    text::setWindow(s, 9, 25);
    setColour(st, st.palette.white);
    text::clear(s);
    text::setWindow(s, 1, 25);
    fallingSweep(st);
    return Flow::restart;
}

}  // namespace logger
