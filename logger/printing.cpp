#include "logger/printing.h"

#include <cstdlib>
#include <string>

#include "common/rules.h"
#include "logger/notice.h"
#include "logger/recordtext.h"
#include "logger/screen.h"
#include "platform/format.h"
#include "platform/printer.h"

namespace logger {
namespace {

constexpr int pageLength = 50;  // contact lines to a page
// A contact's number on paper, grouped; it ends before the call at column 10.
constexpr std::string_view printedNumberMask = "###,###";
constexpr std::string_view formFeed = "\f";
constexpr std::string_view selectPrinterHint = "Select Printer or Check for paper.";
constexpr std::string_view checkPrinterHint = "CHECK Printer is SELECTED & has paper.";

// A line for the printer, sent in print steps. Tab stops count from the column the printer
// stands at. A step the printer refuses is skipped and the position stays where it was, so
// the next step still lands in its column.
class Printer {
public:
    explicit Printer(plat::Platform& io) : io_(io) {}

    // The next text starts at column col. A column the line has passed gets a single blank,
    // so that fields never run together and one contact stays on one paper line.
    Printer& tab(int col) {
        tab_ = col;
        return *this;
    }
    // A tab with nothing after it puts no blanks on the paper.
    Printer& text(std::string_view s) {
        if (s.empty()) return *this;
        if (tab_ > 0) {
            int pad = tab_ > at_ ? tab_ - at_ : tab_ == at_ ? 0 : 1;
            step_.append(static_cast<size_t>(pad), ' ');
            at_ += pad;
            tab_ = 0;
        }
        step_ += plat::printable(s);
        at_ += static_cast<int>(s.size());
        return *this;
    }
    // Control characters that do not move the print position (form feed, line feed).
    Printer& control(std::string_view s) {
        step_ += s;
        return *this;
    }
    Printer& endLine() {
        tab_ = 0;
        step_ += "\r\n";
        at_ = 1;
        return *this;
    }
    void send() {
        if (!step_.empty()) {
            if (io_.print(step_)) {
                column_ = at_;
            } else {
                refused_ = true;
                at_ = column_;
            }
        }
        step_.clear();
        tab_ = 0;
    }
    bool refused() const { return refused_; }

private:
    plat::Platform& io_;
    std::string step_;
    int column_ = 1;  // where the printer stands
    int at_ = 1;      // where it will stand once the step is sent
    int tab_ = 0;
    bool refused_ = false;
};

// The printer hints sit on the prompt row; printing removes them again.
void showHint(LoggerState& st, std::string_view hint) {
    text::Screen& s = st.io.screen;
    uint8_t fg = s.fg, bg = s.bg;
    setColour(st, st.palette.brightWhite);
    text::locate(s, 10, 2);
    text::print(s, hint);
    text::colours(s, fg, bg);
}

void clearHint(LoggerState& st) {
    text::Screen& s = st.io.screen;
    uint8_t fg = s.fg, bg = s.bg;
    setColour(st, st.palette.brightWhite);
    text::blank(s, 10, 2, 51);
    text::colours(s, fg, bg);
}

// Nothing the printer refused may go unnoticed: the hint comes back after the redraw.
void keepHintIfRefused(LoggerState& st, const Printer& p, std::string_view hint) {
    if (p.refused()) tell(st, Urgency::hint, hint);
}

void header(LoggerState& st, Printer& p) {
    p.tab(10).text("Canada Day Log listing for " + st.base + " as of " + plat::hoursMinutes(st.io)).send();
    clearHint(st);
    p.control("\n").endLine().send();
    p.text("  Cont").tab(10).text("Callsign").tab(25).text("RST-Prov").tab(39).text("G.M.T.");
    p.tab(48).text("Points").tab(62).text("Frequency").endLine().send();
    p.text(std::string(75, '=')).endLine().send();
}

void newPage(LoggerState& st, Printer& p) {
    p.control(formFeed).endLine().send();
    header(st, p);
}


}  // namespace

void togglePrinter(LoggerState& st) {
    text::Screen& s = st.io.screen;
    uint8_t fg = s.fg, bg = s.bg;
    st.printerFlag = st.printerFlag == 1 ? 0 : 1;
    // From column 40, where ALT S's "Sound OFF" starts, so that nothing of it stays beside.
    text::locate(s, 11, 40);
    text::print(s, " Printer ");
    text::print(s, OnOffTexts[st.printerFlag]);
    if (st.printerFlag == 1) {
        printPageHeader(st);
        risingSweep(st, st.soundFlag);
    } else {
        fallingSweep(st);
    }
    text::colours(s, fg, bg);
}

void printPageHeader(LoggerState& st) {
    Printer p(st.io);
    header(st, p);
}

void printContactLine(LoggerState& st, int points, std::string_view frequency, int sentSerial) {
    if (st.printerFlag != 1) return;
    Printer p(st.io);
    if (st.printedLines == 0) newPage(st, p);
    showHint(st, selectPrinterHint);
    p.text(numtext::masked(printedNumberMask, st.nextContact)).send();
    clearHint(st);

    std::string received = logfiles::trimRight(st.contact.received);
    PortableSplit r = splitAtPortable(received);
    p.tab(10).text(st.call.call + r.portable).send();
    p.tab(25).text(r.exchange).send();
    if (sentSerial > 0)
        p.text("/" + rules::serialText(sentSerial)).send();
    else if (st.call.dx)
        p.text("/" + numtext::zeroPadded(static_cast<long>(st.presband.dxSerial), 4)).send();
    p.tab(40).text(plat::hoursMinutes(st.io)).send();
    p.tab(50).text(numtext::masked("##", points)).send();

    if (std::string f = frequencyWithUnit(frequency); !f.empty())
        p.tab(62).text(f);
    else
        p.text(" ");
    p.endLine().send();

    st.printedLines += 1;
    if (st.printedLines >= pageLength) st.printedLines = 0;
    keepHintIfRefused(st, p, selectPrinterHint);
}

void printWholeLog(LoggerState& st) {
    st.printedLines = 0;
    showHint(st, checkPrinterHint);
    Printer p(st.io);
    header(st, p);
    // The log is read once, and the printer is given a page at a time.
    Result<std::string> bytes = logfiles::readFile(st.dir, st.currentFile, logfiles::contactFileLimit);
    const int records = static_cast<int>(bytes.value.size() / logfiles::recordSize);
    for (int n = 1; n < st.nextContact && n <= records; ++n) {
        const logfiles::ContactRecord c = logfiles::recordAt(bytes.value, n);
        if (logfiles::isErased(c)) continue;
        PortableSplit r = splitAtPortable(c.report);
        std::string frequency = logfiles::trimRight(c.frequency);
        double value = frequencyValue(frequency);
        p.tab(2).text(numtext::masked(printedNumberMask, n));
        p.tab(10).text(c.call + r.portable);
        p.tab(25).text(r.exchange);
        p.tab(39).text(c.time);
        p.tab(52).text(numtext::plain(c.points));
        p.tab(62).text(frequency);
        if (inKilohertz(frequency)) {
            p.text(" kHz.");
        } else if (value != 0) {
            p.text(" Metres");
        }
        p.endLine();
        if (++st.printedLines == pageLength) {
            p.send();
            newPage(st, p);
            st.printedLines = 0;
        }
    }
    p.send();
    p.endLine().send();
    p.tab(10).text("END OF LOG PRINT FOR " + st.currentFile.substr(0, st.currentFile.find('.'))).endLine().send();
    // The count goes on from the listing's lines, so that the next live line does not eject the
    // sheet the form feed has just begun.
    p.control(formFeed).endLine().send();
    keepHintIfRefused(st, p, checkPrinterHint);
}

}  // namespace logger
