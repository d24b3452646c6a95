/*
 * Turns the text of a call database or a call history into sorted lists of calls, and writes
 * worked provinces back into a history text. Parsing and merging share one path: linesOf cuts the
 * text, headerLine finds the first line that counts, columnsOf learns the layout from it, and
 * rawFields with fieldText take the other lines apart. The pieces passed along are views into the
 * caller's text, so that text has to outlive them; the results hold their own strings.
 * History::find searches by halves and relies on the entries being sorted by call. Only readFile
 * touches the disk, and it hands back text without parsing it.
 */
#include "common/callfiles.h"

#include <algorithm>
#include <map>
#include <unordered_map>

#include "common/fsio.h"
#include "common/rules.h"
#include "common/strings.h"

namespace callfiles {
namespace {

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// The lines of a text without their line ends; a last line without one counts too.
std::vector<std::string_view> linesOf(std::string_view text) {
    // Blank lines are kept as empty views, since mergeHistory writes each line back: "a\n\nb"
    // gives three lines, and "a\n" gives one. The views point into text.
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

// Blanks before the "#" do not matter. Parsers pass over these lines without counting them as bad,
// and mergeHistory copies them through.
bool skipped(std::string_view line) {
    std::string_view t = trimmed(line);
    return t.empty() || t.front() == '#';
}

// What a screen may show of a text from a file: printable ASCII, anything else a "?".
std::string printable(std::string_view s) {
    std::string out;
    for (char c : s) out.push_back(c >= 0x20 && c < 0x7f ? c : '?');
    return out;
}

// ---- CSV lines ---------------------------------------------------------------------------

// The fields of a line as written, quotes and blanks included: a field that begins with a
// double quote runs to the next lone quote, separators and all; a quote inside a field that
// does not begin with one is a character like another. open: the line ended inside quotes.
std::vector<std::string_view> rawFields(std::string_view line, char sep, bool* open = nullptr) {
    // Joined again with sep, the fields give back the line exactly, which mergeHistory needs to
    // change one field and keep the others as written.
    std::vector<std::string_view> fields;
    size_t start = 0;
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"') {
            // Only blanks may stand between the start of the field and an opening quote: in the
            // field 5" tube the quote opens nothing, and the next separator still ends the field.
            const bool atStart = line.substr(start, i - start).find_first_not_of(" \t") == std::string_view::npos;
            if (quoted || atStart) quoted = !quoted;
        }
        if (line[i] == sep && !quoted) {
            fields.push_back(line.substr(start, i - start));
            start = i + 1;
        }
    }
    // The rest of the line is always a field, even when empty: "a,,b" gives three fields, "a,"
    // gives two and an empty line gives one. Callers can therefore use the first field without a
    // check.
    fields.push_back(line.substr(start));
    if (open) *open = quoted;
    return fields;
}

// A field's text: blanks around it dropped, and the quotes of a quoted one ("" is one quote).
std::string fieldText(std::string_view raw) {
    std::string_view t = trimmed(raw);
    // A lone quote is too short to be a pair and stays as text. With the outer quotes gone, a""b
    // comes out as a"b.
    if (t.size() < 2 || t.front() != '"' || t.back() != '"') return std::string(t);
    std::string out;
    t = t.substr(1, t.size() - 2);
    for (size_t i = 0; i < t.size(); ++i) {
        out.push_back(t[i]);
        if (t[i] == '"' && i + 1 < t.size() && t[i + 1] == '"') ++i;
    }
    return out;
}

// What the first line of a history file says about the others.
struct Columns {
    char sep = ',';
    bool open = false;  // the line ends inside quotes: no column after it could be told apart
    size_t names = 0;  // columns it names
    // Positions count from 0 in the lines under the header, after any marker has been dropped; -1
    // means the column is absent.
    int call = -1;
    int name = -1;
    int userText = -1;
    std::vector<int> province;  // the province columns present, in the order of provinceColumns
};

constexpr std::string_view orderMarker = "!!Order!!";

Columns columnsOf(std::string_view header) {
    Columns c;
    const auto commas = std::count(header.begin(), header.end(), ',');
    const auto semicolons = std::count(header.begin(), header.end(), ';');
    // Semicolons must outnumber commas, so a tie, or a header with a single column, is read with
    // commas. "Call;Name;State" has two against none and gives ';'.
    c.sep = semicolons > commas ? ';' : ',';
    // With "!!Order!!,Call,Name,State,UserText" the marker goes and Call is 0, Name 1, State 2 and
    // UserText 3, with names at 4. Keeping the marker would shift every lookup one field to the
    // right.
    std::vector<std::string_view> names = rawFields(header, c.sep, &c.open);
    // The marker opens the header of the common form; the lines under it start with the call.
    if (!names.empty() && strings::equalsIgnoringCase(fieldText(names.front()), orderMarker))
        names.erase(names.begin());
    c.names = names.size();
    auto position = [&](std::string_view wanted) {
        // When two columns bear the same name, the first one counts.
        for (size_t i = 0; i < names.size(); ++i)
            if (strings::equalsIgnoringCase(fieldText(names[i]), wanted)) return static_cast<int>(i);
        return -1;
    };
    c.call = position("Call");
    c.name = position("Name");
    c.userText = position("UserText");
    for (std::string_view p : provinceColumns)
        if (int at = position(p); at >= 0) c.province.push_back(at);
    return c;
}

std::string fieldAt(const std::vector<std::string_view>& fields, int at) {
    // An absent column (-1) and a line too short to reach it both read as empty text, so short
    // lines need no special care in the callers.
    return at >= 0 && at < static_cast<int>(fields.size()) ? fieldText(fields[static_cast<size_t>(at)]) : "";
}

// The call of a history line in capitals; empty when the Call column holds no call sign.
std::string lineCall(const std::vector<std::string_view>& fields, const Columns& c) {
    std::string call = strings::upper(fieldAt(fields, c.call));
    return rules::isCallSign(call) ? call : "";
}

size_t headerLine(const std::vector<std::string_view>& lines) {
    size_t i = 0;
    while (i < lines.size() && skipped(lines[i])) ++i;
    // Equals lines.size() when there are only blank lines and comments; callers must test for that
    // before using it as an index.
    return i;
}

constexpr std::string_view noCallColumn = "its first line names no Call column";
constexpr std::string_view openQuote = "its first line has a quote that is not closed";

}  // namespace

