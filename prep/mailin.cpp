/*
 * Turns the logged contacts, the score and the entry answers into four mail-in files named after
 * the chief operator's call. createMailInFiles first makes sure of a score and complete answers,
 * then reads the contacts once, has writeMailInFiles make and store the texts, and last merges the
 * contacts into the call history. Each step that does not succeed ends the run with its own
 * outcome, so later steps can rely on the earlier ones.
 */
#include "prep/mailin.h"

#include <cstdio>
#include <functional>
#include <future>
#include <vector>

#include "common/logfiles.h"
#include "common/serials.h"
#include "prep/adif.h"
#include "prep/cabrillo.h"
#include "prep/cabrillo3.h"
#include "prep/display.h"
#include "prep/entryinfo.h"
#include "prep/history.h"
#include "prep/score.h"
#include "prep/strings.h"
#include "prep/summary.h"

namespace prep {

namespace {

// These wrappers give the four writers one signature, so that the table below can hold them; both
// Cabrillo forms take only the claimed score, the summary the whole of it.
std::string summaryFile(const MailIn& m) { return summaryText(m.entry, m.score, m.date); }
std::string cabrillo2File(const MailIn& m) { return cabrilloText(m.entry, m.score.claimed(), m.contacts); }
std::string cabrillo3File(const MailIn& m) { return cabrillo3Text(m.entry, m.score.claimed(), m.contacts); }
std::string adifFile(const MailIn& m) { return adifText(m.entry, m.contacts, m.timestamp); }

}  // namespace

// The order here is the order of writing and of the extensions listed in mailInDoneMessage.
const MailInFormat mailInFormats[4] = {
    {".sum", summaryFile},
    {".cbr", cabrillo2File},
    {".log", cabrillo3File},
    {".adi", adifFile},
};

MailInWrite writeMailInFiles(const std::string& dir, std::string_view base, const MailIn& m) {
    // The texts are functions of the contacts read once: a large log's are made side by side.
    // Without a thread to spare, a text is made when its file is written. The files are written
    // in their order, and the first that fails stops the rest.
    std::vector<std::future<std::string>> texts;
    // The tasks hold m by reference, so it must outlive them. It does even on an early return,
    // because the destructor of a future from std::async waits for a task already running.
    for (const MailInFormat& f : mailInFormats) texts.push_back(std::async(std::launch::async | std::launch::deferred, f.text, std::cref(m)));
    for (size_t i = 0; i < std::size(mailInFormats); ++i) {
        const std::string file = std::string(base) + std::string(mailInFormats[i].extension);
        // get() waits for a text being made, or makes a deferred one here. Files written before a
        // failure stay on the disk.
        if (FileError e = logfiles::replaceFile(dir, file, texts[i].get()); e != FileError::none) return {e, file};
    }
    return {};
}

// A count above zero takes the place of the list of other files.
std::string mailInDoneMessage(std::string_view base, size_t withoutSerial) {
    if (withoutSerial > 0)
        return "Upload " + std::string(base) + std::string(uploadExtension) + " to RAC. " +
               std::to_string(withoutSerial) + " lack a sent serial.";
    std::string others;
    for (const MailInFormat& f : mailInFormats)
        if (f.extension != uploadExtension) others += " " + std::string(f.extension);
    return "Upload " + std::string(base) + std::string(uploadExtension) + " to RAC. Also written:" + others +
           ".";
}

bool stationSendsSerials(const Tallyup& t) {
    serials::Choice choice = serials::Choice::automatic;
    // A missing setting and a name choiceNamed does not know both end as automatic.
    if (const conf::Value& v = t.io.settings.get(serials::settingName))
        choice = serials::choiceNamed(*v).value_or(serials::Choice::automatic);
    return serials::sendsSerials(choice, t.entry.chiefCall);
}

// Drops everything but letters and digits: "ve3abc/7" gives "VE3ABC7". A call with none of them
// gives no name.
std::optional<std::string> outputBase(std::string_view call) {
    std::string base;
    for (char c : call)
        if (isLetter(c) || isDigit(c)) base.push_back(capital(c));
    if (base.empty() || !logfiles::isPlainName(base + ".sum")) return std::nullopt;
    return base;
}

namespace {

// ADIF's form of the moment of writing, UTC.
std::string adifTimestamp(plat::Platform& io) {
    plat::ClockReading c = plat::now(io);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d %02d%02d%02d", c.year, c.month, c.day, c.hour, c.minute, c.second);
    return buf;
}

}  // namespace

Outcome createMailInFiles(Tallyup& t) {
    if (!t.scoreCalculated) {
        if (Outcome o = calculateScore(t); o != Outcome::done) return o;
    }
    // Either answer ends this call without writing files; after filling in the screens the
    // operator has to choose the item again. Any key but Y counts as no.
    if (entryIncomplete(t)) {
        text::Screen& s = t.screen();
        say(s, 20, 15, s.fg, "You must complete all Entry INFO first... Menu item 1.");
        say(s, 22, 25, s.fg, "Do you wish to do this now??  Y/N");
        std::optional<kb::Key> k = readKey(t.io);
        if (!k) return noKey(t.io);
        return kb::upper(*k).ch == 'Y' ? enterNameAndAddress(t) : Outcome::done;
    }
    std::optional<std::string> base = outputBase(t.entry.chiefCall);
    if (!base) return Outcome::failed("NOT WRITTEN: the chief operator's call gives no file name.");
    const std::string dir = t.io.dataDir();
    // Every writer works from this one reading; nothing is written unless all of it succeeded.
    ContactListReading list = readLoggedContacts(dir);
    if (list.error != FileError::none)
        return Outcome::failed(fileFailureMessage(dir, "NOT WRITTEN, cannot read ", list.failedFile, list.error, "."));
    // A copy, so that the serial choice reaches the writers without changing the remembered
    // answers.
    EntryInfo entry = t.entry;
    entry.sendsSerials = stationSendsSerials(t);
    size_t withoutSerial = 0;
    // Counted only for a station that sends serials; otherwise it stays 0 and the closing message
    // has no warning.
    if (entry.sendsSerials)
        for (const LoggedContact& c : list.contacts) withoutSerial += serials::serialOf(c.side) == 0;
    const MailIn m{entry, t.score, list.contacts, plat::dateText(t.io), adifTimestamp(t.io)};
    MailInWrite w = writeMailInFiles(dir, *base, m);
    if (w.error != FileError::none) return Outcome::failed(fileFailureMessage(dir, "NOT WRITTEN: ", w.file, w.error, "."));
    // The mail-in files are already in place here, so a failed merge replaces the closing message
    // but does not undo them.
    if (std::string problem = mergeIntoHistory(t.io.userDataDir(), list.contacts); !problem.empty())
        return Outcome::failed(problem);
    return Outcome(Outcome::done, mailInDoneMessage(*base, withoutSerial));
}

}  // namespace prep
