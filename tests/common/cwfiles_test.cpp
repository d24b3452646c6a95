// The CW messages file, its macros and the remembered speed.
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <string>

#include "common/cwfiles.h"
#include "tests/support/tempdir.h"

using testing_support::TempDir;

namespace {

// For files that must be accepted: applies data over the defaults and returns the result. The
// message reads through bad only when the expectation fails, which is just when bad holds a value.
cwfiles::Messages parsed(std::string_view data) {
    cwfiles::Messages m = cwfiles::defaults();
    auto bad = cwfiles::apply(data, m);
    EXPECT_FALSE(bad) << data << ": line " << bad->line << ": " << bad->what;
    return m;
}

}  // namespace

TEST(CwMessages, MacrosExpandToWhatTheKeyerSends) {
    cwfiles::Context ve3{"ve3xyz", "VE3ABC", "ON", "", ""};
    // A station outside Canada: no province of its own, its 7th and 90th contacts.
    cwfiles::Context w1{"W1AW", "VE3ABC", "", "", "007"};
    cwfiles::Context w1at90{"W1AW", "VE3ABC", "", "", "090"};
    struct Case {
        const char* file;  // over the defaults; empty: the defaults
        int key;
        cwfiles::Context context;
        std::string text;
        std::string problem;  // part of it
    } cases[] = {
        {"", 2, ve3, "CQ TEST VE3XYZ VE3XYZ TEST", ""},
        {"", 3, ve3, "VE3ABC 5NN ON", ""},
        {"", 4, ve3, "TU VE3XYZ", ""},
        {"", 5, ve3, "VE3ABC", ""},
        {"", 6, ve3, "VE3XYZ", ""},
        {"", 7, ve3, "?", ""},
        {"", 3, {"VE3XYZ", "VE3ABC", "ON", "579", ""}, "VE3ABC 57N ON", ""},
        {"", 3, {"VE3XYZ", "", "ON", "", ""}, "5NN ON", ""},  // no call yet: the exchange alone
        {"", 5, {"VE3XYZ", "", "ON", "", ""}, "", ""},        // nothing to send
        {"", 3, {"VE3XYZ", "ve1abc/ve3", "ON", "", ""}, "VE1ABC/VE3 5NN ON", ""},
        {"", 3, {"VE3XYZ", "VE3*A\x1b" "B", "ON", "", ""}, "VE3AB 5NN ON", ""},  // only call-sign characters
        {"PROVINCE = ont", 3, ve3, "VE3ABC 5NN ONT", ""},  // the file's province comes first
        {"F2 = cq {mycall}  {MYCALL}   test", 2, ve3, "CQ VE3XYZ VE3XYZ TEST", ""},
        {"F2 =", 2, ve3, "", ""},
        {"", 2, {"", "VE3ABC", "ON", "", ""}, "", "no operator call"},
        {"", 3, {"VE1XYZ", "VE3ABC", "", "", ""}, "", "PROVINCE"},
        {"", 5, {"", "VE3ABC", "", "", ""}, "VE3ABC", ""},  // a message without those macros needs neither
        {"", 8, ve3, "", ""},
        // The exchange key sends the serial number where the province would go, also when a
        // file gives it the default text; a text of the operator's own is sent as written.
        {"", 3, w1, "VE3ABC 5NN 007", ""},
        {"F3 = {CALL} {RST} {PROV}", 3, w1, "VE3ABC 5NN 007", ""},
        {"F3 = {RST} {SERIAL:CUT}", 3, w1at90, "5NN TNT", ""},
        {"F3 = {RST} {SERIAL} {SERIAL:CUT}", 3, {"W1AW", "", "", "", "1009"}, "5NN 1009 1TTN", ""},
        {"F3 = {CALL} {PROV} {SERIAL}", 3, w1, "", "PROVINCE"},
        {"F4 = TU {SERIAL}", 4, ve3, "", "sends its province"},  // a station in Canada has none
        {"", 3, ve3, "VE3ABC 5NN ON", ""},
    };
    for (const Case& c : cases) {
        cwfiles::Messages m = parsed(c.file);
        cwfiles::Expanded e = cwfiles::expand(m, c.key, c.context);
        EXPECT_EQ(e.text, c.text) << c.file << " F" << c.key;
        if (c.problem.empty())
            EXPECT_TRUE(e.ok()) << e.problem;
        else
            EXPECT_NE(e.problem.find(c.problem), std::string::npos) << e.problem;
    }
}

