#include "prep/menu.h"

#include "prep/display.h"
#include "prep/entryinfo.h"
#include "prep/mailin.h"
#include "prep/score.h"
#include "prep/stats.h"
#include "prep/tallyup.h"

namespace prep {

using text::Colour;

namespace {

// The menu and the mail-in files show these for what has not been given yet.
void fillPlaceholders(EntryInfo& e) {
    if (e.chiefName.empty()) e.chiefName = namePlaceholder;
    if (e.street.empty()) e.street = streetPlaceholder;
    if (e.city.empty()) e.city = cityPlaceholder;
    if (e.postalCode.empty()) e.postalCode = postalCodePlaceholder;
}

void drawMenu(const Tallyup& t) {
    const EntryInfo& e = t.entry;
    text::Screen& s = t.io.screen;
    text::colours(s, Colour::brightWhite, Colour::blue);
    text::clear(s);
    sayCentred(s, 2, Colour::brightWhite, e.categoryText);
    sayCentred(s, 3, Colour::brightWhite, e.clubName);
    text::colour(s, Colour::yellow);
    drawDoubleBox(s, 5, 15, 5, 50);
    say(s, 5, 29, Colour::yellow, "< M E N U    I T E M S >");
    bool noName = e.chiefName == namePlaceholder;
    say(s, 6, 22, noName ? Colour::brightWhite : Colour::lightBlue, "1. Enter Name & Address INFO");
    if (noName) say(s, 6, 22, Colour::brightWhite + Colour::blink, "1.");
    say(s, 7, 22, Colour::brightWhite, "2. Calculate and display results.");
    // The dim colour is a hint, no lock: runMenu() starts items 3 and 4 at zero points too.
    say(s, 8, 22, t.score.points != 0 ? Colour::brightWhite : Colour::lightBlue, "3. Create Mail-in Files.");
    say(s, 9, 22, t.score.points != 0 ? Colour::brightWhite : Colour::lightBlue, "4. Contest statistics and rate chart.");
    say(s, 10, 22, Colour::brightWhite, "5. QUIT and exit to the shell.");
    say(s, 11, 33, Colour::brightWhite, "< Select 1 - 5 >");
    say(s, 22, 30, Colour::brightWhite, e.chiefName + " - " + e.chiefCall);
    say(s, 23, 30, Colour::brightWhite, e.street);
    say(s, 24, 30, Colour::brightWhite, e.city + ", " + e.province);
    say(s, 25, 30, Colour::brightWhite, e.postalCode);
}

struct MenuItem {
    char key;
    Outcome (*action)(Tallyup&);
};

// Item 5, the quit, is the menu's own.
constexpr MenuItem menuItems[] = {
    {'1', enterNameAndAddress},
    {'2', calculateScore},
    {'3', createMailInFiles},
    {'4', stats::showStatistics},
};

}  // namespace

Outcome runMenu(Tallyup& t) {
    for (;;) {
        fillPlaceholders(t.entry);
        drawMenu(t);
        std::optional<kb::Key> k = readKey(t.io);
        if (!k) return noKey(t.io);
        const char key = static_cast<char>(kb::upper(*k).ch);
        if (key == '5') {
            text::clear(t.screen());
            return Outcome::done;
        }
        for (const MenuItem& item : menuItems) {
            if (key != item.key) continue;
            // An outcome that does not end the program leads back to a fresh menu, as does a key
            // that no item has.
            if (Outcome o = tell(t.io, item.action(t)); o.endsProgram()) return o;
            break;
        }
    }
}

int runTallyup(plat::Platform& io) {
    Tallyup t(io);
    startUp(t);
    Outcome o = tell(io, contestScreen(t));
    // A contest screen that ends in anything but done skips the address screen, and the menu still
    // opens unless the outcome ends the program.
    if (o == Outcome::done) o = tell(io, enterNameAndAddress(t));
    if (!o.endsProgram()) o = runMenu(t);
    return o == Outcome::stopped ? 1 : 0;
}

}  // namespace prep
