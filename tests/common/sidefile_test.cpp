// The side file: its lines written and read back, what a reader passes over, and the append
// that a write cut short must not spoil.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "common/sidefile.h"
#include "tests/support/tempdir.h"

using namespace sidefile;
using testing_support::TempDir;
using namespace std::string_literals;

namespace {

Entry entry(std::string call, std::string id = "0123456789abcdef0123456789abcdef") {
    Entry e;
    e.call = std::move(call);
    e.utc = "2026-07-01T18:05:09Z";
    e.rev = "1782929109000";
    e.id = std::move(id);
    e.state = std::string(live);
    return e;
}

std::string header() { return std::string(firstLine) + "\n"; }

}  // namespace

TEST(SideFile, EveryValueComesBackAsWritten) {
    Entry odd = entry("VE3/A=B%C");
    odd.utc = "";  // left out, and empty again when read
    odd.state = "erased";
    odd.repaired = "1";
    odd.mode = "PKTUSB";
    Entry bytes = entry("A B\tC"s + '\0' + "\x7f\x80\xff" + "\r\n");
    Entry newer = entry("K1A");
    newer.others = {{"power", "0042"}, {"antenna", "dipole 40"}, {"x%y", ""}, {"power", "again"}};
    const std::vector<std::pair<int, Entry>> cases = {{1, entry("VE3ABC")}, {2, odd}, {99999, bytes}, {100000, newer}};
    SideLog log;
    for (const auto& [n, e] : cases) {
        const std::string line = encodeLine(n, e);
        SCOPED_TRACE(line);
        ASSERT_TRUE(line.ends_with('\n'));
        // Nothing raw but the blanks between items.
        for (char c : line.substr(0, line.size() - 1)) EXPECT_TRUE((c > 0x20 && c < 0x7f) || c == ' ');
        std::optional<Line> back = decodeLine(std::string_view(line).substr(0, line.size() - 1));
        ASSERT_TRUE(back);
        EXPECT_EQ(back->n, n);
        EXPECT_EQ(back->entry, e);
        log.put(n, e);
    }
    EXPECT_EQ(encodeLine(2, odd), "2 call=VE3/A%3DB%25C rev=1782929109000 id=0123456789abcdef0123456789abcdef "
                                  "state=erased repaired=1 mode=PKTUSB\n");
    const std::string newerLine = encodeLine(100000, newer);
    EXPECT_EQ(newerLine.substr(newerLine.find("state=")), "state=live power=0042 antenna=dipole%2040 x%25y= power=again\n");

    Result<Reading> r = parse(encode(log));
    ASSERT_TRUE(r.ok());
    EXPECT_TRUE(r.value.compact);
    EXPECT_EQ(r.value.log, log);
}