// ---- The call database ---------------------------------------------------------------------

Database parseDatabase(std::string_view text) {
    Database d;
    for (std::string_view line : linesOf(text)) {
        if (skipped(line)) continue;
        // The whole trimmed line is taken as the call, so anything else written beside a call is
        // judged along with it.
        std::string call = strings::upper(trimmed(line));
        if (!rules::isCallSign(call)) {
            ++d.badLines;
            continue;
        }
        d.calls.push_back(std::move(call));
    }
    // unique drops only equal neighbours, so the sort has to come first.
    std::sort(d.calls.begin(), d.calls.end());
    d.calls.erase(std::unique(d.calls.begin(), d.calls.end()), d.calls.end());
    return d;
}

// ---- The call history ----------------------------------------------------------------------

const HistoryEntry* History::find(std::string_view call) const {
    // Compares exact text, so call must be given in capitals like the entries. The pointer
    // returned leads into entries and holds only until that vector changes.
    auto it = std::lower_bound(entries.begin(), entries.end(), call,
                               [](const HistoryEntry& e, std::string_view c) { return e.call < c; });
    return it != entries.end() && it->call == call ? &*it : nullptr;
}

History parseHistory(std::string_view text) {
    History h;
    const std::vector<std::string_view> lines = linesOf(text);
    const size_t header = headerLine(lines);
    // A file of nothing but blanks and comments is an empty history, not a problem.
    if (header == lines.size()) return h;
    const Columns c = columnsOf(lines[header]);
    if (c.call < 0 || c.open) {
        h.problem = std::string(c.open ? openQuote : noCallColumn);
        return h;
    }
    // Maps each call to its place in entries. The places hold only while entries is in file order,
    // so the sort must wait until the loop is done.
    std::unordered_map<std::string, size_t> at;
    for (size_t i = header + 1; i < lines.size(); ++i) {
        if (skipped(lines[i])) continue;
        bool open = false;
        const std::vector<std::string_view> fields = rawFields(lines[i], c.sep, &open);
        HistoryEntry e;
        e.call = open ? std::string() : lineCall(fields, c);
        if (e.call.empty()) {
            ++h.badLines;
            continue;
        }
        e.name = printable(fieldAt(fields, c.name));
        e.userText = printable(fieldAt(fields, c.userText));
        // c.province follows the order of provinceColumns, not of the file: a State field that
        // names no province lets Sect be tried, then Exch1.
        for (int column : c.province)
            if (int p = rules::namedProvince(fieldAt(fields, column)); p != rules::noProvince) {
                e.province = p;
                break;
            }
        // A later line for the same call replaces the whole entry, so a name given only on the
        // earlier line is lost. The key is copied here, before e is moved away.
        auto [it, fresh] = at.emplace(e.call, h.entries.size());
        if (fresh)
            h.entries.push_back(std::move(e));
        else
            h.entries[it->second] = std::move(e);
    }
    std::sort(h.entries.begin(), h.entries.end(), [](const HistoryEntry& a, const HistoryEntry& b) { return a.call < b.call; });
    return h;
}

