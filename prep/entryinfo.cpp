#include "prep/entryinfo.h"

#include <algorithm>
#include <cmath>

#include "common/dirlock.h"
#include "common/logfiles.h"
#include "common/textfile.h"
#include "prep/score.h"
#include "prep/summary.h"
#include "prep/tallyup.h"

namespace prep {

using text::Colour;

// ---- Screen helpers --------------------------------------------------------------------

int say(text::Screen& s, int row, int col, int fg, std::string_view bytes) {
    text::colour(s, fg);
    if (row < 1 || row > text::rows || col > text::cols) return col + static_cast<int>(bytes.size());
    text::locate(s, row, col);
    size_t room = static_cast<size_t>(text::cols - col + 1);
    text::print(s, bytes.substr(0, std::min(room, bytes.size())));
    return col + static_cast<int>(bytes.size());
}

int centreColumn(size_t length) {
    // nearbyint rounds halves to the even neighbour in the default rounding mode.
    double col = 40.0 - static_cast<double>(length) / 2.0;
    return std::max(1, static_cast<int>(std::nearbyint(col)));
}

void sayCentred(text::Screen& s, int row, int fg, std::string_view bytes) {
    say(s, row, centreColumn(bytes.size()), fg, bytes);
}

void drawDoubleBox(text::Screen& s, int top, int left, int height, int width) {
    constexpr uint8_t topLeft = 201, topRight = 187, bottomLeft = 200, bottomRight = 188;
    constexpr uint8_t horizontal = 205, vertical = 186;
    auto edge = [&](int row, uint8_t first, uint8_t last) {
        std::string line(1, static_cast<char>(first));
        line.append(static_cast<size_t>(width), static_cast<char>(horizontal));
        line.push_back(static_cast<char>(last));
        say(s, row, left, s.fg, line);
    };
    edge(top, topLeft, topRight);
    for (int r = top + 1; r <= top + height; ++r) {
        say(s, r, left, s.fg, std::string(1, static_cast<char>(vertical)));
        say(s, r, left + width + 1, s.fg, std::string(1, static_cast<char>(vertical)));
    }
    edge(top + height + 1, bottomLeft, bottomRight);
}

void dashedRule(text::Screen& s, int row) {
    say(s, row, 1, Colour::lightGreen, std::string(80, '-'));
    text::colour(s, Colour::brightWhite);
}

std::optional<kb::Key> waitKey(plat::Platform& io) {
    while (!io.stopping()) {
        if (auto k = plat::inkey(io)) return k;
    }
    return std::nullopt;
}

// ---- FormEditor --------------------------------------------------------------------------

namespace {

struct FormEdit {
    plat::Platform& io;
    std::vector<FormField>& fields;
    size_t current = 0;
    int pos = 0;  // the cursor's place in the current field, from 0
    bool insert = false;
    bool finished = false;
    std::string clipboard;  // belongs to this one form

