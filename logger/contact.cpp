#include "logger/contact.h"

#include <optional>
#include <string>

#include "logger/callsign.h"
#include "logger/entry.h"
#include "logger/help.h"
#include "logger/writes.h"
#include "logger/printing.h"
#include "logger/scoring.h"
#include "platform/format.h"

namespace logger {
namespace {

constexpr uint8_t markerRight = 16;

int reportLength(const LoggerState& st) { return logfiles::isPhoneLog(st.currentFile) ? 2 : 3; }
std::string defaultReport(const LoggerState& st) { return reportLength(st) == 2 ? "59" : "599"; }

bool startsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }
bool endsWithHash(const FieldRequest& req) { return !req.text.empty() && req.text.back() == '#'; }

ContactEnd endFor(Flow f) { return f == Flow::quit ? ContactEnd::quit : ContactEnd::restart; }

// The field marker at the field's current end.
void marker(LoggerState& st, const FieldRequest& req) {
    text::colour(st.io.screen, 31);
    text::locate(st.io.screen, req.row, req.col + req.position);
    text::printChar(st.io.screen, markerRight);
    text::colour(st.io.screen, 15);
}

void append(LoggerState& st, FieldRequest& req, std::string_view s) {
    text::locate(st.io.screen, req.row, req.col + req.position);
    text::print(st.io.screen, s);
    req.text += s;
    req.position += static_cast<int>(s.size());
}

// Short enough for row 10's 51 columns.
std::string logFullMessage(const LoggerState& st) {
    return "LOG FULL: " + st.base + " holds " + std::to_string(maxContacts) + " contacts. Change band.";
}

void prompt(LoggerState& st, std::string_view what) {
    text::colours(st.io.screen, 15, st.palette.background);
    text::locate(st.io.screen, 10, 10);
    text::print(st.io.screen, what);
    text::print(st.io.screen, defaultReport(st));
    text::print(st.io.screen, " or enter manually");
}

// Section B: the checks on the call sign and the dupe search; nothing when the contact goes on.
std::optional<ContactEnd> checkCall(LoggerState& st, FieldRequest& callField) {
    st.carriedCall.clear();
    st.lastSaveSeconds = 0;
    st.contact.inCallField = false;
    setColour(st, st.palette.white);
    st.call.call = callField.text;
    // A refused call leaves nothing behind for the next one: a "/" answer's DX flag would hold
    // the call field to digits, and its base call would be stored in place of the next call.
    if (st.call.call.find_first_of("0123456789") == std::string::npos) {
        errorTone(st);
        st.call = CallAnalysis{};
        return ContactEnd::askCallAgain;
    }
    if (st.call.call.size() < 3) {
        errorTone(st);
        st.call = CallAnalysis{};
        st.contact.received.clear();
        return ContactEnd::askCallAgain;
    }
    Correction c = correctCallSign(st.call.call);
    st.call.call = logfiles::trimRight(c.call);
    if (c.maritimeMobile) text::put(st.io.screen, 11, 20, st.palette.brightWhite, st.call.call);
    if (st.nextContact > maxContacts) {
        errorTone(st);
        st.pendingMessage = logFullMessage(st);
        return ContactEnd::restart;
    }
    if (int dupe = findDupe(st.callList, st.nextContact - 1, st.call.call)) {
        return endFor(showDupe(st, dupe, false));
    }
    risingSweep(st, st.soundFlag);
    return std::nullopt;
}

enum class Step { done, again, restart, quit };

Step stepFor(Flow f) { return f == Flow::quit ? Step::quit : Step::restart; }

// Section C: classification (again after a wipe of the received report).
Step classify(LoggerState& st) {
    st.contact.wiped = false;
    st.call.typedProvinceRequired = rules::provinceMustBeTyped(st.call.call);
    if (st.call.dx) return Step::done;
    classifyCall(st.call);
    if (st.call.dx) {
        Flow f = askSpecialPrefix(st);
        if (f != Flow::done) return stepFor(f);
    }
    return Step::done;
}

// Section D: the received report. again: classification and the report once more.
Step receivedReport(LoggerState& st) {
    text::Screen& s = st.io.screen;
    while (true) {
        setColour(st, st.palette.white);
        if (st.call.dx) {
            text::put(s, 8, 35, 31, "DX contact ");
            text::colour(s, 15);
            text::print(s, numtext::zeroPadded(static_cast<long>(st.presband.dxSerial), 4));
            text::print(s, "  ");
            setColour(st, st.palette.brightWhite);
        }
        if (st.totalContacts < 10) {
            prompt(st, "RCVD RST:<ENTER> for ");
            text::print(s, ".");
        }
        FieldRequest rep = fieldAt(11, 30, 11);
        st.allowedSet = std::string(ReportChars);
        st.contact.inReportField = true;
        Flow f = editField(st, rep);
        if (f != Flow::done) return stepFor(f);
        if (endsWithHash(rep)) {
            // Asking the field again honours the wipe that left "#" behind; the report
            // typed next is the one to keep.
            st.contact.wiped = false;
            text::put(s, 10, 22, 15, "Require VALID Serial Number");
            continue;
        }
        if (st.contact.wiped) return Step::again;
        st.contact.inReportField = false;
        st.contact.received = rep.text;
        st.call.provinceText.clear();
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
            st.contact.inReportField = false;
            return Step::restart;
        }
        if (!st.call.portablePrefix.empty()) st.contact.received += "/" + st.call.portablePrefix;
        return Step::done;
    }
}