History overlay(History over, const History& under) {
    for (const HistoryEntry& e : under.entries)
        if (!over.find(e.call)) over.entries.push_back(e);
    std::sort(over.entries.begin(), over.entries.end(),
              [](const HistoryEntry& a, const HistoryEntry& b) { return a.call < b.call; });
    // The count covers both histories, while problem stays that of over; the caller has to look at
    // under for its own.
    over.badLines += under.badLines;
    return over;
}

Merged mergeHistory(std::string_view existing, const std::vector<WorkedProvince>& worked) {
    Merged m;
    std::map<std::string, int> newest;  // by call, so that new lines come in call order
    // A later contact overwrites an earlier one. The range test also guards the unchecked index
    // into provinceTexts further down. Calls are matched with lineCall's capitals, so they must
    // arrive in capitals.
    for (const WorkedProvince& w : worked)
        if (w.province >= 0 && w.province < static_cast<int>(rules::provinceTexts.size())) newest[w.call] = w.province;

    std::vector<std::string_view> lines = linesOf(existing);
    // linesOf has removed the line ends, so one is chosen for all output: CRLF if the text holds
    // one anywhere, otherwise LF.
    const std::string eol = existing.find("\r\n") != std::string_view::npos ? "\r\n" : "\n";
    const std::string header = "!!Order!!,Call,Name,State,UserText";
    size_t at = headerLine(lines);
    // With no header yet, one is added after any comments. lines holds only a view of it, so the
    // string header must live as long as lines does.
    if (at == lines.size()) {
        lines.push_back(header);
        at = lines.size() - 1;
    }
    Columns c = columnsOf(lines[at]);
    if (c.call < 0 || c.open) {
        m.problem = std::string(c.open ? openQuote : noCallColumn);
        m.text = std::string(existing);
        return m;
    }
    std::string headerText(lines[at]);
    // The first column present in the order of provinceColumns, the same one parseHistory looks at
    // first.
    int provinceAt = c.province.empty() ? -1 : c.province.front();
    if (provinceAt < 0) {
        // names leaves out the marker, so it is the index of the new column in the lines below:
        // "!!Order!!,Call,Name" has two names, and State becomes field 2.
        provinceAt = static_cast<int>(c.names);
        headerText += std::string(1, c.sep) + "State";
    }
    auto text = [](int p) { return std::string(rules::provinceTexts[static_cast<size_t>(p)].current); };

    std::string out;
    std::map<std::string, bool> seen;
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string line(i == at ? std::string_view(headerText) : lines[i]);
        bool open = false;
        if (i > at && !skipped(lines[i])) {
            std::vector<std::string_view> fields = rawFields(lines[i], c.sep, &open);
            // A line that ends inside quotes is a bad line, left as it is.
            std::string call = open ? std::string() : lineCall(fields, c);
            // Each line of a repeated call is updated, not just the last. A bad line has an empty
            // call, which matches nothing as long as no worked call is empty.
            if (auto it = newest.find(call); it != newest.end()) {
                seen[call] = true;
                // A line that already shows the province is not rebuilt or counted; a line too
                // short for the column reads as empty and is.
                if (fieldAt(fields, provinceAt) != text(it->second)) {
                    std::vector<std::string> changed(fields.begin(), fields.end());
                    // Pads a short line with empty fields: for province field 3, a line "a,b"
                    // grows to four fields and comes out as "a,b,", then a comma and the province.
                    if (static_cast<int>(changed.size()) <= provinceAt) changed.resize(static_cast<size_t>(provinceAt) + 1);
                    changed[static_cast<size_t>(provinceAt)] = text(it->second);
                    line.clear();
                    for (size_t k = 0; k < changed.size(); ++k) line += (k ? std::string(1, c.sep) : "") + changed[k];
                    ++m.updated;
                }
            }
        }
        out += line + eol;
    }
    // Wide enough for the header's names and for a State column just added: two names with the
    // province at 2 give three columns, so a new line is the call, an empty field and the
    // province.
    const size_t columns = std::max({c.names, static_cast<size_t>(provinceAt) + 1, static_cast<size_t>(c.call) + 1});
    for (const auto& [call, province] : newest) {
        if (seen.count(call)) continue;
        std::vector<std::string> fields(columns);
        fields[static_cast<size_t>(c.call)] = call;
        fields[static_cast<size_t>(provinceAt)] = text(province);
        std::string line;
        for (size_t k = 0; k < fields.size(); ++k) line += (k ? std::string(1, c.sep) : "") + fields[k];
        out += line + eol;
        ++m.added;
    }
    m.text = std::move(out);
    return m;
}