TEST(CwMessages, ABadLineIsNamedAndNothingOfTheFileIsTaken) {
    struct Case {
        std::string data;
        int line;
        std::string what;  // part of it
    } cases[] = {
        {"F2 CQ TEST", 1, "no \"=\""},
        {"\n# F9 is free\r\nF9 = TEST", 3, "unknown key F9"},
        {"= CQ", 1, "no key"},
        {"F3 = A\nf3 = B", 2, "F3 given twice"},
        {"PROVINCE = ON\nprovince = QC", 2, "PROVINCE given twice"},
        {"F2 = CQ {FOO}", 1, "unknown macro {FOO}"},
        {"F2 = CQ {MYCALL", 1, "{ without }"},
        {"F2 = CQ MYCALL}", 1, "} without {"},
        {"F2 = CQ 50%", 1, "'%' cannot be sent"},
        {"F2 = CQ ^", 1, "'^' cannot be sent"},
        {"F2 = CQ \x1b" "2", 1, "cannot be sent"},
        {"F2 = CQ \xc3\xa9", 1, "cannot be sent"},
        {"F2 = " + std::string(81, 'E'), 1, "longer than 80"},
        {"PROVINCE = O N", 1, "PROVINCE takes"},
        {"PROVINCE = {PROV}", 1, "PROVINCE takes"},
        {"F2 = OK\nF4 = TU\nF6 = {CALLSIGN}", 3, "unknown macro {CALLSIGN}"},
        {"[voice]\nF2 = cq.wav", 1, "unknown section"},
        {"[phone]\nF2 = ../cq.wav", 2, "not a plain file name"},
        {"[phone]\nF2 = .hidden.wav", 2, "not a plain file name"},
        {"[phone]\nF2 = my cq.wav", 2, "not a plain file name"},
        {"[phone]\nPROVINCE = ON", 2, "PROVINCE belongs before [phone]"},
        {"[phone]\nF3 = a.wav\nF3 = b.wav", 3, "F3 given twice in [phone]"},
        {"[phone]\nF2 = cq.wav\n[cw]\nF2 = CQ {FOO}", 4, "unknown macro {FOO}"},
    };
    for (const Case& c : cases) {
        cwfiles::Messages m = cwfiles::defaults();
        auto bad = cwfiles::apply(c.data, m);
        ASSERT_TRUE(bad) << c.data;
        EXPECT_EQ(bad->line, c.line) << c.data;
        EXPECT_NE(bad->what.find(c.what), std::string::npos) << c.data << " -> " << bad->what;
        EXPECT_EQ(m.keys, cwfiles::defaults().keys) << c.data;
        EXPECT_EQ(m.province, "") << c.data;
        EXPECT_EQ(m.voice, cwfiles::defaults().voice) << c.data;
    }
}