    FormField& field() { return fields[current]; }
    int lastPos() { return field().width - 1; }
};

std::string fitted(std::string_view textIn, int width) {
    std::string out(textIn.substr(0, std::min(textIn.size(), static_cast<size_t>(width))));
    out.resize(static_cast<size_t>(width), ' ');
    return out;
}

bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
char capital(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool storesCapitals(FieldKind k) {
    return k == FieldKind::letters || k == FieldKind::callText || k == FieldKind::keySet;
}

// Whether the field takes the printable character c.
bool accepts(const FormField& f, char c) {
    if (!f.allowed.empty()) {
        char probe = f.kind == FieldKind::keySet ? capital(c) : c;
        return f.allowed.find(std::string{' ', probe, ' '}) != std::string::npos;
    }
    switch (f.kind) {
    case FieldKind::anyText: return true;
    case FieldKind::digits: return isDigit(c);
    case FieldKind::nameText: return c == ' ' || c == '-' || c == '.' || isLetter(c);
    case FieldKind::letters: return isLetter(c);
    case FieldKind::callText: return c == ' ' || isDigit(c) || isLetter(c);
    case FieldKind::keySet: return false;
    }
    return false;
}

void drawField(text::Screen& s, const FormField& f) {
    text::colours(s, Colour::blue, Colour::white);
    for (int i = 0; i < f.width; ++i) say(s, f.row, f.col + i, Colour::blue, f.text.substr(i, 1));
}

void moveRight(FormEdit& e) {
    if (e.pos < e.lastPos()) ++e.pos;
}
void moveLeft(FormEdit& e) {
    if (e.pos > 0) --e.pos;
}
void deleteChar(FormEdit& e) {
    std::string& t = e.field().text;
    t.erase(static_cast<size_t>(e.pos), 1);
    t.push_back(' ');
    drawField(e.io.screen, e.field());
}
void backspace(FormEdit& e) {
    if (e.pos == 0) return;
    --e.pos;
    deleteChar(e);
}
void toFirstWord(FormEdit& e) {
    size_t first = e.field().text.find_first_not_of(' ');
    e.pos = first == std::string::npos ? 0 : static_cast<int>(first);
}
void toFirstPos(FormEdit& e) { e.pos = 0; }
void toTextEnd(FormEdit& e) {
    size_t last = e.field().text.find_last_not_of(' ');
    e.pos = last == std::string::npos ? e.lastPos() : std::min(static_cast<int>(last) + 1, e.lastPos());
}
void toLastPos(FormEdit& e) { e.pos = e.lastPos(); }
void nextField(FormEdit& e) {
    if (e.current + 1 < e.fields.size()) ++e.current;
    e.pos = 0;
}
void previousField(FormEdit& e) {
    if (e.current > 0) --e.current;
    e.pos = 0;
}
void enterKey(FormEdit& e) {
    if (e.current + 1 == e.fields.size()) e.finished = true;
    else nextField(e);
}
void lastField(FormEdit& e) {
    e.current = e.fields.size() - 1;
    e.pos = 0;
}
void firstField(FormEdit& e) {
    e.current = 0;
    e.pos = 0;
}
void toggleInsert(FormEdit& e) {
    e.insert = !e.insert;
    e.io.screen.cursorShape = e.insert ? text::CursorShape::halfBlock : text::CursorShape::underline;
}
void blankField(FormEdit& e) {
    e.field().text.assign(static_cast<size_t>(e.field().width), ' ');
    e.pos = 0;
    drawField(e.io.screen, e.field());
}
void copyField(FormEdit& e) { e.clipboard = e.field().text; }
void pasteField(FormEdit& e) {
    e.field().text = fitted(e.clipboard, e.field().width);
    drawField(e.io.screen, e.field());
}
void centreField(FormEdit& e) {
    FormField& f = e.field();
    size_t a = f.text.find_first_not_of(' ');
    std::string trimmed = a == std::string::npos ? "" : f.text.substr(a, f.text.find_last_not_of(' ') - a + 1);
    f.text = fitted(std::string((f.width - trimmed.size()) / 2, ' ') + trimmed, f.width);
    drawField(e.io.screen, f);
    nextField(e);
}
void finishForm(FormEdit& e) { e.finished = true; }
void escapeKey(FormEdit& e) { e.io.bell(); }

struct EditKey {
    kb::Key key;
    void (*action)(FormEdit&);
};

constexpr EditKey editKeys[] = {
    {kb::right, moveRight},     {kb::ctrlD, moveRight},       {kb::left, moveLeft},
    {kb::ctrlS, moveLeft},      {kb::backspace, backspace},   {kb::del, deleteChar},
    {kb::home, toFirstWord},    {kb::ctrlHome, toFirstPos},   {kb::end, toTextEnd},
    {kb::ctrlEnd, toLastPos},   {kb::down, nextField},        {kb::ctrlX, nextField},
    {kb::enter, enterKey},      {kb::up, previousField},      {kb::ctrlE, previousField},
    {kb::pgDn, lastField},      {kb::pgUp, firstField},       {kb::ins, toggleInsert},
    {kb::ctrlF3, blankField},   {kb::ctrlF4, copyField},      {kb::ctrlF5, pasteField},
    {kb::ctrlF6, centreField},  {kb::ctrlF10, finishForm},    {kb::esc, escapeKey},
};

void typeChar(FormEdit& e, char c) {
    FormField& f = e.field();
    if (!accepts(f, c)) {
        e.io.bell();
        return;
    }
    if (storesCapitals(f.kind)) c = capital(c);
    if (e.insert) {
        f.text.insert(static_cast<size_t>(e.pos), 1, c);
        f.text.resize(static_cast<size_t>(f.width));
        drawField(e.io.screen, f);
    } else {
        f.text[static_cast<size_t>(e.pos)] = c;
        say(e.io.screen, f.row, f.col + e.pos, Colour::blue, std::string(1, c));
    }
    moveRight(e);
}

void finishTexts(std::vector<FormField>& fields) {
    for (FormField& f : fields) {
        std::replace(f.text.begin(), f.text.end(), '\0', ' ');
        f.text = logfiles::trimRight(f.text);
    }
}

}  // namespace

Outcome FormEditor(plat::Platform& io, std::vector<FormField>& fields) {
    text::Screen& s = io.screen;
    s.cursorVisible = false;
    if (fields.empty()) return Outcome::done;
    for (FormField& f : fields) {
        f.width = std::max(1, f.width);
        f.text = fitted(f.text, f.width);
        drawField(s, f);
    }
    FormEdit e{io, fields, 0, 0, false, false, {}};
    s.cursorShape = text::CursorShape::underline;
    while (!e.finished) {
        text::colours(s, Colour::blue, Colour::white);
        text::locate(s, e.field().row, e.field().col + e.pos);
        s.cursorVisible = true;
        std::optional<kb::Key> k = waitKey(io);
        if (!k) {
            s.cursorVisible = false;
            return Outcome::stopped;
        }
        if (!k->extended() && k->ch >= 32 && k->ch <= 126) {
            typeChar(e, static_cast<char>(k->ch));
            continue;
        }
        for (const EditKey& ek : editKeys) {
            if (ek.key == *k) {
                ek.action(e);
                break;
            }
        }
    }
    finishTexts(fields);
    s.cursorVisible = false;
    text::colours(s, Colour::white, Colour::blue);
    return Outcome::done;
}

// ---- Entry screens -----------------------------------------------------------------------

namespace {

// The credit text between the title and the version; with them it fills row 1.
constexpr std::string_view bannerTitle = " RAC CANADA DAY CONTEST LOG PREPARATION MODULE ";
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

constexpr CategoryRow CategoryCodes[] = {
    {'S', 'A', 'H', singleAllHigh, "HIGH"},  {'S', 'A', 'L', singleAllLow, "LOW"},
    {'S', 'A', 'Q', singleAllQrp, "QRP"},    {'S', 'S', 0, singleBandAny, "ANY"},
    {'M', 'S', 'L', multiSingleLow, "LOW"},  {'M', 'S', 'H', multiSingleHigh, "HIGH"},
    {'M', 'M', 0, multiMultiAny, "ANY"},
};

void setCategory(EntryInfo& e, char op, char second, char power) {
    for (const CategoryRow& c : CategoryCodes) {
        if (c.operatorClass == op && c.second == second && c.power == power) {
            e.categoryCode = c.code;
            e.powerWord = std::string(c.powerWord);
            return;
        }
    }
}

// A form of one field; out gets its text.
Outcome askOne(Tallyup& t, FormField f, std::string& out) {
    std::vector<FormField> form{std::move(f)};
    Outcome o = FormEditor(t.io, form);
    if (o == Outcome::done) out = form[0].text;
    return o;
}

Outcome askPrompted(Tallyup& t, int row, int col, std::string_view prompt, FormField f, std::string& out) {
    say(t.screen(), row, col, Colour::yellow, prompt);
    return askOne(t, std::move(f), out);
}

// Asks a category question until its answer is not blank.
Outcome askChoice(Tallyup& t, const Question& q, std::string& out) {
    do {
        FormField f{q.row, q.fieldCol, 1, FieldKind::keySet, std::string(q.keys), " "};
        if (Outcome o = askPrompted(t, q.row, q.promptCol, q.prompt, f, out); o != Outcome::done) return o;
    } while (out.empty());
    return Outcome::done;
}

void showCategory(Tallyup& t) {
    text::Screen& s = t.screen();
    say(s, 11, 3, s.fg, "Category: " + t.entry.categoryText);
}

void grow(Tallyup& t, std::string_view part) {
    t.entry.categoryText += part;
    showCategory(t);
}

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
            e.day = d < 10 ? "0" + std::to_string(d) : std::to_string(d);
            return Outcome::done;
        }
    }
}

