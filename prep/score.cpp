/*
 * Works out the claimed score from the logs that BandList.dat names and shows it. calculateScore()
 * drives the rest: readScoreFigures() recounts the logs and gathers totals, report lines and the
 * point files to correct; keepRecounts() writes those corrections and yields the note for the
 * score screen; then come the report, when it has lines, the score and the breakdown, with a key
 * awaited after each. The figures come from the recount, so they stand even when a correction is
 * not written. logsDate() and noLogsHere() read the same list but take no part in this path.
 */
#include "prep/score.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "common/dirlock.h"
#include "common/logcheck.h"
#include "common/logfiles.h"
#include "common/rules.h"
#include "common/sidefile.h"
#include "common/strings.h"
#include "platform/format.h"
#include "prep/display.h"
#include "prep/station.h"
#include "prep/strings.h"

namespace prep {

using text::Colour;

namespace {

// The province cells of logRow() go to provinceColumns, so a change of spacing here has to be made
// there too.
constexpr std::string_view scoreHeading =
    " Prov>>> NF   NS   NB   PE   QU   ON   MB   SK   AB   BC   NT   YU   NU  Mult.";
constexpr std::string_view breakdownHeading =
    "   BAND     CAN Qs     RAC Qs     DX Qs    TOTAL Qs      MULTs     TOTAL PTs";

// Each screen starts in bright white: the blinking "Press any key" of the one before it is
// no colour to clear with or to write in.
void clearScreen(text::Screen& s) {
    text::colour(s, Colour::brightWhite);
    text::clear(s);
}

// The report's lines start at column 3 and end before the frame's column.
constexpr size_t reportWidth = 76;
// Records named one by one; beyond these, how many more.
constexpr size_t namedRecords = 8;

std::string fitted(std::string line) { return printable(line.substr(0, reportWidth)); }

std::string points(double p) { return numtext::shortest(p); }

// "40 pts x 1 mult": the figures of a tally that decide the score.
std::string figures(const logfiles::PointTally& t) { return points(t.points) + " pts x " + points(t.multipliers) + " mult"; }

void addUp(ScoreFigures& f, const logfiles::PointTally& t) {
    f.points += t.points;
    f.multipliers += t.multipliers;
    f.contacts += t.contacts;
    // The RAC total is rounded to a whole number after each log; under the default rounding mode a
    // half goes to the even side, so 2.5 becomes 2 and 3.5 becomes 4.
    f.rac = std::nearbyint(f.rac + t.racStations);
    f.canadian += t.canadianNoRac;
}

// What one log's check gives the report, and the recount its point file takes.
void reportLog(const std::string& dir, const LogFigures& lf, const logcheck::LogCheck& c, ScoreReading& out,
               size_t& records) {
    // The first two checks return early: a log that cannot be read, or one with neither contacts
    // nor a usable point file, gets no entry in rewrites, so its point file is not overwritten
    // from a count that could not be made.
    const std::string file = lf.name + ".BND";
    if (c.readError != FileError::none) {
        out.unreadable = true;
        out.report.push_back(fitted("Cannot read " + file + ", " + logfiles::failureWords(dir, file, c.readError) +
                                    " (error " + std::to_string(errorCode(c.readError)) + "); it counts as zeros."));
        return;
    }
    if (!c.present && !c.pointTally.ok()) {
        out.unreadable = true;
        out.report.push_back(fitted("No data for " + lf.entry + " found. Confirm .BND .PNT data in default directory."));
        return;
    }
    if (!c.agrees()) {
        // Quiet or not, the recount is queued for keepRecounts(); quiet holds back just the report
        // line and the disagreement text.
        out.rewrites.emplace_back(c.pointFile, logcheck::recountedTally(c));
        // A point file that is only missing beside an empty log is made quietly.
        const bool quiet = c.pointTally.error == FileError::notFound && c.recount.tally.contacts == 0;
        if (!quiet) {
            const std::string said = c.pointTally.ok()                                  ? "said " + figures(c.pointTally.value)
                                     : c.pointTally.error == FileError::notFound ? std::string("missing")
                                                                                 : std::string("unreadable");
            out.report.push_back(fitted(c.pointFile + " " + said + ", its log " + figures(c.recount.tally) + ": recounted."));
            if (out.disagreement.empty())
                out.disagreement = c.pointTally.ok() ? c.pointFile + " said " + points(c.pointTally.value.points) +
                                                           " points, its log " + points(c.recount.tally.points)
                                                     : c.pointFile + " " + said + ", its log " +
                                                           points(c.recount.tally.points) + " points";
        }
    }
    // records runs on through both loops and from log to log, past the limit too, so that
    // readScoreFigures() can tell how many went unnamed: with 11 records, 8 are named and the
    // closing line speaks of 3 more.
    for (const rules::SetAside& a : c.recount.setAside)
        if (records++ < namedRecords)
            out.report.push_back(fitted(file + " record " + std::to_string(a.record) + ": " +
                                        std::string(rules::faultWords(a.fault)) + "; set aside, not counted."));
    for (const rules::PointsDiffer& d : c.recount.pointsDiffer)
        if (records++ < namedRecords)
            out.report.push_back(fitted(file + " record " + std::to_string(d.record) + ": " + std::to_string(d.stored) +
                                        " points, where its class scores " + points(d.inForce) +
                                        "; counted as stored."));
}

void logRow(text::Screen& s, int row, const LogFigures& lf) {
    bool scored = lf.tally.points != 0;
    int fg = scored ? Colour::yellow : Colour::lightBlue;
    say(s, row, 1, fg, "  " + lf.name);
    for (int p = 0; p < logfiles::provinceCount; ++p)
        say(s, row, provinceColumns[p], fg, provinceCell(lf.tally.province[p]));
    say(s, row, 77, scored ? Colour::brightWhite : Colour::lightBlue, numtext::plain(lf.tally.multipliers));
}

// A summary line: the label in yellow, the figures in bright white.
void factorLine(text::Screen& s, int row, std::string_view label, double count, std::string_view factor,
                double product) {
    int c = say(s, row, 10, Colour::yellow, label);
    say(s, row, c, Colour::brightWhite,
        numtext::grown("#,###,###", count) + std::string(factor) + numtext::grown("#,###,###", product));
}

void factorLine(text::Screen& s, int row, std::string_view label, const FactorLine& l) {
    factorLine(s, row, label, l.count, l.times(), l.count * l.value);
}

}  // namespace

// The cell has four places. From 10000 on it shows thousands, cut and not rounded: 12345 gives
// 12k, and 999999 gives 999k, where rounding would need a fourth digit before the k.
std::string provinceCell(double count) {
    if (count < 10000) return numtext::masked("####", count);
    if (count < 1000000) return numtext::masked("###", std::floor(count / 1000)) + "k";
    return numtext::masked("###", std::floor(count / 1000000)) + "M";
}

std::optional<std::string> logName(std::string_view entry) {
    if (!logfiles::isPlainName(entry)) return std::nullopt;  // no file of the directory, as for the logger
    // The name ends at the first dot: 20M.BND gives 20M, and A.B.C gives A.
    size_t dot = entry.find('.');
    if (dot == std::string_view::npos) return std::nullopt;
    return std::string(entry.substr(0, dot));
}

std::string noLogsHere(const std::string& dir) {
    Result<std::vector<std::string>> list = logfiles::readBandList(dir);
    if (list.error == FileError::notFound) return "No logs here: there is no BandList.dat in this directory,";
    if (!list.ok())
        return "No logs here: BandList.dat cannot be read (" + logfiles::failureWords(dir, logfiles::bandListFile, list.error) +
               ") in";
    // One entry whose contact file exists is enough for the empty text, which means that there is
    // something to score. Entries without a usable name are passed over here, whereas
    // readScoreFigures() refuses the whole list for one of them.
    for (const std::string& entry : list.value)
        if (std::optional<std::string> name = logName(entry); name && logfiles::exists(dir, *name + ".BND")) return "";
    return "No logs here: BandList.dat names no contact file that is in this directory,";
}

namespace {

// The newest UTC date of a save the side files hold, "YYYY-MM-DD"; empty when none holds one.
std::string newestSavedUtc(const std::string& dir, const std::vector<std::string>& logs) {
    std::string newest;
    for (const std::string& entry : logs) {
        Result<sidefile::Reading> side = sidefile::read(dir, entry);
        if (!side.ok()) continue;
        for (int n = 1; n < side.value.log.end(); ++n) {
            std::optional<sidefile::Entry> e = side.value.log.at(n);
            if (!e || e->state == sidefile::erased || e->state == sidefile::deleted) continue;
            // Dates written year first compare as text in order of time. A text shorter than ten
            // characters cannot hold the full date that is cut out below.
            if (e->utc.size() >= 10 && e->utc > newest) newest = e->utc;
        }
    }
    return newest.substr(0, std::min<size_t>(newest.size(), 10));
}

std::optional<LogsDate> dateOf(std::string_view ymd) {
    int y = 0, m = 0, d = 0;
    // sscanf needs a terminated string, hence the copy. An empty text, which newestSavedUtc()
    // gives when no save has a date, converts nothing and so yields none.
    if (std::sscanf(std::string(ymd).c_str(), "%4d-%2d-%2d", &y, &m, &d) != 3 || m < 1 || m > 12 || d < 1 || d > 31)
        return std::nullopt;
    return LogsDate{y, m, d};
}

}  // namespace

std::optional<LogsDate> logsDate(const std::string& dir) {
    Result<std::vector<std::string>> list = logfiles::readBandList(dir);
    if (!list.ok()) return std::nullopt;
    // The UTC of the saves, where the side files hold it; else the files' own dates.
    if (std::optional<LogsDate> saved = dateOf(newestSavedUtc(dir, list.value))) return saved;
    // A log that holds contacts was written in the contest; an empty one may be from any day
    // the logger started, and counts only when no log holds a contact.
    std::optional<int64_t> newest, newestEmpty;
    for (const std::string& entry : list.value) {
        std::optional<int64_t> t = logfiles::modifiedSeconds(dir, entry);
        if (!t) continue;
        Result<std::string> start = logfiles::readFileStart(dir, entry, 1);
        // kept refers to one of the two maxima, so that the next line updates the right one. One
        // byte is enough to tell a log with contents from an empty one; a log whose start cannot
        // be read goes with the empty ones.
        std::optional<int64_t>& kept = start.ok() && !start.value.empty() ? newest : newestEmpty;
        if (!kept || *t > *kept) kept = t;
    }
    if (!newest) newest = newestEmpty;
    if (!newest) return std::nullopt;
    const time_t when = static_cast<time_t>(*newest);
    struct tm utc {};
    if (!gmtime_r(&when, &utc)) return std::nullopt;
    // struct tm counts years from 1900 and months from 0.
    return LogsDate{utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday};
}

Result<ScoreReading> readScoreFigures(const std::string& dir, std::string_view singleBand) {
    Result<ScoreReading> out;
    Result<std::vector<std::string>> list = logfiles::readBandList(dir);
    if (!list.ok()) {
        out.error = list.error;
        return out;
    }
    // A list that is too long is refused whole, before any log is checked, since a total over part
    // of it would be wrong.
    if (list.value.size() > maxLogs) {
        out.error = FileError::overflow;
        return out;
    }
    // The entries are all checked before the first log is, so one bad entry gives no partial
    // score. badEntry is filled although the result is an error: scoreFailureMessage() quotes it.
    std::vector<std::string> names;
    for (const std::string& entry : list.value) {
        std::optional<std::string> name = logName(entry);
        if (!name) {
            out.error = FileError::badFileName;
            out.value.badEntry = entry;
            return out;
        }
        names.push_back(*name + ".BND");
    }
    // The logger's rules and values: the point values of Presband.dat (where it can be read) only
    // decide which records are named for points other than their class's.
    const Result<logfiles::PresentBandState> pb = logfiles::readPresentBand(dir);
    const rules::PointValues values = pb.ok() ? rules::pointValues(pb.value) : rules::PointValues{};
    const std::string bonus = logfiles::readBonusText(dir);
    ScoreReading& r = out.value;
    ScoreFigures& f = r.figures;
    f.singleBand = singleBand;
    size_t records = 0;
    // One position of a station: every log counted over the contacts of all its positions.
    const StationEntry station = readStation(dir);
    std::string ownNewest;
    for (size_t i = 0; i < names.size(); ++i) {
        const auto earlier = names.begin() + static_cast<std::ptrdiff_t>(i);
        // The comparison is over the names made with .BND, so 20M.BND and 20m.dat in the list are
        // one log, and counting both would double its contacts. names keeps the repeated entry,
        // and with it the same index as list.value.
        if (std::any_of(names.begin(), earlier, [&](const std::string& n) { return strings::equalsIgnoringCase(n, names[i]); })) {
            r.report.push_back(fitted("BandList.dat names " + list.value[i] + " again: counted once."));
            continue;
        }
        const logcheck::LogCheck c = logcheck::checkLog(dir, names[i], values, bonus);
        LogFigures lf{list.value[i], names[i].substr(0, names[i].size() - 4), logfiles::PointTally{},
                      rules::countsForEntry(names[i], singleBand)};
        // After a read error lf.tally stays at zeros, as the report line says.
        if (c.readError == FileError::none) lf.tally = c.recount.tally;
        reportLog(dir, lf, c, r, records);
        if (station.any()) {
            std::vector<stationlog::Contact> others;
            for (const StationPosition& p : station.others)
                for (const stationlog::Contact& o : p.contacts)
                    if (o.log == lf.name) others.push_back(o);
            // From here the log's figures cover the contacts of all the station's positions. The
            // point file is unaffected: reportLog() queued its recount from c, this position's own
            // log.
            lf.tally = stationTally(c.records, others, values, bonus);
            if (Result<sidefile::Reading> side = sidefile::read(dir, names[i]); side.ok())
                for (int n = 1; n < side.value.log.end(); ++n)
                    if (std::optional<sidefile::Entry> e = side.value.log.at(n); e && e->state == sidefile::live)
                        ownNewest = std::max(ownNewest, e->utc);
        }
        // A log outside the claimed band adds its contacts to notCounted and nothing to the
        // totals; it still goes into f.logs, where the screens tell it apart by counted.
        if (lf.counted) addUp(f, lf.tally);
        else f.notCounted += lf.tally.contacts;
        f.logs.push_back(std::move(lf));
    }
    if (records > namedRecords)
        r.report.push_back(fitted("... and " + std::to_string(records - namedRecords) +
                                  " more records set aside or counted as stored."));
    if (station.any()) f.stationText = stationLine(station, ownNewest);
    return out;
}

std::string scoreFailureMessage(const std::string& dir, const Result<ScoreReading>& reading) {
    switch (reading.error) {
    case FileError::notFound: return "No BandList.dat here: run tallyup in the contest's directory.";
    case FileError::overflow:
        return "BandList.dat names more than " + std::to_string(maxLogs) + " logs: no score.";
    case FileError::badFileName:
        return "No score: the BandList.dat entry " + printable(reading.value.badEntry.substr(0, 20)) +
               " has no \".\" to name a log.";
    default: return fileFailureMessage(dir, "Cannot read ", logfiles::bandListFile, reading.error, ".");
    }
}

std::string keepRecounts(const std::string& dir, const ScoreReading& reading) {
    if (reading.rewrites.empty()) return {};
    std::string note = reading.disagreement;
    // No disagreement text means that the queued point files were missing beside empty logs, the
    // quiet case of reportLog().
    if (note.empty()) note = reading.rewrites.front().first + " made from its log";
    // The lock belongs to this object until the function returns, and so covers all the writes.
    // Without it the files stay as they are, while the score shown is still the recounted one.
    const dirlock::Lock held = dirlock::holdForRewrite(dir);
    if (!held.held()) return note + ": kept, the logger runs.";
    // The first failed write ends the loop: files before it are already rewritten, those after it
    // are not tried.
    for (const auto& [file, tally] : reading.rewrites)
        if (FileError e = logfiles::writePointTally(dir, file, tally); e != FileError::none)
            return note + "; " + file + " not written, " + logfiles::failureWords(dir, file, e) + ".";
    return note + ": recounted.";
}

std::string FactorLine::times() const {
    // A value of one character is padded to two, so that the lines align: 2 gives " X  2  = " and
    // 10 gives " X 10  = ".
    const std::string v = numtext::shortest(value);
    return " X " + std::string(v.size() < 2 ? 2 - v.size() : 0, ' ') + v + "  = ";
}

FactorLines factorLines(const ScoreFigures& f) {
    // These are the default values, not those of Presband.dat. f.canadian leaves out the RAC
    // stations, which get the Canadian value plus the bonus in a line of their own, so no contact
    // is multiplied twice.
    const rules::PointValues v{};
    return {{f.canadian, v.canadian}, {f.rac, v.canadian + v.racBonus}, {f.dx(), v.dx}};
}

void drawScoreScreen(text::Screen& s, const ScoreFigures& f, std::string_view note) {
    // A single-band entry shows the logs it claims, and one row for the others it does not.
    std::vector<const LogFigures*> shown;
    bool others = false;
    for (const LogFigures& lf : f.logs) {
        if (lf.counted) shown.push_back(&lf);
        else others = true;
    }
    // The row for the other bands takes a place of its own: 5 claimed logs and some others give n
    // = 6. When the claimed logs already fill shownLogs, that row is not drawn.
    const int n = static_cast<int>(std::min(shown.size() + (others ? 1 : 0), shownLogs));
    // With 13 logs or more the rules and the multipliers line no longer fit.
    const bool roomy = n < 13;
    const double M = f.multipliers;
    clearScreen(s);
    say(s, 3, 1, s.fg, scoreHeading);
    for (int i = 0; i < n; ++i) {
        if (static_cast<size_t>(i) < shown.size()) logRow(s, 4 + i, *shown[static_cast<size_t>(i)]);
        else
            say(s, 4 + i, 1, Colour::lightBlue,
                "  Other bands: " + numtext::shortest(f.notCounted) + " QSO's not counted (single band " +
                    f.singleBand + " m)");
    }
    // r is the next free row from here on. With n = 6 it starts at 10 and the final score lands on
    // row 18; with n = 13 it starts at 17, the extra rows fall away and the final score is on row
    // 21. The frame's height below counts the same rows, so a line added here needs one more
    // there.
    int r = 4 + n;
    if (roomy) dashedRule(s, r++);
    const FactorLines lines = factorLines(f);
    factorLine(s, r, "Canadian QSO's were  : ", lines.canadian);
    say(s, r, 63, Colour::lightRed, "Mult. Total:");
    say(s, r++, 75, Colour::brightWhite, numtext::masked("####", M));
    factorLine(s, r++, "RAC QSO's            : ", lines.rac);
    factorLine(s, r++, "Total DX contacts    : ", lines.dx);
    if (roomy) dashedRule(s, r++);
    factorLine(s, r++, "Total of ALL QSO's   : ", f.contacts, " QSO's = ", f.points);
    if (roomy) {
        say(s, r, 10, Colour::yellow, "Total MULTIPLIERS    :                 =");
        say(s, r++, 51, Colour::yellow, numtext::masked("#,###,###", M));
        dashedRule(s, r++);
    }
    int c = say(s, r, 10, roomy ? Colour::brightWhite : Colour::yellow, "F I N A L  S C O R E : ");
    // The factor the score takes, so that the line adds up: none counts as one.
    c = say(s, r, c, Colour::brightWhite,
            numtext::grown("#,###,###", f.points) + " X " + numtext::plain(rules::claimedFactor(M)) + " = ");
    say(s, r, c, Colour::lightGreen, numtext::grown("#,###,###", f.claimed()) + " TOTAL SCORED POINTS");
    // The frame takes the colour last used, the light green of the score.
    drawDoubleBox(s, 2, 1, n + 6 + (roomy ? 4 : 0), 78);
    if (!f.stationText.empty()) say(s, 1, 1, Colour::lightCyan, printable(f.stationText).substr(0, text::cols));
    // The recount note takes the place of the prompt and brings its own pressAnyKey.
    if (!note.empty()) showMessage(s, std::string(note) + std::string(pressAnyKey));
    else say(s, 25, 23, Colour::yellow + Colour::blink, ">Press any key for Score Breakdown<");
}

void drawReport(text::Screen& s, const std::vector<std::string>& lines, std::string_view directory) {
    clearScreen(s);
    // Kept at once, because say() changes the screen's current colour.
    const int fg = s.fg;
    // The first eleven lines stand above the directory line, any others below it.
    size_t k = 0;
    for (int row = 6; row < 17 && k < lines.size(); ++row, ++k) say(s, row, 3, fg, lines[k]);
    int c = say(s, 17, 18, fg, "Current default directory is, ");
    // A long directory goes on over the next rows rather than being cut.
    int row = 17;
    std::string_view rest = directory;
    while (!rest.empty() && row <= 24) {
        // The first piece has the columns from c to the edge; later ones start at column 1 with
        // the full width. row moves on while text is left, so after a path that fits it stands on
        // the last row used.
        size_t room = static_cast<size_t>(text::cols - c + 1);
        say(s, row, c, Colour::white, rest.substr(0, room));
        rest.remove_prefix(std::min(room, rest.size()));
        if (!rest.empty()) {
            ++row;
            c = 1;
        }
    }
    // With a directory that fits on row 17 this leaves rows 18 to 24, so 18 report lines can be
    // shown in all; further ones are not drawn.
    for (++row; row <= 24 && k < lines.size(); ++row, ++k) say(s, row, 3, fg, lines[k]);
    say(s, 25, 23, Colour::yellow + Colour::blink, ">Press any key for the Score<");
}

void drawBreakdown(text::Screen& s, const ScoreFigures& f, std::string_view clubName) {
    clearScreen(s);
    sayCentred(s, 2, Colour::yellow, clubName);
    say(s, 3, 25, Colour::yellow, "S C O R E     B R E A K D O W N");
    dashedRule(s, 4);
    say(s, 5, 1, Colour::yellow, breakdownHeading);
    dashedRule(s, 6);
    const LogFigures none{};
    // Claimed and unclaimed logs both appear here, and rows past the last log are drawn from the
    // empty figures. The table starts at row 7 and the closing rule is on row 23, so shownLogs
    // must not go above 16.
    for (size_t k = 0; k < shownLogs; ++k) {
        const LogFigures& lf = k < f.logs.size() ? f.logs[k] : none;
        const logfiles::PointTally& t = lf.tally;
        const int row = 7 + static_cast<int>(k);
        const bool worked = t.contacts != 0;
        // A log a single-band entry does not claim is shown in grey, outside the totals.
        const int fg = !lf.counted ? Colour::grey : worked ? Colour::yellow : Colour::lightBlue;
        say(s, row, 3, !lf.counted ? Colour::grey : worked ? Colour::brightWhite : Colour::lightBlue, lf.name);
        // The contact counts take six places, ending under their headings; the RAC stations and
        // the multipliers of a log stay in three.
        say(s, row, 13, fg, numtext::masked("######", t.canadianNoRac));
        say(s, row, 24, fg, numtext::masked("###", t.racStations));
        // DX is what remains: 50 contacts with 3 RAC stations and 40 other Canadian ones leave 7.
        say(s, row, 34, fg, numtext::masked("######", t.contacts - (t.racStations + t.canadianNoRac)));
        say(s, row, 45, fg, numtext::masked("######", t.contacts));
        say(s, row, 59, fg, numtext::masked("###", t.multipliers));
        say(s, row, 68, !lf.counted ? Colour::grey : worked ? Colour::lightGreen : Colour::lightBlue,
            numtext::masked("#,###,###", t.points));
    }
    dashedRule(s, 23);
    say(s, 24, 1, Colour::brightWhite, "  TOTALS");
    say(s, 24, 10, Colour::brightWhite, numtext::masked("#,###,###", f.canadian));
    say(s, 24, 24, Colour::brightWhite, numtext::masked("###", f.rac));
    say(s, 24, 31, Colour::brightWhite, numtext::masked("#,###,###", f.dx()));
    say(s, 24, 42, Colour::brightWhite, numtext::masked("#,###,###", f.contacts));
    say(s, 24, 59, Colour::brightWhite, numtext::masked("###", f.multipliers));
    say(s, 24, 67, Colour::brightWhite, numtext::masked("##,###,###", f.points));
    dashedRule(s, 25);
}

Outcome calculateScore(Tallyup& t) {
    const std::string dir = t.io.dataDir();
    Result<ScoreReading> reading = readScoreFigures(dir, t.entry.claimedBand());
    // A failure returns before t.score is touched, so an earlier score stays in place.
    if (!reading.ok()) return Outcome::failed(scoreFailureMessage(dir, reading));
    const std::string note = keepRecounts(dir, reading.value);
    // This moves the figures alone; report and unreadable are still needed below.
    t.score = std::move(reading.value.figures);
    if (!reading.value.report.empty()) {
        drawReport(t.screen(), reading.value.report, t.io.currentDirectory());
        if (reading.value.unreadable) t.io.tone(alertHz, alertTicks);  // files it cannot read, as for every other file
        if (!readKey(t.io)) return noKey(t.io);
    }
    drawScoreScreen(t.screen(), t.score, note);
    if (!readKey(t.io)) return noKey(t.io);
    drawBreakdown(t.screen(), t.score, t.entry.clubName);
    if (!readKey(t.io)) return noKey(t.io);
    // Set after the last screen: a stop at one of the keys before leaves it as it was, although
    // t.score is already filled, so the calculation does not pass for a completed one.
    t.scoreCalculated = true;
    return Outcome::done;
}

}  // namespace prep
