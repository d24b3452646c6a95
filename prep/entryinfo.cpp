#include "prep/entryinfo.h"

#include "common/dirlock.h"
#include "common/erasure.h"
#include "common/logfiles.h"
#include "common/rules.h"
#include "common/serials.h"
#include "common/textfile.h"
#include "prep/display.h"
#include "prep/formeditor.h"
#include "prep/provinces.h"
#include "prep/remembered.h"
#include "prep/score.h"
#include "prep/strings.h"

namespace prep {

using text::Colour;

namespace {

// The credit text between the title and the version; with them it fills row 1.
constexpr std::string_view bannerTitle = " RAC CANADA DAY CONTEST LOG PREPARATION MODULE ";
constexpr std::string_view winterTitle = " RAC WINTER CONTEST LOG PREPARATION MODULE ";
constexpr std::string_view bannerCredit = "Kestrel Station Tools  ";

// One question of the category screen: its prompt and the one-letter field after it.
struct Question {
    int row;
    int promptCol;
    std::string_view prompt;
    int fieldCol;
    std::string_view keys;
};

constexpr Question operatorQuestion{12, 3, "Operator:     S=Single Operator M=Multi-Operator", 13, " S M "};
constexpr Question bandQuestion{13, 3, "Band:         A=All Bands S=Single Band", 13, " A S "};
constexpr Question singlePowerQuestion{14, 3, "Power:        H=High L=Low Q=QRP", 13, " H L Q "};
// A single-band entry is asked its band first, on row 14.
constexpr Question singleBandPowerQuestion{15, 3, "Power:        H=High L=Low Q=QRP", 13, " H L Q "};
constexpr Question transmitterQuestion{13, 3, "Transmitter:         S=Single M=Multi", 16, " S M "};
constexpr Question multiPowerQuestion{14, 3, "Power:        H=High L=Low", 13, " H L "};

// The answers behind each code, with its power word.
struct CategoryRow {
    char operatorClass;
    char second;  // band class (single) or transmitter class (multi)
    char power;   // 0 where no power is asked
    CategoryCode code;
    std::string_view powerWord;
};

constexpr CategoryRow categoryRows[] = {
    {'S', 'A', 'H', singleAllHigh, "HIGH"},  {'S', 'A', 'L', singleAllLow, "LOW"},
    {'S', 'A', 'Q', singleAllQrp, "QRP"},    {'S', 'S', 'H', singleBandAny, "HIGH"},
    {'S', 'S', 'L', singleBandAny, "LOW"},   {'S', 'S', 'Q', singleBandAny, "QRP"},
    {'M', 'S', 'L', multiSingleLow, "LOW"},  {'M', 'S', 'H', multiSingleHigh, "HIGH"},
    {'M', 'M', 0, multiMultiAny, "ANY"},
};

void setCategory(EntryInfo& e, char op, char second, char power) {
    for (const CategoryRow& c : categoryRows) {
        if (c.operatorClass == op && c.second == second && c.power == power) {
            e.categoryCode = c.code;
            e.powerWord = std::string(c.powerWord);
            return;
        }
    }
}

}  // namespace

void completeAnswers(EntryInfo& e) {
    if (e.contest == "W") {
        e.month = "12";
    } else {
        e.month = "07";
        if (e.day.empty()) e.day = "01";
    }
    e.contestDate = e.year + "-" + e.month + "-" + e.day;
    const char op = e.operatorClass.empty() ? 0 : e.operatorClass[0];
    const bool multi = op == 'M';
    const std::string& second = multi ? e.transmitterClass : e.bandClass;
    const char sc = second.empty() ? 0 : second[0];
    // A single-band entry is asked its power too; a multi-transmitter one is not.
    const bool powerAsked = !(op == 'M' && sc == 'M');
    const char power = powerAsked && !e.powerAnswer.empty() ? e.powerAnswer[0] : 0;
    setCategory(e, op, sc, power);
}

namespace {

// An answer the screen cannot take: the bell, and what is wrong on row 25 until the next
// answer is given.
void complain(Tallyup& t, std::string message) {
    t.io.bell();
    t.notice = std::move(message);
    showMessage(t.screen(), t.notice);
}

// After a screen is cleared: the complaint that made it come again.
void showNotice(Tallyup& t) {
    if (!t.notice.empty()) showMessage(t.screen(), t.notice);
}

// Every form of the entry screens; an answer given takes the complaint away.
Outcome ask(Tallyup& t, std::vector<FormField>& form) {
    Outcome o = editForm(t.io, form);
    if (o == Outcome::done && !t.notice.empty()) {
        t.notice.clear();
        clearMessage(t.screen());
    }
    return o;
}

// A form of one field; out gets its text.
Outcome askOne(Tallyup& t, FormField f, std::string& out) {
    std::vector<FormField> form{std::move(f)};
    Outcome o = ask(t, form);
    if (o == Outcome::done) out = form[0].text;
    return o;
}

Outcome askPrompted(Tallyup& t, int row, int col, std::string_view prompt, FormField f, std::string& out) {
    say(t.screen(), row, col, Colour::yellow, prompt);
    return askOne(t, std::move(f), out);
}

// "Type S or M.", "Type H, L or Q." for the keys " S M ", " H L Q ".
std::string keysWanted(std::string_view keys) {
    std::string letters;
    for (char c : keys)
        if (c != ' ') letters.push_back(c);
    std::string out = "Type ";
    for (size_t i = 0; i < letters.size(); ++i) {
        if (i > 0) out += i + 1 == letters.size() ? " or " : ", ";
        out.push_back(letters[i]);
    }
    return out + ".";
}

// Asks a category question until it is answered; out offers the last answer first.
Outcome askChoice(Tallyup& t, const Question& q, std::string& out) {
    FormField f{q.row, q.fieldCol, 1, FieldKind::keySet, std::string(q.keys), out};
    // A kept answer that is none of the keys is not offered, since Enter would take it.
    if (f.text.empty() || !takesText(f)) f.text = " ";
    for (;;) {
        if (Outcome o = askPrompted(t, q.row, q.promptCol, q.prompt, f, out); o != Outcome::done) return o;
        if (!out.empty()) return Outcome::done;
        complain(t, keysWanted(q.keys));
        f.text = " ";
    }
}

void showCategory(Tallyup& t) {
    text::Screen& s = t.screen();
    say(s, 11, 3, s.fg, "Category: " + t.entry.categoryText);
}

void grow(Tallyup& t, std::string_view part) {
    t.entry.categoryText += part;
    showCategory(t);
}

// A day of the month as the contest date writes it: always two digits.
std::string twoDigits(int d) { return d < 10 ? "0" + std::to_string(d) : std::to_string(d); }

// The value of a digit field; 0 when it holds no number.
int numberOf(std::string_view digits) {
    int v = 0;
    bool any = false;
    for (char c : digits) {
        if (c == ' ' && !any) continue;
        if (!isDigit(c) || v > 9999) break;
        v = v * 10 + (c - '0');
        any = true;
    }
    return v;
}

Outcome askDecemberDay(Tallyup& t) {
    EntryInfo& e = t.entry;
    for (;;) {
        FormField f{7, 24, 2, FieldKind::digits, "", e.day};
        if (Outcome o = askPrompted(t, 7, 2, "What Day in December: ", f, e.day); o != Outcome::done) return o;
        // An empty day is caught with the year and club name below, by a restart.
        if (e.day.empty()) return Outcome::done;
        int d = numberOf(e.day);
        if (d >= 1 && d <= 31) {
            // Always two digits, so that the contest date keeps its YYYY-MM-DD shape.
            e.day = twoDigits(d);
            return Outcome::done;
        }
        complain(t, "December has the days 1 to 31.");
    }
}

// Asks the year again until it is empty (caught by the restart) or a contest year.
Outcome askYear(Tallyup& t) {
    EntryInfo& e = t.entry;
    for (;;) {
        Outcome o = askPrompted(t, 6, 2, "Year: ", FormField{6, 8, 4, FieldKind::digits, "", e.year}, e.year);
        if (o != Outcome::done || e.year.empty() || isContestYear(e.year)) return o;
        complain(t, "The year has four digits, " + std::to_string(firstContestYear) + " or later: e.g. 2026.");
    }
}

// Rows 20 to 23 of the first screen when this directory holds no logs: why, where, what to do.
void showNoLogsHere(Tallyup& t) {
    if (t.noLogsHere.empty()) return;
    text::Screen& s = t.screen();
    say(s, 20, 2, Colour::yellow, t.noLogsHere);
    // A long directory goes on over the next row; beyond that its start is left out.
    std::string dir = t.io.currentDirectory();
    constexpr size_t room = 2 * 78;
    if (dir.size() > room) dir = "..." + dir.substr(dir.size() - room + 3);
    say(s, 21, 2, Colour::white, printable(dir.substr(0, 78)));
    if (dir.size() > 78) say(s, 22, 2, Colour::white, printable(dir.substr(78)));
    say(s, 23, 2, Colour::yellow, "Run tallyup in the contest's directory, where the logs are. ALT X leaves.");
}

// What is missing for a restart of the first screen, e.g. "Needed: the year, the club name."
std::string missingOnContestScreen(const EntryInfo& e) {
    std::string missing;
    auto need = [&missing](bool empty, std::string_view what) {
        if (empty) missing += (missing.empty() ? "" : ", ") + std::string(what);
    };
    need(e.year.empty(), "the year");
    need(e.day.empty(), "the day in December");
    return missing.empty() ? "" : "Needed: " + missing + ".";
}

// Contest, year, day and club, restarted until the year and day are given. The club may stay
// blank: an individual entry; the entrant's name is asked with the chief operator's call.
Outcome askContest(Tallyup& t) {
    EntryInfo& e = t.entry;
    text::Screen& s = t.screen();
    // Every pass offers the contest the run started with: the last one, else Canada Day.
    FormField contestField{5, 19, 1, FieldKind::keySet, " C W ", e.contest};
    if (contestField.text.empty() || !takesText(contestField)) contestField.text = "C";
    for (;;) {
        text::clear(s);
        say(s, 3, 2, Colour::brightWhite, "[Contest Information]");
        showNoLogsHere(t);
        showNotice(t);
        Outcome o = askPrompted(t, 5, 2, "Contest Entered:    C=Canada Day (July 1st)  W=RAC Winter (December)",
                                contestField, e.contest);
        if (o == Outcome::done && contestOf(e.contest) != t.contests.inEntry) {
            // The answers kept for this contest, never those of the other.
            enterContest(t, contestOf(e.contest));
            drawBannerTitle(s, t.contests.inEntry);
        }
        if (o == Outcome::done) o = askYear(t);
        if (o != Outcome::done) return o;
        if (e.contest == "W") {
            if ((o = askDecemberDay(t)) != Outcome::done) return o;
            e.month = "12";
        } else {
            e.day = "01";
            e.month = "07";
        }
        e.contestDate = e.year + "-" + e.month + "-" + e.day;
        o = askPrompted(t, 8, 2, "Club the entry counts for (leave it blank for an individual entry):",
                        FormField{9, 2, 60, FieldKind::anyText, "", e.clubName}, e.clubName);
        if (o != Outcome::done) return o;
        std::string missing = missingOnContestScreen(e);
        if (missing.empty()) return Outcome::done;
        complain(t, std::move(missing));
    }
}

// The power of a single operator, on the question's row; the category text names it.
Outcome askSinglePower(Tallyup& t, const Question& q, char bandClass) {
    EntryInfo& e = t.entry;
    if (Outcome o = askChoice(t, q, e.powerAnswer); o != Outcome::done) return o;
    setCategory(e, 'S', bandClass, e.powerAnswer[0]);
    grow(t, e.powerAnswer == "H" ? "High Power" : e.powerAnswer == "L" ? "Low Power" : "QRP");
    return Outcome::done;
}

Outcome askSingleOperator(Tallyup& t) {
    EntryInfo& e = t.entry;
    grow(t, "Single Operator ");
    if (Outcome o = askChoice(t, bandQuestion, e.bandClass); o != Outcome::done) return o;
    if (e.bandClass == "A") {
        grow(t, "All Bands ");
        return askSinglePower(t, singlePowerQuestion, 'A');
    }
    grow(t, "Single Band ");
    const std::string bands(trimmed(bandListText));
    for (;;) {
        std::string prompt = "Which Band?:        " + std::string(bandListText);
        FormField f{14, 16, 3, FieldKind::digits, "", e.singleBand.empty() ? " " : e.singleBand};
        if (Outcome o = askPrompted(t, 14, 3, prompt, f, e.singleBand); o != Outcome::done) return o;
        // Leading blanks would end up inside the Cabrillo category.
        e.singleBand.erase(0, e.singleBand.find_first_not_of(' '));
        if (e.singleBand.empty()) complain(t, "Type the band in metres: " + bands + ".");
        // A whole word of the list: "16", a piece of " 160 ", is no band.
        else if (bandListText.find(" " + e.singleBand + " ") != std::string_view::npos) break;
        else complain(t, e.singleBand + " is not a band: " + bands + ".");
    }
    // The band the entry claims, so that the summary's category names it.
    grow(t, e.singleBand + " m ");
    return askSinglePower(t, singleBandPowerQuestion, 'S');
}

Outcome askMultiOperator(Tallyup& t) {
    EntryInfo& e = t.entry;
    grow(t, "Multi-Operator ");
    if (Outcome o = askChoice(t, transmitterQuestion, e.transmitterClass); o != Outcome::done) return o;
    if (e.transmitterClass == "S") {
        grow(t, "Single Transmitter ");
        if (Outcome o = askChoice(t, multiPowerQuestion, e.powerAnswer); o != Outcome::done) return o;
        bool high = e.powerAnswer == "H";
        setCategory(e, 'M', 'S', high ? 'H' : 'L');
        grow(t, high ? "High Power" : "Low Power");
        return Outcome::done;
    }
    setCategory(e, 'M', 'M', 0);
    grow(t, "Multi Transmitter Any Authorized Power Level");
    return Outcome::done;
}

// The screens of several fields say how their form is finished.
constexpr std::string_view formKeys = "Enter: next field. Enter on the last field, or Ctrl-F10, finishes the form.";

void screenHeading(Tallyup& t, std::string_view heading) {
    text::Screen& s = t.screen();
    text::clear(s);
    sayCentred(s, 2, Colour::brightWhite, t.entry.categoryText);
    say(s, 4, 2, Colour::brightWhite, heading);
    say(s, 23, 2, Colour::white, formKeys);
    showNotice(t);
}

constexpr std::string_view operatorGrid[5] = {
    "#1 :                   #6 :                    #11:",
    "#2 :                   #7 :                    #12:",
    "#3 :                   #8 :                    #13:",
    "#4 :                   #9 :                    #14:",
    "#5 :                   #10:                    #15:",
};

// Asks the other operators until every call given is a call sign.
Outcome askOtherOperators(Tallyup& t) {
    EntryInfo& e = t.entry;
    text::Screen& s = t.screen();
    say(s, 10, 2, Colour::brightWhite, "[Other Operators Call Signs]");
    for (int i = 0; i < 5; ++i) say(s, 12 + 2 * i, 2, Colour::yellow, operatorGrid[i]);
    constexpr int columns[3] = {7, 30, 54};
    std::vector<FormField> form;
    for (int i = 0; i < 15; ++i)
        form.push_back(FormField{12 + 2 * (i % 5), columns[i / 5], 14, FieldKind::callText, "", e.otherOperators[i]});
    for (;;) {
        if (Outcome o = ask(t, form); o != Outcome::done) return o;
        std::string problem;
        for (int i = 0; i < 15 && problem.empty(); ++i) {
            e.otherOperators[i] = capitals(trimmed(form[i].text));
            if (!e.otherOperators[i].empty()) problem = callSignProblem(e.otherOperators[i]);
            if (!problem.empty()) problem = "#" + std::to_string(i + 1) + " " + problem;
        }
        if (problem.empty()) break;
        complain(t, std::move(problem));
    }
    e.operatorList.clear();
    for (const std::string& other : e.otherOperators) {
        if (other.empty()) continue;
        if (!e.operatorList.empty()) e.operatorList += ", ";
        e.operatorList += other;
    }
    return Outcome::done;
}

// What the station's province must be, for a Canadian call; empty when it is fine.
std::string provinceProblem(const EntryInfo& e, std::string_view typed) {
    if (!rules::inCanadianCallBlocks(e.chiefCall) || stationProvince(typed)) return "";
    return std::string(typed) + " is no province: " + stationProvinceChoices();
}

// The answers of a finished screen are kept; a failure to keep them is told, and the entry
// goes on with them in memory.
Outcome keepAnswers(Tallyup& t) {
    Outcome o = tell(t.io, saveAnswers(t));
    return o.endsProgram() ? o : Outcome::done;
}

}  // namespace

void drawBannerTitle(text::Screen& s, Contest contest) {
    const uint8_t fg = s.fg, bg = s.bg;
    const int row = s.row, col = s.col;
    text::colours(s, Colour::brightWhite, Colour::red);
    text::locate(s, 1, 1);
    // Both titles take the same width, so that the credit and the version stay in their places.
    std::string title(contest == Contest::winter ? winterTitle : bannerTitle);
    title.resize(bannerTitle.size(), ' ');
    text::print(s, title + std::string(bannerCredit) + "Ver " + std::string(versionText));
    text::colours(s, fg, bg);
    text::locate(s, row, col);
}

void drawBanner(text::Screen& s, Contest contest) {
    text::setWindow(s, 1, text::rows);
    text::clear(s);
    drawBannerTitle(s, contest);
    text::colours(s, Colour::brightWhite, Colour::lightBlue);
    text::setWindow(s, 2, text::rows);
}

std::string clubNameLine(std::string_view clubName) {
    return textfile::LineWriter().str(clubName).str("").line();
}

Outcome contestScreen(Tallyup& t) {
    EntryInfo& e = t.entry;
    if (Outcome o = askContest(t); o != Outcome::done) return o;
    if (Outcome o = askChoice(t, operatorQuestion, e.operatorClass); o != Outcome::done) return o;
    e.categoryText.clear();
    Outcome o = e.operatorClass == "S" ? askSingleOperator(t) : askMultiOperator(t);
    if (o != Outcome::done) return o;
    // A file that could not be written is told; the entry goes on to the screens that check
    // the rest of it.
    if (FileError err = logfiles::replaceFile(t.io.dataDir(), logfiles::clubNameFile, clubNameLine(e.clubName));
        err != FileError::none) {
        o = tell(t.io, Outcome::failed(fileFailureMessage(t.io.dataDir(), "NOT WRITTEN: ", logfiles::clubNameFile, err, ".")));
        if (o.endsProgram()) return o;
    }
    return keepAnswers(t);
}

Outcome chiefOperatorScreen(Tallyup& t) {
    EntryInfo& e = t.entry;
    for (;;) {
        screenHeading(t, "[Chief Operation Information]");
        say(t.screen(), 6, 2, Colour::yellow, "Call Sign:");
        say(t.screen(), 8, 2, Colour::yellow, "Name:");
        std::vector<FormField> form{
            {6, 13, 14, FieldKind::callText, "", e.chiefCall},
            {8, 13, 40, FieldKind::nameText, "", e.chiefName},
        };
        if (Outcome o = ask(t, form); o != Outcome::done) return o;
        // Blanks around the call would end up in the Cabrillo lines; a pasted text may be small.
        e.chiefCall = capitals(trimmed(form[0].text));
        e.chiefName = form[1].text;
        if (e.chiefCall.empty() || e.chiefName.empty())
            complain(t, "The chief operator's call sign and name are both needed.");
        else if (std::string problem = callSignProblem(e.chiefCall); !problem.empty())
            complain(t, std::move(problem));
        else
            break;
    }
    if (e.multiOperator())
        if (Outcome o = askOtherOperators(t); o != Outcome::done) return o;
    return keepAnswers(t);
}

Outcome addressScreen(Tallyup& t) {
    EntryInfo& e = t.entry;
    for (;;) {
        screenHeading(t, "[Address Information]");
        text::Screen& s = t.screen();
        say(s, 6, 2, Colour::yellow, "Street/Mailing:");
        say(s, 8, 2, Colour::yellow, "City/Town:");
        say(s, 10, 2, Colour::yellow, "Province/State:");
        say(s, 12, 2, Colour::yellow, "Postal/Zip Code:");
        std::vector<FormField> form{
            {6, 19, 40, FieldKind::anyText, "", e.street},
            {8, 19, 20, FieldKind::anyText, "", e.city},
            {10, 19, 2, FieldKind::letters, "", e.province},
            {12, 19, 15, FieldKind::callText, "", e.postalCode},
        };
        if (Outcome o = ask(t, form); o != Outcome::done) return o;
        e.street = form[0].text;
        e.city = form[1].text;
        e.province = capitals(form[2].text);
        e.postalCode = capitals(form[3].text);
        if (e.street.empty() || e.city.empty() || e.province.empty() || e.postalCode.empty()) {
            complain(t, "Street, city, province or state and postal code are all needed.");
        } else if (std::string problem = provinceProblem(e, e.province); !problem.empty()) {
            complain(t, std::move(problem));
        } else {
            // The mail-in files name the province as RAC does today.
            if (rules::inCanadianCallBlocks(e.chiefCall)) e.province = std::string(*stationProvince(e.province));
            t.entryChecked = true;
            return keepAnswers(t);
        }
    }
}

Outcome enterNameAndAddress(Tallyup& t) {
    if (Outcome o = chiefOperatorScreen(t); o != Outcome::done) return o;
    return addressScreen(t);
}

bool entryIncomplete(const Tallyup& t) {
    return !t.entryChecked || t.entry.chiefName.empty() || t.entry.chiefName == namePlaceholder;
}

bool isContestYear(std::string_view year) {
    return year.size() == 4 && allDigits(year) && numberOf(year) >= firstContestYear;
}

std::string callSignProblem(std::string_view call) {
    for (char c : call)
        if (!isLetter(c) && !isDigit(c))
            return std::string(call) + ": a call sign is letters and digits, without a blank.";
    return "";
}

void startUp(Tallyup& t) {
    text::Screen& s = t.screen();
    text::colours(s, Colour::white, Colour::blue);
    text::clear(s);
    // An ERASEALL a kill cut short is finished, as the logger's next start would finish it,
    // before anything of the old contest is read; never under a logger at work here.
    if (erasure::interrupted(t.io.dataDir()))
        if (const dirlock::Lock held = dirlock::holdForRewrite(t.io.dataDir()); held.held()) erasure::finish(t.io.dataDir());
    // The year and day of the logs, not today's: in January the Winter contest was last year.
    const std::optional<LogsDate> logs = logsDate(t.io.dataDir());
    const std::string date = plat::dateText(t.io);  // mm-dd-yyyy
    const bool december = logs ? logs->month == 12 : date.substr(0, 2) == "12";
    t.entry.year = logs ? std::to_string(logs->year) : date.substr(6, 4);
    // Only the Winter contest asks for its day, and a day of July is none of December's.
    if (december) t.entry.day = logs ? twoDigits(logs->day) : date.substr(3, 2);
    if (RecallProblem p = recallAnswers(t); p.error != FileError::none) {
        t.notice = fileFailureMessage(p.dir, "NOT READ: ", p.file, p.error, ".");
        t.io.tone(alertHz, alertTicks);
    }
    // Logs of December are for the Winter contest, unless the entry said otherwise before.
    if (t.entry.contest.empty() && december) t.entry.contest = "W";
    drawBanner(s, contestOf(t.entry.contest));
    if (const conf::Value& v = t.io.settings.get(serials::settingName); v && !serials::choiceNamed(*v) && t.notice.empty())
        t.notice = v.badNotice("the chief operator's call decides");
    t.noLogsHere = noLogsHere(t.io.dataDir());
    if (!t.noLogsHere.empty()) t.io.tone(alertHz, alertTicks);
    // A logger still at work here: tallyup reads on, and says that the log may still change.
    if (std::string logger = dirlock::holder(t.io.dataDir()); !logger.empty() && t.notice.empty())
        t.notice = "The logger (" + logger + ") is still running here: the log may still change.";
}

}  // namespace prep