// Section F: the sent report.
Step sentReport(LoggerState& st) {
    while (true) {
        st.contact.wiped = false;
        if (st.totalContacts < 10) prompt(st, "SENT RST:<ENTER> for ");
        FieldRequest sent = fieldAt(11, 42, reportLength(st));
        setColour(st, st.palette.white);
        st.allowedSet = std::string(ReportChars);
        st.contact.inReportField = st.contact.inSentField = true;
        // No serial marker and no province in the sent report.
        bool dxHeld = st.call.dx;
        st.call.dx = false;
        st.call.canadian = false;
        Flow f = editField(st, sent);
        st.call.dx = dxHeld;
        if (f != Flow::done) return stepFor(f);
        if (st.contact.wiped) continue;
        st.contact.inReportField = st.contact.inSentField = false;
        st.contact.sent = sent.text;
        entryClick(st);
        entryClick(st);
        return Step::done;
    }
}

// Section H: score, print, and write the record and the point file, in that order. Memory
// changes only once the files hold the contact; a failed write is undone and reported.
ContactEnd save(LoggerState& st) {
    if (st.nextContact > maxContacts) {
        errorTone(st);
        st.pendingMessage = logFullMessage(st);
        return ContactEnd::restart;
    }
    logfiles::PointTally tally = st.tally;
    bool newMultiplier = st.newMultiplier;
    ScoreOutcome score = scoreContact(tally, st.call, st.contact.received, rules::pointValues(st.presband),
                                      st.bonusText, newMultiplier);
    if (score.racStation) twoToneAlert(st);

    CallAnalysis& a = st.call;
    if (!a.savedCall.empty()) a.call = a.savedCall;
    if (!a.baseCall.empty()) a.call = a.baseCall;
    a.savedCall.clear();
    a.prefixOverride.clear();
    a.portablePrefix.clear();
    a.baseCall.clear();

    std::string frequency;  // no radio interface supplies one
    printContactLine(st, score.points);

    logfiles::PresentBandState presband = st.presband;
    const bool countsDx = score.dxSerial;
    if (countsDx) presband.dxSerial += 1;
    a.dx = false;

    text::put(st.io.screen, 10, 12, 15, "Saving " + a.call + " to disk ....standby");
    if (st.contact.time.empty()) st.contact.time = plat::hoursMinutes(st.io);
    logfiles::ContactRecord rec{a.call, st.contact.received, st.contact.sent, st.contact.time, frequency,
                                static_cast<int16_t>(score.points)};
    tally.contacts += 1;
    markUpdated(tally);

    // The DX counter, the record and the point file, in that order; a failed write takes
    // back the ones before it, so that the files never count a contact they do not hold.
    const std::string& dir = st.dir;
    const std::string& file = st.currentFile;
    const int n = st.nextContact;
    std::vector<FileChange> changes;
    if (countsDx) changes.push_back(presentBandChange(st, presband));
    changes.push_back({file, [&] { return logfiles::writeContact(dir, file, n, rec); },
                       [&] { return logfiles::writeErased(dir, file, n); }});
    changes.push_back(pointFileChange(st, tally));
    if (ChangeOutcome out = writeTogether(changes); !out.ok()) {
        reportUnsaved(st, "NOT SAVED", out);
        return ContactEnd::restart;
    }

    st.tally = tally;
    st.presband = presband;
    st.newMultiplier = newMultiplier;
    if (static_cast<int>(st.callList.size()) <= st.nextContact) st.callList.resize(st.nextContact + 1);
    st.callList[st.nextContact] = rec.call.substr(0, logfiles::callField.width);
    st.nextContact += 1;
    st.lastSaveSeconds = plat::secondsSinceMidnight(st.io);
    st.contact.time.clear();
    st.contact.received.clear();
    st.contact.sent.clear();
    st.call = CallAnalysis{};
    return ContactEnd::saved;
}

}  // namespace

Flow askContactTime(LoggerState& st) {
    while (true) {
        text::put(st.io.screen, 10, 10, 31, "Enter Time");
        FieldRequest req = fieldAt(11, 11, 5);
        st.allowedSet = std::string(DigitChars);
        st.contact.inTimeField = true;
        Flow f = editField(st, req);
        st.contact.inTimeField = false;
        if (f != Flow::done) return f;
        const std::string& t = req.text;
        if (t.size() == 5 && t[2] == ':' && t.substr(0, 2) <= "23" && t.substr(3, 2) <= "59") {
            st.contact.time = t;
            return Flow::done;
        }
        bell(st);
    }
}