// ---- Reading them ------------------------------------------------------------------------------

FileRead readFile(const std::string& dir, std::string_view name) {
    FileRead r;
    std::string entry;
    // The status is still missing here, so an absent file needs no reason in why.
    if (!fsio::findEntry(dir, name, entry)) return r;
    const fsio::FollowedRead f = fsio::readFollowing(fsio::join(dir, entry), maxFileBytes);
    using Refusal = fsio::FollowedRead::Refusal;
    // Sets status and reason together and returns a copy of r, whose text is still empty.
    auto refuse = [&](std::string why) {
        r.status = FileRead::Status::refused;
        r.why = std::move(why);
        return r;
    };
    switch (f.refusal) {
        case Refusal::none: break;
        case Refusal::missing: return refuse("a link to a file that is not there");
        case Refusal::denied: return refuse("permission denied");
        case Refusal::directory: return refuse("a directory, not a file");
        case Refusal::fifo: return refuse("a FIFO, not a file");
        case Refusal::notPlain: return refuse("not a plain file");
        // maxFileBytes is 16 << 20, so the shift back gives "larger than 16 MiB" and follows the
        // constant if it changes.
        case Refusal::tooLarge: return refuse("larger than " + std::to_string(maxFileBytes >> 20) + " MiB");
        case Refusal::failed: return refuse(f.error);
    }
    r.text = f.text;
    r.status = FileRead::Status::read;
    return r;
}

}  // namespace callfiles