// Steps 1 to 6: contest, year, day and club name, restarted until none is empty.
Outcome askContest(Tallyup& t) {
    EntryInfo& e = t.entry;
    text::Screen& s = t.screen();
    for (;;) {
        text::clear(s);
        say(s, 3, 2, Colour::brightWhite, "[Contest Information]");
        Outcome o = askPrompted(t, 5, 2, "Contest Entered:    C=Canada Day (July 1st)  W=RAC Winter (December)",
                                FormField{5, 19, 1, FieldKind::keySet, " C W ", "C"}, e.contest);
        if (o == Outcome::done)
            o = askPrompted(t, 6, 2, "Year: ", FormField{6, 8, 4, FieldKind::digits, "", e.year}, e.year);
        if (o != Outcome::done) return o;
        if (e.contest == "W") {
            if ((o = askDecemberDay(t)) != Outcome::done) return o;
            e.month = "12";
        } else {
            e.day = "01";
            e.month = "07";
        }
        e.contestDate = e.year + "-" + e.month + "-" + e.day;
        o = askPrompted(t, 8, 2, "Enter name and call of Club or individual submission will be made under...",
                        FormField{9, 2, 60, FieldKind::anyText, "", e.clubName}, e.clubName);
        if (o != Outcome::done) return o;
        if (!e.day.empty() && !e.year.empty() && !e.clubName.empty()) return Outcome::done;
        t.io.bell();
    }
}

