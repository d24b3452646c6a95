/*
 * Lays out the entry's printable summary as fixed-column text: heading, entrant, score
 * calculation, multiplier tables and a line to sign on. summaryText collects it from top to bottom
 * in a Lines object, with small helpers that format the factors and the table rows. The score
 * figures arrive finished in ScoreFigures; only the province totals are added up here.
 */
#include "prep/summary.h"

#include "common/logfiles.h"
#include "common/rules.h"
#include "platform/format.h"
#include "prep/exportdata.h"
#include "prep/score.h"

namespace prep {

namespace {

// Lines of the summary file, each ended with CR LF.
struct Lines {
    std::string out;
    void add(std::string_view line) {
        // printable comes before the line end is added, as it would turn CR and LF into "?" too. A
        // caller therefore can't put control characters into a line.
        out += printable(line);
        out += "\r\n";
    }
    void rule() { add(std::string(79, '-')); }
    // Columns count from 1, so at(11, ...) writes ten blanks first; col must be at least 1.
    void at(int col, std::string_view line) { add(std::string(static_cast<size_t>(col - 1), ' ') + std::string(line)); }
};

// Pads line with blanks up to (not including) col; a longer line is left as it is.
void tabTo(std::string& line, int col) {
    // After this, the next character appended lands in column col, unless the line already reaches
    // that far; then it follows directly and the columns after it may still line up.
    if (line.size() < static_cast<size_t>(col - 1)) line.resize(static_cast<size_t>(col - 1), ' ');
}

// A multiplier-table row: the label, the 13 counts, the multipliers as a plain number.
std::string tableRow(std::string label, const std::array<double, logfiles::provinceCount>& counts, double mult) {
    for (int p = 0; p < logfiles::provinceCount; ++p) {
        tabTo(label, provinceColumns[p]);
        label += provinceCell(counts[p]);
    }
    tabTo(label, 77);
    return label + numtext::plain(mult);
}

// Puts the count, the operator text and the product in one line; the overload below takes the
// operator from the FactorLine and works out the product.
std::string factor(double count, std::string_view op, double product) {
    return numtext::grown("#,###,###", count) + std::string(op) + numtext::grown("#,###,###", product);
}

std::string factor(const FactorLine& l) { return factor(l.count, l.times(), l.count * l.value); }

// Where a station that sends serial numbers is: a maritime mobile station is in no province.
std::string_view outsideCanada(const EntryInfo& e) {
    if (rules::isMaritimeMobile(rules::correctedPrefix(e.chiefCall)))
        return "outside Canada (VE0, maritime mobile), serial numbers sent";
    return "outside Canada, serial numbers sent";
}

}  // namespace

std::string summaryText(const EntryInfo& e, const ScoreFigures& f, std::string_view date) {
    Lines l;
    l.add(" ");
    l.rule();
    if (e.month == "12") l.at(11, "R A C   W I N T E R   C O N T E S T   S U B M I S S I O N");
    else l.at(7, "R A C   C A N A D A   D A Y   C O N T E S T   S U B M I S S I O N");
    l.rule();
    l.add("");
    l.at(32, "Printed: " + std::string(date));
    l.add("");
    l.rule();
    l.at(24, "E N T R Y    I N F O R M A T I O N");
    l.rule();
    l.add("Submitted by  : " + e.chiefName + ", " + e.chiefCall);
    l.add("Operating as  : " + (e.clubName.empty() ? std::string("an individual entry") : e.clubName));
    l.add("Address       : " + e.street);
    l.add("City, Province: " + e.city + ", " + e.province);
    l.add("Postal Code   : " + e.postalCode);
    l.add("ENTRY CLASS   : " + e.categoryText);
    if (e.sendsSerials) l.add("Location      : " + std::string(outsideCanada(e)));
    if (e.multiOperator()) {
        l.rule();
        l.at(31, "O P E R A T O R S");
        l.add(e.operatorList);
    }
    l.rule();
    l.at(23, "S C O R E    C A L C U L A T I O N S");
    l.rule();
    const FactorLines lines = factorLines(f);
    l.add("Canadian QSO's were  : " + factor(lines.canadian) + " (excludes any RAC)");
    l.add("RAC QSO's were       : " + factor(lines.rac));
    l.add("Total DX contacts    : " + factor(lines.dx));
    l.rule();
    l.add("Total of ALL QSO's   : " + factor(f.contacts, " QSO's = ", f.points) + " points");
    l.add("Total MULTIPLIERS    :                 = " + numtext::masked("#,###,###", f.multipliers));
    // Shown only when a single-band entry has contacts outside its band, to explain why they are
    // missing from the total above.
    if (!f.singleBand.empty() && f.notCounted != 0)
        l.add("Other bands          : " + numtext::masked("#,###,###", f.notCounted) + " QSO's not counted (single band " +
              f.singleBand + " m)");
    l.rule();
    l.add("C L A I M E D   S C O R E              = " + numtext::grown("#,###,###", f.claimed()) + " Grand Total");
    l.rule();
    l.at(23, " M U L T I P L I E R    T A B L E S");
    l.rule();
    l.add("  Band   NF   NS   NB   PE   QC   ON   MB   SK   AB   BC   NT   YT   NU   Mult.");
    l.rule();
    std::array<double, logfiles::provinceCount> totals{};
    // The logs the entry claims: a single-band entry's band alone.
    for (const LogFigures& lf : f.logs) {
        // A log that isn't counted adds neither a row nor anything to the totals, so the table
        // agrees with the claimed score.
        if (!lf.counted) continue;
        for (int p = 0; p < logfiles::provinceCount; ++p) totals[p] += lf.tally.province[p];
        // A counted log without multipliers gets no row, but its province counts have already gone
        // into the totals.
        if (lf.tally.multipliers != 0) l.add(tableRow("  " + lf.name, lf.tally.province, lf.tally.multipliers));
    }
    l.rule();
    // The multipliers come from the score figures, not from adding up the rows, so this line shows
    // the same number as the calculation above.
    l.add(tableRow("TOTALS", totals, f.multipliers));
    l.rule();
    l.add("");
    l.add("");
    // The text below takes the name and the call plus 5 characters (three blanks, a comma and a
    // blank), so the line to sign on runs 3 past its end.
    l.add(std::string(e.chiefName.size() + e.chiefCall.size() + 8, '_'));
    l.add("   " + e.chiefName + ", " + e.chiefCall);
    // Appended to out directly, because add would replace the form feed with "?".
    l.out += "\f\r\n";  // the page end for the printer
    return l.out;
}

}  // namespace prep