ContactEnd takeContact(LoggerState& st, FieldRequest& callField) {
    if (auto end = checkCall(st, callField)) return *end;
    while (true) {
        Step s = classify(st);
        if (s == Step::done) s = receivedReport(st);
        if (s == Step::again) continue;
        if (s == Step::restart) return ContactEnd::restart;
        if (s == Step::quit) return ContactEnd::quit;
        break;
    }
    Step s = sentReport(st);
    if (s == Step::restart) return ContactEnd::restart;
    if (s == Step::quit) return ContactEnd::quit;
    return save(st);
}

void rulesBeforeKey(LoggerState& st, FieldRequest& req) {
    text::Screen& s = st.io.screen;
    if (endsWithHash(req)) {
        text::put(s, req.row + 1, req.col, 31, "Need Serial Nbr");
        text::colour(s, 15);
    }
    if (!st.contact.inReportField && st.call.dx) st.allowedSet = std::string(DigitChars);
    if (st.contact.inReportField && st.call.typedProvinceRequired && req.position == reportLength(st) + 1) {
        text::put(s, st.contact.editingLogged ? 13 : 10, 4, st.palette.blinkYellow,
                  "VE1's require you to add NB, NS, PEI or NFLD");
        text::colour(s, st.palette.brightWhite);
    }
}

void rulesAfterKey(LoggerState& st, FieldRequest& req) {
    ContactInProgress& c = st.contact;
    if (c.inReportField && st.call.dx && !c.serialMarker && req.position >= reportLength(st) &&
        req.position + 2 <= req.maxLength) {
        append(st, req, "-#");
        marker(st, req);
        st.allowedSet = std::string(DigitChars);
        c.serialMarker = true;
    }
    if (c.inTimeField && req.position == 2) {
        append(st, req, ":");
        marker(st, req);
    }
}

void reportPrompt(LoggerState& st, FieldRequest& req) {
    if (!st.contact.inReportField || st.totalContacts >= 10) return;
    int reportPart = req.maxLength == 11 ? 4 : req.maxLength == 3 ? 2 : req.maxLength == 2 ? 1 : -1;
    if (reportPart < 0 || req.position <= reportPart) return;
    text::put(st.io.screen, 10, 10, 15, "   <ENTER> = OK    <CTR> W to wipe RST     ");
}

bool reportHelpTakesKey(LoggerState& st, FieldRequest& req, kb::Key k) {
    if (!st.contact.inReportField || req.position >= 3 || keyValue(k) != 0) return false;
    showReportHelp(st);
    text::colour(st.io.screen, 15);
    return true;
}

void automaticProvince(LoggerState& st, FieldRequest& req) {
    if (!st.contact.inReportField || !st.call.canadian || req.position != reportLength(st)) return;
    st.call.provinceText = std::string(rules::insertedProvinceText(st.call.call));
    std::string add = "-" + st.call.provinceText;
    if (req.position + static_cast<int>(add.size()) > req.maxLength) return;
    text::Screen& s = st.io.screen;
    text::colour(s, st.palette.lightGreen);
    append(st, req, add);
    text::print(s, std::string(reportLength(st) == 2 ? 10 : 9, ' '));
    text::colour(s, st.palette.brightWhite);
}

bool reportEnter(LoggerState& st, FieldRequest& req) {
    if (!st.contact.inReportField) return true;
    int length = reportLength(st);
    if ((req.position > 0 && req.position < length) || endsWithHash(req)) {
        bell(st);
        return false;
    }
    if (req.position == 0) {
        text::colour(st.io.screen, 15);
        append(st, req, defaultReport(st));
        marker(st, req);
        automaticProvince(st, req);
        return false;
    }
    if (req.position <= 2) errorTone(st);
    return true;
}

Flow portableKey(LoggerState& st, FieldRequest& req) {
    text::Screen& s = st.io.screen;
    std::string base = logfiles::trimRight(req.text);
    st.call.call = base;
    if (int dupe = findDupe(st.callList, st.nextContact - 1, base)) return showDupe(st, dupe, true);
    risingSweep(st, st.soundFlag);
    text::put(s, 10, 6, 30, "What Prefix is " + base + " portable in?? IE: VE3 etc");
    errorTone(st);
    text::put(s, req.row, req.col + req.position, 15, "/");

    FieldRequest sub = fieldAt(req.row, req.col + req.position + 1, 3);
    st.allowedSet = std::string(CallSignChars);
    Flow f = editField(st, sub);
    if (f != Flow::done) return f;

    if (applyPortable(st.call, base, sub.text)) {
        req.text = st.call.call;
        text::put(s, req.row, req.col + static_cast<int>(base.size()), 15, "/" + sub.text);
    } else {
        req.text = base;
    }
    text::blank(s, 10, 2, 51);  // the question is answered either way
    req.position = static_cast<int>(req.text.size());
    return Flow::done;
}

}  // namespace logger
