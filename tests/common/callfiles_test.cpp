// The call-sign help's files: the call database's lines, the call history's header forms and
// bad lines, the history merge tallyup writes, and what the reader refuses.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "common/callfiles.h"
#include "common/callsearch.h"
#include "common/logfiles.h"
#include "tests/support/tempdir.h"

using testing_support::TempDir;

namespace {

std::string joined(const std::vector<std::string>& v) {
    std::string out;
    for (const std::string& s : v) out += (out.empty() ? "" : " ") + s;
    return out;
}

constexpr int NS = logfiles::NS, NB = logfiles::NB, PE = logfiles::PE, ON = logfiles::ON;

}  // namespace

TEST(CallDatabase, OneCallALineCommentsAndBadLinesCounted) {
    struct Case {
        const char* text;
        const char* calls;
        int bad;
    } cases[] = {
        {"", "", 0},
        {"# comment\nVE3ABC\n", "VE3ABC", 0},
        {"ve3abc\r\n  W1AW  \r\n\r\n", "VE3ABC W1AW", 0},  // letter case, blanks, CR LF, blank lines
        {"VE3ABC\nVE3ABC\nK1ABC", "K1ABC VE3ABC", 0},      // sorted, each once; no line end at the end
        {"VE3 ABC\nABCDEF\n12\nVE7QQ/P\n", "VE7QQ/P", 3},  // a blank inside, no digit, too short
        {"  # indented comment\nDL1ABC", "DL1ABC", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        callfiles::Database d = callfiles::parseDatabase(c.text);
        EXPECT_EQ(joined(d.calls), c.calls);
        EXPECT_EQ(d.badLines, c.bad);
    }
}

TEST(CallHistory, HeaderFormsNameTheColumns) {
    struct Case {
        const char* text;
        const char* call;  // looked up
        const char* name;
        int province;      // -1: none
        const char* userText;
        int bad;
    } cases[] = {
        {"!!Order!!,Call,Name,State,UserText\nVE1AAA,Anne,NS,Halifax\n", "VE1AAA", "Anne", NS, "Halifax", 0},
        // semicolons, no marker, the province under Sect, columns in another order
        {"Sect;Name;Call\nPEI;Bob;ve1bbb\n", "VE1BBB", "Bob", PE, "", 0},
        {"# made up\r\n\r\nCall,Exch1,Name\r\nVE9QRS,NB,Quinn\r\n", "VE9QRS", "Quinn", NB, "", 0},
        // State named but empty on this line: the next province column that names one counts
        {"!!Order!!,Call,State,Exch1\nVE1AAA,,NB\n", "VE1AAA", "", NB, "", 0},
        // a serial number or a state elsewhere is no province, and is never offered
        {"!!Order!!,Call,Exch1\nW1XYZ,123\n", "W1XYZ", "", -1, "", 0},
        // quotes keep a separator in the field; a quote is written twice
        {"Call,Name,State\nVE3ABC,\"Smith, \"\"Jo\"\"\",ON\n", "VE3ABC", "Smith, \"Jo\"", ON, "", 0},
        // lines without a call sign where the Call column is, and the last line of a call wins
        {"Call,Name\n,nobody\nVE3 ABC,blank\nVE3XYZ,first\nVE3XYZ,second\n", "VE3XYZ", "second", -1, "", 2},
        // bytes a screen must not get
        {"Call,Name\nVE3XYZ,Jos\xc3\xa9\x1b[2J\n", "VE3XYZ", "Jos???[2J", -1, "", 0},
        // a quote inside a field is a character; a line whose quote is never closed is bad
        {"Call,Name,State\nVE3XYZ,Jo \"X\" Smith,ON\nVE1AAA,\"Anne,NS\n", "VE3XYZ", "Jo \"X\" Smith", ON, "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        callfiles::History h = callfiles::parseHistory(c.text);
        EXPECT_EQ(h.problem, "");
        EXPECT_EQ(h.badLines, c.bad);
        const callfiles::HistoryEntry* e = h.find(c.call);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->name, c.name);
        EXPECT_EQ(e->province, c.province);
        EXPECT_EQ(e->userText, c.userText);
    }
    callfiles::History none = callfiles::parseHistory("!!Order!!,Name,State\nAnne,NS\n");
    EXPECT_EQ(none.problem, "its first line names no Call column");
    EXPECT_TRUE(none.entries.empty());
    // A column after a quote that is not closed could not be told apart from the quote's text.
    EXPECT_EQ(callfiles::parseHistory("Call,\"Name,State\nVE1AAA,Anne,NS\n").problem,
              "its first line has a quote that is not closed");
    EXPECT_EQ(callfiles::parseHistory("# only a comment\n").problem, "");
}

TEST(CallHistory, TheContestDirectorysLineCountsOverTheUsers) {
    callfiles::History contest = callfiles::parseHistory("Call,Name,State\nVE1AAA,Anne,NB\n");
    callfiles::History user = callfiles::parseHistory("Call,Name,State\nVE1AAA,Old,NS\nVE1BBB,Bob,PEI\nx,y\n");
    callfiles::History both = callfiles::overlay(contest, user);
    ASSERT_EQ(both.entries.size(), 2u);
    EXPECT_EQ(both.find("VE1AAA")->province, NB);
    EXPECT_EQ(both.find("VE1AAA")->name, "Anne");
    EXPECT_EQ(both.find("VE1BBB")->province, PE);
    EXPECT_EQ(both.badLines, 1);
}

TEST(CallHistory, MergeGivesEachCallItsNewestProvinceAndKeepsTheRest) {
    struct Case {
        const char* what;
        std::string existing;
        std::vector<callfiles::WorkedProvince> worked;
        std::string merged;
        int added, updated;
    } cases[] = {
        {"a new file", "", {{"VE3XYZ", ON}, {"VE1AAA", NS}},
         "!!Order!!,Call,Name,State,UserText\nVE1AAA,,NS,\nVE3XYZ,,ON,\n", 2, 0},
        {"a line updated, other columns, comments and bad lines kept",
         "# mine\r\n!!Order!!,Call,Name,State,UserText\r\nVE1AAA,\"Anne, Jo\",NB,club\r\nbad line\r\nVE3XYZ,X,ON,\r\n",
         {{"VE1AAA", NB}, {"VE1AAA", NS}, {"VE3XYZ", ON}},
         "# mine\r\n!!Order!!,Call,Name,State,UserText\r\nVE1AAA,\"Anne, Jo\",NS,club\r\nbad line\r\nVE3XYZ,X,ON,\r\n",
         0, 1},
        {"no province column: a State column", "Call;Name\nVE1AAA;Anne\n", {{"VE1AAA", PE}, {"VE9QRS", NB}},
         "Call;Name;State\nVE1AAA;Anne;PE\nVE9QRS;;NB\n", 1, 1},
        {"the province under Exch1", "!!Order!!,Call,Exch1\nve1aaa,NB\n", {{"VE1AAA", NS}},
         "!!Order!!,Call,Exch1\nve1aaa,NS\n", 0, 1},
        {"a contact without a province changes nothing", "Call,State\nVE1AAA,NS\n", {{"W1AW", -1}},
         "Call,State\nVE1AAA,NS\n", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        callfiles::Merged m = callfiles::mergeHistory(c.existing, c.worked);
        EXPECT_EQ(m.problem, "");
        EXPECT_EQ(m.text, c.merged);
        EXPECT_EQ(m.added, c.added);
        EXPECT_EQ(m.updated, c.updated);
        // What was written reads back with each call's newest province.
        std::map<std::string, int> newest;
        for (const callfiles::WorkedProvince& w : c.worked)
            if (w.province >= 0) newest[w.call] = w.province;
        callfiles::History back = callfiles::parseHistory(m.text);
        for (const auto& [call, province] : newest) {
            ASSERT_NE(back.find(call), nullptr) << call;
            EXPECT_EQ(back.find(call)->province, province) << call;
        }
    }
    callfiles::Merged refused = callfiles::mergeHistory("Name,State\nAnne,NS\n", {{"VE1AAA", NS}});
    EXPECT_EQ(refused.problem, "its first line names no Call column");
    EXPECT_EQ(refused.text, "Name,State\nAnne,NS\n");
    // A line whose quote is not closed is left as it is, and its call gets a line of its own.
    callfiles::Merged open = callfiles::mergeHistory("Call,Name\nVE1AAA,\"Anne\n", {{"VE1AAA", NS}});
    EXPECT_EQ(open.text, "Call,Name,State\nVE1AAA,\"Anne\nVE1AAA,,NS\n");
}

TEST(CallFileReading, MissingIsNothingAndWhatIsNoPlainFileIsRefusedInWords) {
    TempDir dir;
    EXPECT_EQ(callfiles::readFile(dir.path(), "MASTER.SCP").status, callfiles::FileRead::Status::missing);

    dir.write("master.scp", "VE3ABC\n");  // any letter case
    callfiles::FileRead r = callfiles::readFile(dir.path(), "MASTER.SCP");
    EXPECT_EQ(r.status, callfiles::FileRead::Status::read);
    EXPECT_EQ(r.text, "VE3ABC\n");

    // A symbolic link to a plain file is followed (the file is only read); one to nothing is not.
    TempDir elsewhere;
    elsewhere.write("calls", "W1AW\n");
    std::filesystem::create_symlink(elsewhere.file("calls"), dir.file("history.csv"));
    r = callfiles::readFile(dir.path(), "history.csv");
    EXPECT_EQ(r.status, callfiles::FileRead::Status::read);
    EXPECT_EQ(r.text, "W1AW\n");

    struct Case {
        const char* name;
        const char* why;
    } cases[] = {{"adir", "a directory, not a file"},
                 {"afifo", "a FIFO, not a file"},
                 {"large", "larger than 16 MiB"},
                 {"dangling", "a link to a file that is not there"}};
    std::filesystem::create_directory(dir.file("adir"));
    ASSERT_EQ(::mkfifo(dir.file("afifo").c_str(), 0600), 0);
    dir.write("large", "");
    std::filesystem::resize_file(dir.file("large"), callfiles::maxFileBytes + 1);
    std::filesystem::create_symlink(dir.file("nowhere"), dir.file("dangling"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto start = std::chrono::steady_clock::now();
        r = callfiles::readFile(dir.path(), c.name);
        EXPECT_EQ(r.status, callfiles::FileRead::Status::refused);
        EXPECT_EQ(r.why, c.why);
        EXPECT_TRUE(r.text.empty());
        // A FIFO without a writer would hold up a reader that waited for one.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    }
}

TEST(CallSet, PartialWildcardAndOneAway) {
    callsearch::CallSet index;
    for (const char* c : {"VE3ABC", "VE3ABD", "VA3ABC", "VE3XYZ", "K1ABC", "VE3AB", "VE3AAB", "W1AW"}) index.add(c);
    EXPECT_EQ(index.add("VE3ABD"), 1);  // a call added again keeps its number
    EXPECT_EQ(index.size(), 8);
    EXPECT_EQ(index.find("VE3XYZ"), 3);
    EXPECT_EQ(index.find("VE3XY"), -1);

    auto calls = [&](const std::vector<int>& ids) {
        std::vector<std::string> out;
        for (int id : ids) out.push_back(std::string(index.call(id)));
        return joined(out);
    };
    struct Partial {
        const char* pattern;
        size_t limit;
        const char* calls;
        bool more;
    } partial[] = {
        {"ABC", 10, "VE3ABC VA3ABC K1ABC", false},
        {"3AB", 10, "VE3ABC VE3ABD VA3ABC VE3AB", false},
        {"3AB", 2, "VE3ABC VE3ABD", true},
        {"V?3ABC", 10, "VE3ABC VA3ABC", false},
        {"?1A?", 10, "K1ABC W1AW", false},  // a wildcard in every three: every call is looked at
        {"ZZZ", 10, "", false},
        {"AB", 10, "", false},  // fewer than three characters
    };
    callsearch::CallSet searchable = index;  // the same calls in their frozen tables
    searchable.freeze();
    for (const Partial& p : partial) {
        SCOPED_TRACE(p.pattern);
        for (const callsearch::CallSet* in : {&index, &searchable}) {
            bool more = false;
            EXPECT_EQ(calls(in->containing(p.pattern, p.limit, &more)), p.calls);
            EXPECT_EQ(more, p.more);
        }
    }
    // The calls one away the same, whether they are looked up one by one, in the dropped forms
    // of a frozen set, or in both (calls added after the freeze).
    callsearch::CallSet frozen = index, mixed;
    frozen.freeze();
    for (const char* c : {"VE3ABC", "VE3ABD", "VA3ABC", "VE3XYZ"}) mixed.add(c);
    mixed.freeze();
    for (const char* c : {"K1ABC", "VE3AB", "VE3AAB", "W1AW", "VE3XXYZ"}) mixed.add(c);
    frozen.add("VE3XXYZ");
    index.add("VE3XXYZ");
    struct Near {
        const char* typed;
        const char* found;  // call@position of the difference, in the order added
    } near[] = {
        {"VE3ABX", "VE3ABC@5 VE3ABD@5 VE3AB@5"},  // changed, changed, dropped at the end
        {"VE3AC", "VE3ABC@4 VE3AB@4"},            // added; changed
        {"VE3XXYZ", "VE3XYZ@3"},                  // the doubled letter dropped, listed once
        {"VE3XYZ", "VE3XXYZ@4"},                  // a doubled letter added, marked at its second
        {"VA3ABD", "VE3ABD@1 VA3ABC@5"},
        {"W1AW", ""},                             // the call itself is no neighbour
    };
    for (const Near& n : near) {
        SCOPED_TRACE(n.typed);
        for (const callsearch::CallSet* in : {&index, &frozen, &mixed}) {
            std::vector<std::string> found;
            for (callsearch::Neighbour x : in->oneAway(n.typed, 10))
                found.push_back(std::string(in->call(x.id)) + "@" + std::to_string(x.at));
            EXPECT_EQ(joined(found), n.found) << (in == &index ? "looked up" : in == &frozen ? "frozen" : "mixed");
        }
    }
}