TEST(CwMessages, ThePhoneLinesNameTheRecordingsFoundInTheContestDirectoryThenTheOperators) {
    // A file without a [phone] line reads as it always did, and the keys play f2.wav ... f7.wav.
    cwfiles::Messages old = parsed("F2 = CQ {MYCALL}\n");
    EXPECT_EQ(old.voiceFile(2), "f2.wav");
    EXPECT_EQ(old.voiceFile(7), "f7.wav");
    cwfiles::Messages m = parsed("F2 = TEST {MYCALL}\n[PHONE]\nF2 = CQ-Contest_2.wav\nf4 =\n[cw]\nF3 = {CALL}\n");
    EXPECT_EQ(m.text(2), "TEST {MYCALL}");
    EXPECT_EQ(m.text(3), "{CALL}");
    EXPECT_EQ(m.voiceFile(2), "CQ-Contest_2.wav");
    EXPECT_EQ(m.voiceFile(3), "f3.wav");
    EXPECT_EQ(m.voiceFile(4), "");  // plays nothing
    EXPECT_EQ(m.voiceFile(8), "");

    TempDir user, contest;
    user.write("f3.wav", "x");
    user.write("f5.wav", "x");
    contest.write("f5.wav", "x");
    cwfiles::Messages d = cwfiles::defaults();
    EXPECT_EQ(cwfiles::voicePath(d, 5, user.path(), contest.path()), contest.file("f5.wav"));
    EXPECT_EQ(cwfiles::voicePath(d, 3, user.path(), contest.path()), user.file("f3.wav"));
    EXPECT_EQ(cwfiles::voicePath(d, 2, user.path(), contest.path()), "");
    // A recording goes where the key's is found, else into the operator's directory.
    EXPECT_EQ(cwfiles::recordingPath(d, 5, user.path(), contest.path()), contest.file("f5.wav"));
    EXPECT_EQ(cwfiles::recordingPath(d, 2, user.path(), contest.path()), user.file("f2.wav"));
    EXPECT_EQ(cwfiles::recordingPath(d, 2, "", contest.path()), contest.file("f2.wav"));
    EXPECT_EQ(cwfiles::recordingPath(m, 4, user.path(), contest.path()), "");
    // The file written for the operator still reads, with its [phone] lines as comments.
    EXPECT_EQ(parsed(cwfiles::defaultFileText()).voice, cwfiles::defaults().voice);
}

TEST(CwMessages, TheFileReadsAsWritten) {
    cwfiles::Messages m = parsed(
        "# contest\r\n"
        "   \r\n"
        "  f4 = tu {mycall} =  \r\n"  // "=" in the text is BT
        "F7\t=\tAGN?\r\n"
        "Province = NS\n"
        "F5 = {CALL} (");
    EXPECT_EQ(m.text(4), "TU {MYCALL} =");
    EXPECT_EQ(m.text(7), "AGN?");
    EXPECT_EQ(m.text(5), "{CALL} (");
    EXPECT_EQ(m.province, "NS");
    EXPECT_EQ(m.text(2), cwfiles::defaults().text(2));  // keys the file leaves alone keep theirs
    // A byte-order mark, as some editors write one, is no part of the first line.
    EXPECT_EQ(parsed("\xEF\xBB\xBF" "F2 = CQ").text(2), "CQ");
    // The file written for the operator is the defaults.
    cwfiles::Messages fresh;
    ASSERT_FALSE(cwfiles::apply(cwfiles::defaultFileText(), fresh));
    EXPECT_EQ(fresh.keys, cwfiles::defaults().keys);
}

