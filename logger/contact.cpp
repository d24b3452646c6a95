#include "logger/contact.h"

#include <algorithm>
#include <optional>
#include <string>

#include "common/rules.h"
#include "logger/callhelp.h"
#include "logger/callsign.h"
#include "logger/changes.h"
#include "logger/contactrules.h"
#include "logger/crossmode.h"
#include "logger/cwkeys.h"
#include "logger/devices.h"
#include "logger/displays.h"
#include "logger/frequency.h"
#include "logger/help.h"
#include "logger/notice.h"
#include "logger/outward.h"
#include "logger/printing.h"
#include "logger/radio.h"
#include "logger/scoring.h"
#include "logger/screen.h"
#include "logger/serials.h"
#include "logger/station.h"
#include "logger/writes.h"
#include "platform/format.h"

namespace logger {
namespace {

ContactEnd endFor(Flow f) { return f == Flow::quit ? ContactEnd::quit : ContactEnd::restart; }

// The entry line's columns: the call, the received and the sent report, and the frame's edge.
constexpr int callColumn = 20;
constexpr int receivedColumn = 30;
constexpr int sentColumn = sentReportCol;
constexpr int entryLineEnd = 52;

// A field of the entry line drawn empty clears the line up to the frame: nothing of a longer
// text before it (the cross-mode alert, ALT P's "Printer OFF") is left beside it.
int blanksToLineEnd(int col, int length) { return std::max(0, entryLineEnd - (col + length + 1)); }

// A portable call as typed, "VE7ABC/VE3"; the call itself otherwise.
std::string typedCall(const CallAnalysis& a) {
    return a.baseCall.empty() ? a.call : a.baseCall + "/" + a.portablePrefix;
}

// Where the received report starts and how long it may be: a portable call that reaches the
// report's column keeps a blank before it, and the report still ends before the sent report.
FieldPolicy receivedPolicy(const CallAnalysis& a, const FieldScreen& line, FieldRules* rules) {
    const int shown = a.baseCall.empty() ? 0 : static_cast<int>(typedCall(a).size());
    const int col = std::max(receivedColumn, callColumn + shown + 1);
    const int length = std::min(receivedLength, sentColumn - 1 - col);
    FieldPolicy p{11, col, length, ReportChars, line, rules};
    p.blanksAfter = blanksToLineEnd(col, length);
    return p;
}

std::string defaultReport(const LoggerState& st) { return reportLength(st) == 2 ? "59" : "599"; }

// Short enough for row 10's 51 columns.
std::string logFullMessage(const LoggerState& st) {
    return "LOG FULL: " + st.base + " holds " + std::to_string(maxContacts) + " contacts. Change band.";
}

// The prompt takes the whole of row 10: a notice shown at the call field has been read by now.
void prompt(LoggerState& st, std::string_view what) {
    text::colours(st.io.screen, 15, st.palette.background);
    text::blank(st.io.screen, 10, 2, 51);
    text::locate(st.io.screen, 10, 10);
    text::print(st.io.screen, what);
    text::print(st.io.screen, defaultReport(st));
    text::print(st.io.screen, " or enter manually");
}

// The dupe's record on row 10 in the layout of the call field, or of the "/" key, and
// DupeTones until a key; the contact is abandoned.
Flow showDupe(LoggerState& st, int record, bool slashLayout) {
    text::Screen& s = st.io.screen;
    Result<logfiles::ContactRecord> r = logfiles::readContact(st.dir, st.currentFile, record);
    const logfiles::ContactRecord& rec = r.value;
    int shift = slashLayout ? 3 : 0;
    sayInEntryBox(st, 10, numberCol, st.palette.lightCyan, numtext::masked(slashLayout ? "###,###" : numberMask, record));
    text::put(s, 10, slashLayout ? 14 : timeCol, st.palette.white, rec.time + std::string(10, ' '));
    text::put(s, 10, 20 + shift, st.palette.brightWhite, rec.call + std::string(13, ' '));
    text::put(s, 10, 30 + shift, st.palette.lightGreen, rec.report + "  ");
    text::put(s, 10, 41, st.palette.blinkYellow, "<<D U P E ");
    setColour(st, st.palette.brightWhite);
    if (!dupeTonesUntilKey(st)) return Flow::quit;
    text::blank(s, 9, 31, 22);
    return Flow::restart;
}

// "/" after a call: the prefix the station is portable in, asked in a field right after the
// "/". A Canadian prefix gives the call its call area; any other answer makes it DX.
KeyOutcome askPortablePrefix(LoggerState& st, Field& f, const FieldScreen& line) {
    text::Screen& s = st.io.screen;
    std::string base = logfiles::trimRight(f.text);
    st.call.call = base;
    if (int dupe = findDupe(st.calls, st.nextContact - 1, base)) {
        return showDupe(st, dupe, true) == Flow::quit ? KeyOutcome::quit : KeyOutcome::restart;
    }
    if (const stationlog::Contact* other = stationDupe(st, base))
        return showStationDupe(st, *other, true) == Flow::quit ? KeyOutcome::quit : KeyOutcome::restart;
    risingSweep(st, st.soundFlag);
    // A long call moves the question left, so that all of it stays inside the frame.
    const std::string question = "What Prefix is " + base + " portable in?? IE: VE3 etc";
    sayInEntryBox(st, 10, std::min(6, entryLineEnd + 1 - static_cast<int>(question.size())), 30, question);
    errorTone(st);
    text::put(s, f.row, f.col + f.position, 15, "/");

    // An empty answer would make any station DX: the question stands until it has one.
    FieldResult answer;
    do {
        answer = editField(st, {f.row, f.col + f.position + 1, portableLength, CallSignChars, line});
        if (answer.flow == Flow::quit) return KeyOutcome::quit;
        if (answer.flow == Flow::restart) return KeyOutcome::restart;
    } while (answer.text.empty());

    if (applyPortable(st.call, base, answer.text)) {
        f.text = st.call.call;
        text::put(s, f.row, f.col + static_cast<int>(base.size()), 15, "/" + answer.text);
    } else {
        f.text = base;
    }
    text::blank(s, 10, 2, 51);  // the question is answered either way
    f.position = static_cast<int>(f.text.size());
    return KeyOutcome::endField;
}

bool hasWildcard(std::string_view call) { return call.find(callsearch::anyOne) != std::string_view::npos; }

// The call-sign field's rules: the cross-mode alert may fill it, and the first character typed
// then replaces the carried call; "/" asks the portable prefix; the call-sign help follows what
// is typed. Between keys the devices' news come up on row 10, and while the field is empty the
// log follows the radio; a call begun stops a CQ being sent. A call with the help's "?" in it
// is no call: Enter and Tab refuse it.
class CallRules : public FieldRules {
public:
    explicit CallRules(const FieldScreen& line) : line_(line) {}
    // The help follows each key before the terminal is brought up to date and the next key
    // awaited, so that it never lags a key behind.
    void beforeKey(LoggerState& st, Field& f) override {
        followCallField(st, f.text);
        drawCallHelp(st);
    }
    void afterKey(LoggerState& st, Field& f) override {
        if (crossModeAlert(st, f)) carried_ = true;
    }
    std::optional<KeyOutcome> noKey(LoggerState& st, Field& f) override {
        if (f.position == 0)
            if (std::optional<KeyOutcome> moved = followRadio(st)) return moved;
        showDeviceNews(st);
        return std::nullopt;
    }
    std::optional<KeyOutcome> key(LoggerState& st, Field& f, kb::Key k) override {
        const bool slash = k == kb::character('/');
        if (carried_ && (slash || takesKey(f, k) || k == kb::backspace)) {
            // A new call is another station than the one carried over; Backspace and "/" work
            // on the carried call.
            if (!slash && k != kb::backspace) {
                emptyField(st, f);
                clearCrossModeAlert(st);
            }
            carried_ = false;
        }
        if (k == kb::tab && f.position > 0) {
            if (!enter(st, f)) return KeyOutcome::stay;
            text::locate(st.io.screen, f.row, f.col + f.position);
            text::printChar(st.io.screen, ' ');  // the marker, as Enter leaves the field
            return KeyOutcome::endField;
        }
        if (!slash || f.position == 0) return std::nullopt;
        if (hasWildcard(f.text)) return KeyOutcome::notHot;
        return askPortablePrefix(st, f, line_);
    }
    void typed(LoggerState& st, Field& f) override {
        if (f.position == 1) stopCallingCq(st);
    }
    bool enter(LoggerState& st, Field& f) override {
        if (!hasWildcard(f.text)) return true;
        errorTone(st);
        return false;
    }

private:
    const FieldScreen& line_;
    bool carried_ = false;  // the field holds the carried call, untouched
};

// The call as it would be saved (corrected) is a call sign; a portable station's base call is
// one too, and so is the whole of base call, "/" and prefix.
bool plausibleCall(const CallAnalysis& a, std::string_view corrected) {
    if (a.baseCall.empty()) return rules::isCallSign(logfiles::trimRight(corrected));
    return rules::isCallSign(rules::correctedPrefix(a.baseCall)) && rules::isCallSign(typedCall(a));
}

// The checks on the call sign and the dupe search; nothing when the contact goes on.
std::optional<ContactEnd> checkCall(LoggerState& st, const std::string& callText) {
    st.carriedCall.clear();
    st.lastSaveSeconds = 0;
    setColour(st, st.palette.white);
    st.call.call = callText;
    Correction c = correctCallSign(st.call.call);
    if (!plausibleCall(st.call, c.call)) {
        errorTone(st);
        tell(st, Urgency::failure, typedCall(st.call) + ": no call sign (prefix, digits, suffix).");
        // A refused call leaves nothing behind for the next one: a "/" answer's DX flag, and
        // its base call stored in place of the next call.
        st.call = CallAnalysis{};
        st.contact.received.clear();
        return ContactEnd::askCallAgain;
    }
    st.call.call = logfiles::trimRight(c.call);
    // What the record will keep, as far as its field holds it, must be a call sign too, so that
    // no start sets the contact aside.
    if (!rules::isCallSign(std::string(recordCall(st.call)).substr(0, logfiles::callField.width)) ||
        !rules::isCallSign(st.call.call.substr(0, logfiles::callField.width))) {
        errorTone(st);
        tell(st, Urgency::failure, typedCall(st.call) + ": no call sign (prefix, digits, suffix).");
        st.call = CallAnalysis{};
        st.contact.received.clear();
        return ContactEnd::askCallAgain;
    }
    if (c.maritimeMobile) text::put(st.io.screen, 11, 20, st.palette.brightWhite, st.call.call);
    if (st.nextContact > maxContacts) {
        errorTone(st);
        tell(st, Urgency::failure, logFullMessage(st));
        return ContactEnd::restart;
    }
    // A dupe is the call the record keeps: a portable station's own call, not the call area that
    // took its place (VE7ABC/VE3 is no dupe of VE3ABC).
    const std::string kept(recordCall(st.call));
    if (int dupe = findDupe(st.calls, st.nextContact - 1, kept)) {
        return endFor(showDupe(st, dupe, false));
    }
    if (const stationlog::Contact* other = stationDupe(st, kept)) return endFor(showStationDupe(st, *other, false));
    risingSweep(st, st.soundFlag);
    return std::nullopt;
}

enum class Step { done, again, back, restart, quit };

Step stepFor(Flow f) { return f == Flow::quit ? Step::quit : Step::restart; }

// Canadian or DX, and the special prefix (again after a wipe of the received report). A call
// the logs or the call history remember the province of needs no question: its call area is
// the province's.
Step classify(LoggerState& st, const FieldScreen& line) {
    st.call.typedProvinceRequired = rules::provinceMustBeTyped(st.call.call, st.call.dx);
    if (st.call.dx) return Step::done;
    classifyCall(st.call);
    if (st.call.dx && needsSpecialPrefix(st.call)) {
        if (int choice = rules::callAreaChoiceOf(rememberedProvince(st, st.call.call)); choice != 0) {
            applySpecialPrefix(st.call, choice);
            return Step::done;
        }
        Flow f = askSpecialPrefix(st, st.call, line);
        if (f != Flow::done) return stepFor(f);
    }
    return Step::done;
}

// The rules of the two report fields: those of a report, with the serial number the contact
// is sent beside the sent report, drawn again over the blanks an empty field and an inserted
// province leave.
class PendingSerialRules : public ReportRules {
public:
    using ReportRules::ReportRules;
    void beforeKey(LoggerState& st, Field& f) override {
        ReportRules::beforeKey(st, f);
        drawPendingSerial(st);
    }
};

// The report the quick flow takes at the call's Enter, shown where the field would have shown it.
FieldResult takeOffered(LoggerState& st, const std::string& report, const ReportSetup& setup, const FieldPolicy& at) {
    text::Screen& s = st.io.screen;
    setColour(st, st.palette.brightWhite);
    text::blank(s, at.row, at.col, at.maxLength + 1);
    const size_t rst = static_cast<size_t>(setup.reportLength);
    text::put(s, at.row, at.col, 15, report.substr(0, rst));
    text::put(s, at.row, at.col + setup.reportLength, st.palette.lightGreen, report.substr(rst));
    setColour(st, st.palette.brightWhite);
    return FieldResult{Flow::done, report, kb::enter};
}

// The received report. again: classification and the report once more. offered: the report
// the default Enter would give is taken without the field, where nothing is left to type.
Step receivedReport(LoggerState& st, const FieldScreen& line, bool offered) {
    text::Screen& s = st.io.screen;
    while (true) {
        setColour(st, st.palette.white);
        if (st.call.dx) {
            text::put(s, 8, 35, 31, "DX contact ");
            text::colour(s, 15);
            const std::string serial = numtext::zeroPadded(static_cast<long>(st.presband.dxSerial), 4);
            text::print(s, serial + std::string(serial.size() < 6 ? 6 - serial.size() : 0, ' '));
            setColour(st, st.palette.brightWhite);
        }
        ReportSetup setup = receivedReportSetup(st, st.call);
        offerRememberedProvince(st, st.call, setup);
        setup.underHint = [](LoggerState& st) { drawLastContactRow(st, 12); };
        setup.oneEnter = entryStyle(st).quick;
        setup.tab = ReportSetup::Tab::next;
        PendingSerialRules rules(setup);
        const FieldPolicy policy = receivedPolicy(st.call, line, &rules);
        std::string given = offered ? offeredReport(setup) : std::string();
        if (static_cast<int>(given.size()) > policy.maxLength) given.clear();
        offered = false;
        FieldResult rep;
        if (!given.empty()) {
            rep = takeOffered(st, given, setup, policy);
        } else {
            if (promptsShown(st)) {
                prompt(st, "RCVD RST:<ENTER> for ");
                text::print(s, ".");
            }
            rep = editField(st, policy);
        }
        if (rep.flow != Flow::done) return stepFor(rep.flow);
        if (endsWithSerialMarker(rep.text)) {
            // A wipe left "#" behind: the field is asked again, and the report typed next is
            // the one to keep.
            sayInEntryBox(st, 10, 22, 15, "Require VALID Serial Number");
            continue;
        }
        if (isWipeKey(rep.key)) {
            st.contact.received.clear();
            return Step::again;
        }
        st.contact.received = rep.text;
        const std::string& r = st.contact.received;
        if (st.call.typedProvinceRequired && !rules::typedProvinceGiven(r)) {
            ve1RefusalTone(st);
            st.contact.received.clear();
            return Step::again;
        }
        st.call.typedProvinceRequired = false;
        if (st.contact.received.empty()) {
            twoToneAlert(st);
            st.call.dx = st.call.canadian = false;
            return Step::restart;
        }
        st.contact.received = rules::storedExchange(st.contact.received, st.call.portablePrefix);
        return Step::done;
    }
}

// The sent report: no serial marker and no province in it. kept: the report of a contact that
// could not be saved, in the field again (Enter saves it again) with no prompt over the notice.
// back: Tab, to the received report.
Step sentReport(LoggerState& st, const FieldScreen& line, std::string_view kept = {}) {
    while (true) {
        const bool again = !kept.empty();
        if (promptsShown(st) && !again) prompt(st, "SENT RST:<ENTER> for ");
        setColour(st, st.palette.white);
        ReportSetup setup = sentReportSetup(st);
        setup.prompts = !again;
        setup.oneEnter = entryStyle(st).quick;
        setup.tab = ReportSetup::Tab::back;
        PendingSerialRules rules(setup);
        FieldPolicy policy{11, sentColumn, reportLength(st), ReportChars, line, &rules};
        policy.blanksAfter = blanksToLineEnd(sentColumn, policy.maxLength);
        policy.initial = kept;
        kept = {};
        FieldResult sent = editField(st, policy);
        if (sent.flow != Flow::done) return stepFor(sent.flow);
        if (sent.key == kb::tab) return Step::back;
        if (isWipeKey(sent.key)) continue;
        st.contact.sent = sent.text;
        entryClick(st);
        entryClick(st);
        return Step::done;
    }
}

enum class Saved { yes, no, logFull };

// The save: score, print, and write the record and the point file, in that order. Memory
// changes only once the files hold the contact; a failed write is undone and reported, and the
// contact stays as it was typed, so that it can be saved again.
Saved save(LoggerState& st) {
    if (st.nextContact > maxContacts) {
        errorTone(st);
        tell(st, Urgency::failure, logFullMessage(st));
        return Saved::logFull;
    }
    logfiles::PointTally tally = st.tally;
    bool newMultiplier = st.newMultiplier;
    ScoreOutcome score = scoreContact(tally, st.call, st.contact.received, rules::pointValues(st.presband),
                                      st.bonusText, newMultiplier);
    if (score.racStation) twoToneAlert(st);

    const CallAnalysis typed = st.call;
    CallAnalysis& a = st.call;
    a.call = std::string(recordCall(a));
    a.savedCall.clear();
    a.prefixOverride.clear();
    a.portablePrefix.clear();
    a.baseCall.clear();

    // The radio's frequency text enters the record and the printer line here, read at the
    // first try for both; without a radio, or with one that does not answer, it is empty. A
    // save tried again keeps that frequency and prints no second line.
    const int serial = pendingSerial(st);
    if (!st.contact.printed) {
        st.contact.frequency = contactFrequency(st);
        st.contact.mode = st.contact.frequency.empty() ? "" : contactMode(st);
        printContactLine(st, score.points, st.contact.frequency, serial);
        st.contact.printed = true;
    }
    const std::string frequency = st.contact.frequency;

    logfiles::PresentBandState presband = st.presband;
    if (score.dxSerial) presband.dxSerial += 1;
    a.dx = false;

    sayInEntryBox(st, 10, 12, 15, "Saving " + a.call + " to disk ....standby");
    // The record's time and the side line's UTC come from one reading of the clock, taken at
    // the first try; a time typed with CLOCKON stays, and the side line says it was typed.
    if (st.contact.utc.empty()) {
        st.contact.utc = utcNow(st);
        st.contact.timeTyped = !st.contact.time.empty();
        if (!st.contact.timeTyped) st.contact.time = st.contact.utc.substr(11, 5);
    }
    logfiles::ContactRecord rec{a.call, st.contact.received, st.contact.sent, st.contact.time, frequency,
                                static_cast<int16_t>(score.points)};
    tally.contacts += 1;
    markUpdated(st, tally);

    // The DX counter, the record, its side line and the point file, in that order; a failed
    // write takes back the ones before it, so that the files never count a contact they do not
    // hold.
    const std::string& dir = st.dir;
    const std::string& file = st.currentFile;
    const int n = st.nextContact;
    // A failed save leaves the file as long as it was: the record it appended is cut off again.
    const Result<uint64_t> length = logfiles::contactFileLength(dir, file);
    std::vector<FileChange> changes;
    if (score.dxSerial) changes.push_back(presentBandChange(st, presband));
    changes.push_back({file, [&] { return length.ok() ? logfiles::writeContact(dir, file, n, rec) : length.error; },
                       [&] { return logfiles::unwriteContact(dir, file, n, length.value); }});
    SideLine side{n, sidefile::saved(rec.call, st.contact.utc, st.contact.timeTyped, st.side.at(n), revisionClock(st))};
    giveSerial(side.entry, serial);
    side.entry.mode = st.contact.mode;
    changes.push_back(sideLineChange(st, side));
    changes.push_back(pointFileChange(st, tally));
    if (ChangeOutcome out = writeTogether(changes); !out.ok()) {
        reportUnsaved(st, "NOT SAVED", out);
        st.call = typed;
        return Saved::no;
    }

    st.tally = tally;
    st.presband = presband;
    st.newMultiplier = newMultiplier;
    st.calls.set(st.nextContact, rec.call);
    lineReplaced(st, st.side.at(n), side.entry);
    st.side.put(n, std::move(side.entry));
    contactChanged(st, ContactChange{ChangeKind::saved, file, {{n, rec, st.side.at(n)}}, std::nullopt, newMultiplier});
    st.nextContact += 1;
    st.lastSaveSeconds = plat::secondsSinceMidnight(st.io);
    st.contact = ContactInProgress{};
    st.call = CallAnalysis{};
    return Saved::yes;
}

}  // namespace

Flow askContactTime(LoggerState& st, const FieldScreen& line) {
    while (true) {
        sayInEntryBox(st, 10, 10, 31, "Enter Time");
        TimeRules rules;
        FieldResult r = editField(st, {11, timeCol, timeLength, DigitChars, line, &rules});
        if (r.flow != Flow::done) return r.flow;
        const std::string& t = r.text;
        if (t.size() == 5 && t[2] == ':' && t.substr(0, 2) <= "23" && t.substr(3, 2) <= "59") {
            st.contact.time = t;
            return Flow::done;
        }
        bell(st);
    }
}

FieldResult askCallSign(LoggerState& st, const FieldScreen& line) {
    CallRules rules(line);
    FieldPolicy policy{11, callColumn, callLength, CallFieldChars, line, &rules};
    policy.blanksAfter = blanksToLineEnd(callColumn, callLength);
    st.inCallField = true;
    FieldResult r = editField(st, policy);
    st.inCallField = false;
    return r;
}

ContactEnd takeContact(LoggerState& st, const std::string& callText, kb::Key endedBy, const FieldScreen& line) {
    if (auto end = checkCall(st, callText)) return *end;
    drawPendingSerial(st);
    // A portable station's call ends with the Enter of its prefix's question.
    const bool byEnter = endedBy == kb::enter || endedBy == kb::character('/');
    if (byEnter) sendPrepared(st, prepareEnterMessage(st, EnterPoint::call));
    bool offered = byEnter && entryStyle(st).quick;
    Step s = Step::back;
    while (s == Step::back) {
        while (true) {
            s = classify(st, line);
            if (s == Step::done) s = receivedReport(st, line, offered);
            offered = false;
            if (s == Step::again) continue;
            if (s == Step::restart) return ContactEnd::restart;
            if (s == Step::quit) return ContactEnd::quit;
            break;
        }
        s = sentReport(st, line);
        while (s != Step::back) {
            if (s == Step::restart) return ContactEnd::restart;
            if (s == Step::quit) return ContactEnd::quit;
            // The save's message is filled in from the contact the save clears, and sent once
            // the contact is on disk.
            const PreparedMessage afterSave = prepareEnterMessage(st, EnterPoint::save);
            switch (save(st)) {
                case Saved::yes: sendPrepared(st, afterSave); return ContactEnd::saved;
                case Saved::logFull: return ContactEnd::restart;
                case Saved::no: break;
            }
            // Not on disk: the contact stays on the entry line under row 10's reason, and Enter
            // in its sent report tries again once the operator has seen to the cause.
            showNotice(st);
            s = sentReport(st, line, st.contact.sent);
        }
    }
    return ContactEnd::restart;
}

}  // namespace logger