Outcome askSingleOperator(Tallyup& t) {
    EntryInfo& e = t.entry;
    grow(t, "Single Operator ");
    if (Outcome o = askChoice(t, bandQuestion, e.bandClass); o != Outcome::done) return o;
    if (e.bandClass == "A") {
        grow(t, "All Bands ");
        if (Outcome o = askChoice(t, singlePowerQuestion, e.powerAnswer); o != Outcome::done) return o;
        setCategory(e, 'S', 'A', e.powerAnswer[0]);
        grow(t, e.powerAnswer == "H" ? "High Power" : e.powerAnswer == "L" ? "Low Power" : "QRP");
        return Outcome::done;
    }
    grow(t, "Single Band Any Authorized Power Level");
    for (;;) {
        std::string prompt = "Which Band?:        " + std::string(bandListText);
        FormField f{14, 16, 3, FieldKind::digits, "", " "};
        if (Outcome o = askPrompted(t, 14, 3, prompt, f, e.singleBand); o != Outcome::done) return o;
        // Leading blanks would end up inside the Cabrillo category.
        e.singleBand.erase(0, e.singleBand.find_first_not_of(' '));
        if (e.singleBand.empty()) continue;
        if (bandListText.find(e.singleBand) != std::string_view::npos) break;
        t.io.bell();
    }
    setCategory(e, 'S', 'S', 0);
    return Outcome::done;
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

std::string trimmed(std::string_view v) {
    size_t a = v.find_first_not_of(' ');
    if (a == std::string_view::npos) return "";
    return std::string(v.substr(a, v.find_last_not_of(' ') - a + 1));
}

std::string capitals(std::string v) {
    for (char& c : v) c = capital(c);
    return v;
}

void screenHeading(Tallyup& t, std::string_view heading) {
    text::Screen& s = t.screen();
    text::clear(s);
    sayCentred(s, 2, Colour::brightWhite, t.entry.categoryText);
    say(s, 4, 2, Colour::brightWhite, heading);
}

constexpr std::string_view operatorGrid[5] = {
    "#1 :                   #6 :                    #11:",
    "#2 :                   #7 :                    #12:",
    "#3 :                   #8 :                    #13:",
    "#4 :                   #9 :                    #14:",
    "#5 :                   #10:                    #15:",
};

Outcome askOtherOperators(Tallyup& t) {
    EntryInfo& e = t.entry;
    text::Screen& s = t.screen();
    say(s, 10, 2, Colour::brightWhite, "[Other Operators Call Signs]");
    for (int i = 0; i < 5; ++i) say(s, 12 + 2 * i, 2, Colour::yellow, operatorGrid[i]);
    constexpr int columns[3] = {7, 30, 54};
    std::vector<FormField> form;
    for (int i = 0; i < 15; ++i)
        form.push_back(FormField{12 + 2 * (i % 5), columns[i / 5], 14, FieldKind::callText, "", e.otherOperators[i]});
    if (Outcome o = FormEditor(t.io, form); o != Outcome::done) return o;
    e.operatorList.clear();
    for (int i = 0; i < 15; ++i) {
        e.otherOperators[i] = capitals(trimmed(form[i].text));
        if (e.otherOperators[i].empty()) continue;
        if (!e.operatorList.empty()) e.operatorList += ", ";
        e.operatorList += e.otherOperators[i];
    }
    return Outcome::done;
}

}  // namespace

void drawBanner(text::Screen& s) {
    text::setWindow(s, 1, text::rows);
    text::clear(s);
    text::colours(s, Colour::brightWhite, Colour::red);
    text::locate(s, 1, 1);
    text::print(s, std::string(bannerTitle) + std::string(bannerCredit) + "Ver " + std::string(versionText));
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
    if (logfiles::replaceFile(t.io.dataDir(), logfiles::clubNameFile, clubNameLine(e.clubName)) != FileError::none)
        return Outcome::abandoned;
    return Outcome::done;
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
        if (Outcome o = FormEditor(t.io, form); o != Outcome::done) return o;
        // Blanks around the call would end up in the Cabrillo lines; a pasted text may be small.
        e.chiefCall = capitals(trimmed(form[0].text));
        e.chiefName = form[1].text;
        if (!e.chiefCall.empty() && !e.chiefName.empty()) break;
    }
    return e.multiOperator() ? askOtherOperators(t) : Outcome::done;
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
        if (Outcome o = FormEditor(t.io, form); o != Outcome::done) return o;
        e.street = form[0].text;
        e.city = form[1].text;
        e.province = capitals(form[2].text);
        e.postalCode = capitals(form[3].text);
        if (!e.street.empty() && !e.city.empty() && !e.province.empty() && !e.postalCode.empty())
            return Outcome::done;
    }
}