TEST(SideFile, ReadersPassOverATornLastLineAndWhatIsNoSideLine) {
    const std::string one = encodeLine(1, entry("VE3AAA"));
    const std::string two = encodeLine(2, entry("VE3BBB"));
    const std::string twoAgain = encodeLine(2, entry("VE3CCC"));
    struct Case {
        const char* name;
        std::string bytes;
        FileError error;
        std::vector<std::string> calls;  // by record number from 1; "" for none
        bool compact;
    };
    const std::vector<Case> cases = {
        {"empty", "", FileError::none, {}, true},
        {"the first line alone", header(), FileError::none, {}, true},
        {"two lines", header() + one + two, FileError::none, {"VE3AAA", "VE3BBB"}, true},
        {"a last line cut short", header() + one + two.substr(0, 20), FileError::none, {"VE3AAA"}, false},
        {"cut short after its last item", header() + one + two.substr(0, two.size() - 1), FileError::none, {"VE3AAA"}, false},
        {"the first line cut short", header().substr(0, 6), FileError::none, {}, false},
        {"the last line of a record wins", header() + one + two + twoAgain, FileError::none, {"VE3AAA", "VE3CCC"}, false},
        {"lines in any order", header() + two + one, FileError::none, {"VE3AAA", "VE3BBB"}, true},
        {"CR LF line ends", header() + "1 call=VE3AAA\r\n", FileError::none, {"VE3AAA"}, false},
        {"no record number", header() + "call=VE3AAA\n" + two, FileError::none, {"", "VE3BBB"}, false},
        {"record 0", header() + "0 call=VE3AAA\n" + two, FileError::none, {"", "VE3BBB"}, false},
        {"beyond the last record", header() + "100001 call=VE3AAA\n", FileError::none, {}, false},
        {"an item without =", header() + "1 call\n", FileError::none, {}, false},
        {"a bad escape", header() + "1 call=VE3%G0\n" + "1 call=VE3%4\n", FileError::none, {}, false},
        {"a raw byte beyond ASCII", header() + "1 call=VE3\xe9\n", FileError::none, {}, false},
        {"another version", "kestrel-qsd 2\n" + one, FileError::badData, {}, true},
        {"no first line", one + two, FileError::badData, {}, true},
        {"binary bytes", "\x00\x01\xff\n"s + one, FileError::badData, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Result<Reading> r = parse(c.bytes);
        EXPECT_EQ(r.error, c.error);
        if (!r.ok()) continue;
        EXPECT_EQ(r.value.compact, c.compact);
        EXPECT_EQ(r.value.log.end(), c.calls.empty() ? 0 : static_cast<int>(c.calls.size()) + 1);
        for (size_t i = 0; i < c.calls.size(); ++i) {
            const std::optional<Entry> e = r.value.log.at(static_cast<int>(i) + 1);
            EXPECT_EQ(e ? e->call : "", c.calls[i]) << "record " << i + 1;
        }
    }
}

// A line appended after a write cut short starts on a line of its own: the part line goes,
// since a reader would take it and the new line run together for one line. The undo takes the
// file back to where the line began.
TEST(SideFile, AnAppendedLineNeverRunsOnFromAPartLine) {
    const std::string one = encodeLine(1, entry("VE3AAA"));
    const std::string two = encodeLine(2, entry("VE3BBB"));
    struct Case {
        const char* name;
        std::string before;  // the file; "-" for none
        std::string after;
        std::string undone;  // after the undo; "-" for none
    };
    const std::vector<Case> cases = {
        {"no file", "-", header() + two, "-"},
        {"an empty file", "", header() + two, "-"},
        {"the first line cut short", "kestrel-q", header() + two, "-"},
        {"whole lines", header() + one, header() + one + two, header() + one},
        {"a part line", header() + one + "2 call=VE3Z", header() + one + two, header() + one},
        {"a long part line", header() + one + "2 call=" + std::string(9000, 'X'), header() + one + two, header() + one},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir d;
        if (c.before != "-") d.write("40CW.QSD", c.before);
        uint64_t at = 0;
        ASSERT_EQ(append(d.path(), "40CW.BND", 2, entry("VE3BBB"), at), FileError::none);
        EXPECT_EQ(d.read("40CW.QSD"), c.after);
        Result<Reading> r = read(d.path(), "40CW.BND");
        ASSERT_TRUE(r.ok());
        ASSERT_TRUE(r.value.log.at(2));
        EXPECT_EQ(r.value.log.at(2)->call, "VE3BBB");

        ASSERT_EQ(cutBack(d.path(), "40CW.BND", at), FileError::none);
        EXPECT_EQ(d.has("40CW.QSD") ? d.read("40CW.QSD") : "-", c.undone);
    }
}

// A revision is the clock's milliseconds, but never lower than one before it of the record
// number or of the contact, whatever the clock says.
TEST(SideFile, RevisionsOnlyGrow) {
    const Entry line = entry("VE3AAA");  // revision 1782929109000
    Entry higher = line;
    higher.rev = "1782929200000";
    Entry unreadable = line;
    unreadable.rev = "12x";
    EXPECT_EQ(changed(line, "VE3AAB", std::nullopt, 1782929300000).rev, "1782929300000");
    EXPECT_EQ(changed(line, "VE3AAB", std::nullopt, 1000).rev, "1782929109001");  // the clock set back
    EXPECT_EQ(gone(line, deleted, higher, 1782929109000).rev, "1782929200001");   // the record number's line
    EXPECT_EQ(saved("K1A", "", false, higher, 5).rev, "1782929200001");
    EXPECT_EQ(saved("K1A", "", false, unreadable, 5).rev, "5");
}

// A file's lines are checked in one pass as they are read and decoded only when asked for: every
// line the check takes is one the decoder takes, with the same entry, and every line it passes
// over is one the decoder refuses. Lines of the bytes that matter, in random order.
TEST(SideLines, ReadingAsWrittenAgreesWithTheDecoder) {
    const std::string alphabet = "ab=%% 4F\tc\x80id=rev=";
    std::mt19937 random(29);
    for (int i = 0; i < 20000; ++i) {
        std::string items;
        const size_t length = random() % 14;
        for (size_t k = 0; k < length; ++k) items += alphabet[random() % alphabet.size()];
        const std::optional<Line> decoded = decodeLine("7 " + items);
        Result<Reading> read = parse(std::string(firstLine) + "\n7 " + items + "\n");
        ASSERT_TRUE(read.ok());
        const std::optional<Entry> held = read.value.log.at(7);
        ASSERT_EQ(held.has_value(), decoded.has_value()) << "\"7" << items << "\"";
        if (held) {
            EXPECT_EQ(*held, decoded->entry) << "\"7" << items << "\"";
        }
        EXPECT_EQ(read.value.compact, decoded.has_value()) << "\"7" << items << "\"";
    }
}