// Three layers, each over the one before: the defaults, the operator's file, the contest
// directory's file.
TEST(CwMessages, TheContestDirectoryOverridesTheOperatorsFileKeyByKey) {
    TempDir user, contest;
    user.write("cwmessages.txt", "F2 = CQ RAC {MYCALL}\nF4 = TNX {MYCALL}\nPROVINCE = ON\n");
    // F4 stands in both files and the contest's wins; F2 comes from the operator alone, F6 from
    // the contest alone, and F3 from neither. The file name in capitals must be found as well.
    contest.write("CWMESSAGES.TXT", "F4 = TU\nF6 = DE {MYCALL}\n");
    cwfiles::Loaded l = cwfiles::load(user.path(), contest.path());
    EXPECT_TRUE(l.problems.empty());
    EXPECT_EQ(l.messages.text(2), "CQ RAC {MYCALL}");
    EXPECT_EQ(l.messages.text(4), "TU");
    EXPECT_EQ(l.messages.text(6), "DE {MYCALL}");
    EXPECT_EQ(l.messages.text(3), cwfiles::defaults().text(3));
    EXPECT_EQ(l.messages.province, "ON");

    // A bad contest file is named with its line; the operator's file still counts.
    contest.write("CWMESSAGES.TXT", "F4 = TU\nF6 = DE {ME}\n");
    l = cwfiles::load(user.path(), contest.path());
    ASSERT_EQ(l.problems.size(), 1u);
    EXPECT_NE(l.problems[0].find("cwmessages.txt line 2: unknown macro {ME}"), std::string::npos) << l.problems[0];
    EXPECT_NE(l.problems[0].find(contest.path()), std::string::npos) << l.problems[0];
    EXPECT_EQ(l.messages.text(4), "TNX {MYCALL}");

    // No files, no home: the defaults, silently.
    l = cwfiles::load("", TempDir().path());
    EXPECT_TRUE(l.problems.empty());
    EXPECT_EQ(l.messages.keys, cwfiles::defaults().keys);
}

TEST(CwMessages, TheOperatorsFileIsWrittenOnceWithTheDefaults) {
    TempDir home;
    std::string dir = home.file("config/kestrel");
    // Neither config nor kestrel has been made by the test, so this call has to create the
    // directories as well as the file.
    ASSERT_EQ(cwfiles::ensureUserFile(dir), FileError::none);
    cwfiles::Loaded l = cwfiles::load(dir, "");
    EXPECT_TRUE(l.problems.empty());
    EXPECT_EQ(l.messages.keys, cwfiles::defaults().keys);

    home.write("config/kestrel/cwmessages.txt", "F2 = MINE\n");
    // With a file already there the call succeeds and writes nothing, so the operator's own
    // messages outlast later starts.
    ASSERT_EQ(cwfiles::ensureUserFile(dir), FileError::none);
    EXPECT_EQ(home.read("config/kestrel/cwmessages.txt"), "F2 = MINE\n");
}

TEST(CwSpeed, IsRememberedAndAnUnreadableFileGivesNone) {
    TempDir home;
    std::string dir = home.file("state/kestrel");
    // Before the first save there is no file and not even a directory. That is no error to the
    // caller, only no speed.
    EXPECT_EQ(cwfiles::loadSpeed(dir), std::nullopt);
    ASSERT_EQ(cwfiles::saveSpeed(dir, 32), FileError::none);
    EXPECT_EQ(cwfiles::loadSpeed(dir), 32);
    // The second save replaces the first, so the file holds one number and not a history.
    ASSERT_EQ(cwfiles::saveSpeed(dir, 18), FileError::none);
    EXPECT_EQ(cwfiles::loadSpeed(dir), 18);
    // No temporary file is left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 1);

    // Nothing, a word, a negative number, zero, four digits and two numbers: each gives no speed
    // at all, not the part of it that could be read.
    for (const char* junk : {"", "fast\n", "-5\n", "0\n", "1234\n", "25 30\n"}) {
        home.write("state/kestrel/cw-speed", junk);
        EXPECT_EQ(cwfiles::loadSpeed(dir), std::nullopt) << junk;
    }
    // Blanks before the number and a CR LF after it do no harm, so a file edited by hand still
    // counts.
    home.write("state/kestrel/cw-speed", " 40\r\n");
    EXPECT_EQ(cwfiles::loadSpeed(dir), 40);

    EXPECT_EQ(cwfiles::loadSpeed(""), std::nullopt);
    // Without a directory there is nowhere to save; this is reported, while loading from nowhere
    // above just gives none.
    EXPECT_NE(cwfiles::saveSpeed("", 25), FileError::none);
    home.write("plain-file", "x");
    // A plain file stands where a parent directory is needed. This fails for root as well, which a
    // missing permission would not.
    EXPECT_NE(cwfiles::saveSpeed(home.file("plain-file/kestrel"), 25), FileError::none);
}