Outcome enterNameAndAddress(Tallyup& t) {
    if (Outcome o = chiefOperatorScreen(t); o != Outcome::done) return o;
    return addressScreen(t);
}

// ---- Menu --------------------------------------------------------------------------------

namespace {

constexpr std::string_view namePlaceholder = "Name??";

void fillPlaceholders(EntryInfo& e) {
    if (e.chiefName.empty()) e.chiefName = namePlaceholder;
    if (e.street.empty()) e.street = "Address??";
    if (e.city.empty()) e.city = "City??";
    if (e.postalCode.empty()) e.postalCode = "Post Code??";
}

void drawMenu(Tallyup& t) {
    EntryInfo& e = t.entry;
    text::Screen& s = t.screen();
    text::colours(s, Colour::brightWhite, Colour::blue);
    text::clear(s);
    sayCentred(s, 2, Colour::brightWhite, e.categoryText);
    sayCentred(s, 3, Colour::brightWhite, e.clubName);
    text::colour(s, Colour::yellow);
    drawDoubleBox(s, 5, 15, 4, 50);
    say(s, 5, 29, Colour::yellow, "< M E N U    I T E M S >");
    fillPlaceholders(e);
    bool noName = e.chiefName == namePlaceholder;
    say(s, 6, 22, noName ? Colour::brightWhite : Colour::lightBlue, "1. Enter Name & Address INFO");
    if (noName) say(s, 6, 22, Colour::brightWhite + Colour::blink, "1.");
    say(s, 7, 22, Colour::brightWhite, "2. Calculate and display results.");
    say(s, 8, 22, t.score.points != 0 ? Colour::brightWhite : Colour::lightBlue, "3. Create Mail-in Files.");
    say(s, 9, 22, Colour::brightWhite, "4. QUIT and exit to DOS.");
    say(s, 10, 33, Colour::brightWhite, "< Select 1 - 4 >");
    say(s, 22, 30, Colour::brightWhite, e.chiefName + " - " + e.chiefCall);
    say(s, 23, 30, Colour::brightWhite, e.street);
    say(s, 24, 30, Colour::brightWhite, e.city + ", " + e.province);
    say(s, 25, 30, Colour::brightWhite, e.postalCode);
}

}  // namespace

bool entryIncomplete(const EntryInfo& e) { return e.chiefName.empty() || e.chiefName == namePlaceholder; }

Outcome runMenu(Tallyup& t) {
    for (;;) {
        drawMenu(t);
        std::optional<kb::Key> k = waitKey(t.io);
        if (!k) return Outcome::stopped;
        Outcome o = Outcome::done;
        switch (kb::upper(*k).ch) {
        case '1': o = enterNameAndAddress(t); break;
        case '2': o = CalculateScore(t); break;
        case '3': o = CreateMailInFiles(t); break;
        case '4':
            text::clear(t.screen());
            return Outcome::done;
        default: break;
        }
        if (o == Outcome::stopped) return o;
    }
}

void startUp(Tallyup& t) {
    text::Screen& s = t.screen();
    text::colours(s, Colour::white, Colour::blue);
    text::clear(s);
    drawBanner(s);
    std::string date = plat::dateText(t.io);  // mm-dd-yyyy
    t.entry.year = date.substr(6, 4);
    t.entry.month = date.substr(0, 2);
    t.entry.day = date.substr(3, 2);
    // A logger still at work here: tallyup reads on, and says that the log may still change.
    if (std::string logger = dirlock::holder(t.io.dataDir()); !logger.empty()) {
        say(s, 12, 2, Colour::yellow, "The logger (" + logger + ") is still running in this directory:");
        say(s, 13, 2, Colour::yellow, "what is shown and written here is the log as it stands now.");
        say(s, 15, 2, Colour::brightWhite, "Press any key to go on.");
        waitKey(t.io);
    }
}

int runTallyup(plat::Platform& io) {
    Tallyup t(io);
    startUp(t);
    Outcome o = contestScreen(t);
    if (o == Outcome::done) o = enterNameAndAddress(t);
    if (o != Outcome::stopped) o = runMenu(t);
    return o == Outcome::stopped ? 1 : 0;
}

}  // namespace prep
