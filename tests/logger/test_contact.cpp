// Contacts typed through the keyboard, from the call-sign field to the record on disk.
#include <gtest/gtest.h>

#include <algorithm>

#include "common/sidefile.h"
#include "logger/startup.h"
#include "tests/logger/harness.h"

using namespace testing_support;

namespace {

// A prepared contest directory with the logger run over a key script, ended by ALT Q, Y.
struct Session : LoggerRig {
    std::string file;
    explicit Session(std::string current = "40CW.BND") : file(std::move(current)) {
        writeFreshFileSet(dir, file);
    }
    logger::ExitStatus run() {
        io.press(kb::altQ);
        io.type("Y");
        return logger::startLogger(io);
    }
    logfiles::ContactRecord rec(int n) { return logfiles::readContact(dir.path(), file, n).value; }
    logfiles::PointTally tally() { return logfiles::readPointTally(dir.path(), logfiles::pointFileName(file)).value; }
    int records() { return static_cast<int>(dir.size(file) / logfiles::recordSize); }
    bool heard(double hz) const {
        for (const auto& t : io.tones)
            if (t.hz == hz) return true;
        return false;
    }
};

}  // namespace

TEST(ContactEntry, CanadianOnCwWithFiveEnters) {
    Session s("40CW.BND");
    s.io.type("VE3XYZ\r\r\r\r\r");
    s.run();
    ASSERT_EQ(s.records(), 1);
    std::string expected = std::string("VE3XYZ   ") + "599-ONT    " + "599" + "18:00   " + "        " +
                           std::string("\x0a\x00", 2);
    EXPECT_EQ(s.dir.read("40CW.BND"), expected);
    EXPECT_EQ(s.dir.read("40CW.PNT"), "10,0,0,0,0,0,1,0,0,0,0,0,0,0,1,1,0,1,0,0,\"\",\"\",\"\"\r\n");
}

TEST(ContactEntry, CanadianOnPhoneTakesTheShortReports) {
    Session s("20PH.BND");
    s.io.press(kb::altS);  // sound on, to hear the short sent report accepted
    s.io.type("ve3xyz\r\r\r\r\r");
    s.run();
    auto r = s.rec(1);
    EXPECT_EQ(r.call, "VE3XYZ");
    EXPECT_EQ(r.report, "59-ONT     ");
    EXPECT_EQ(r.sent, "59 ");
    EXPECT_TRUE(s.heard(1000));  // ErrorTone for the two-character sent report
}

TEST(ContactEntry, DxContactNeedsItsSerialNumber) {
    Session s("20CW.BND");
    s.io.type("DL1ABC\r599");
    s.io.idle(2);  // the marker comes on the next pass, the hint on the one after
    s.io.check([](plat::ScriptedPlatform& io) {
        EXPECT_EQ(io.row(11, 30, 34), "599-#");
        EXPECT_EQ(io.row(12, 30, 44), "Need Serial Nbr");
        EXPECT_EQ(io.row(8, 35, 49), "DX contact 0001");
    });
    s.io.type("\r");  // refused: no serial number yet
    s.io.check([](plat::ScriptedPlatform& io) { EXPECT_EQ(io.bells, 1); });
    s.io.type("120\r\r\r");
    s.run();
    auto r = s.rec(1);
    EXPECT_EQ(r.report, "599-#120   ");
    EXPECT_EQ(r.points, 2);
    auto pb = logfiles::readPresentBand(s.dir.path()).value;
    EXPECT_EQ(pb.dxSerial, 2);
    auto t = s.tally();
    EXPECT_EQ(t.points, 2);
    EXPECT_EQ(t.canadianNoRac, 0);
    EXPECT_EQ(t.multipliers, 0);
}

TEST(ContactEntry, Ve1MustCarryAMaritimeProvince) {
    Session s("40CW.BND");
    s.io.type("VE1ABC\r\rON\r");  // 599-ON is refused with the 300 Hz tone
    s.io.check([&s](plat::ScriptedPlatform&) { EXPECT_TRUE(s.heard(300)); });
    s.io.type("\rNS\r\r\r");
    s.io.type("VE1XYZ\r\rPEI\r\r\r");
    s.io.type("VE1QQQ\r\rNF\r\r\r");
    s.run();
    ASSERT_EQ(s.records(), 3);
    EXPECT_EQ(s.rec(1).report, "599-NS     ");
    EXPECT_EQ(s.rec(2).report, "599-PEI    ");
    EXPECT_EQ(s.rec(3).report, "599-NF     ");
    auto t = s.tally();
    EXPECT_EQ(t.province[logfiles::NS], 1);
    EXPECT_EQ(t.province[logfiles::PE], 1);
    EXPECT_EQ(t.province[logfiles::NF], 1);  // the province the report names
    EXPECT_EQ(t.multipliers, 3);
}

// After the province the report takes nothing more: "59-ALB" and then "VE1" typed stays
// "59-ALB"; a province typed over the inserted one, and a VE1's, are taken as far as they name
// one; the call that is no call sign is not taken at all.
TEST(ContactEntry, TheReportTakesNothingAfterTheProvince) {
    Session s("20PH.BND");
    s.io.press(kb::altS);  // sound on, to hear the refusals
    s.io.type("VE6XYZ\r\rVE1\r\r\r");
    s.io.check([&s](plat::ScriptedPlatform& io) {
        EXPECT_EQ(s.records(), 1);
        EXPECT_EQ(s.rec(1).report, "59-ALB     ");
        EXPECT_NE(std::find(io.tones.begin(), io.tones.end(), plat::ToneRecord{400, 3}), io.tones.end()) << "no refusal heard";
    });
    s.io.type("VE3ABC\r59");
    s.io.idle(1);
    s.io.press(kb::backspace, 3);  // "ONT" gives way to "QC", and then no more
    s.io.type("QCX\r\r\r");
    s.io.type("VE1BBB\r\rNBS\r\r\r");
    s.io.type("123\r");  // no call sign: asked again
    s.io.type("VE4ABC\r\r\r\r\r");
    s.run();
    ASSERT_EQ(s.records(), 4);
    EXPECT_EQ(s.rec(2).report, "59-QC      ");
    EXPECT_EQ(s.rec(3).report, "59-NB      ");
    EXPECT_EQ(s.rec(4).call, "VE4ABC");
    EXPECT_EQ(s.tally().province[logfiles::AB], 1);
    EXPECT_EQ(s.tally().province[logfiles::QU], 1);
}

// What one contact counted, then the same taken back by ALT K: the point file as it was and the
// DX serial counter where it stood.
struct Counted {
    std::string call, report;
    int points;
    int province;     // -1: none
    double dxSerial;  // after the save
};

void expectCountedThenTakenBack(Session& s, const std::string& keys, const Counted& c) {
    auto pb = logfiles::readPresentBand(s.dir.path()).value;
    pb.dxSerial = 1;
    ASSERT_EQ(logfiles::writePresentBand(s.dir.path(), pb), FileError::none);
    s.io.type(keys);
    s.io.check([&](plat::ScriptedPlatform&) {
        ASSERT_EQ(s.records(), 1);
        EXPECT_EQ(s.rec(1).call, c.call);
        EXPECT_EQ(logfiles::trimRight(s.rec(1).report), c.report);
        EXPECT_EQ(s.rec(1).points, c.points);
        auto t = s.tally();
        for (int p = 0; p < logfiles::provinceCount; ++p) EXPECT_EQ(t.province[p], p == c.province ? 1 : 0) << p;
        EXPECT_EQ(t.multipliers, c.province >= 0 ? 1 : 0);
        EXPECT_EQ(logfiles::readPresentBand(s.dir.path()).value.dxSerial, c.dxSerial);
    });
    s.io.press(kb::altK);
    s.io.type("Y");
    s.run();
    EXPECT_EQ(s.dir.read(logfiles::pointFileName(s.file)), "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,\"\",\"\",\"\"\r\n");
    EXPECT_EQ(logfiles::readPresentBand(s.dir.path()).value.dxSerial, 1);
}

// A portable station in each mode: the call area of a Canadian prefix (its province text in
// the room the record leaves), DX abroad, maritime mobile; the question asked until answered.
TEST(ContactEntry, PortablePrefixByMode) {
    struct Case {
        const char* file;
        const char* keys;
        Counted counted;
    } cases[] = {
        {"40CW.BND", "VE1ABC/VE3\r\r\r\r\r", {"VE1ABC", "599-ONT/VE3", 10, logfiles::ON, 1}},
        {"40PH.BND", "VE1ABC/VE3\r\r\r\r\r", {"VE1ABC", "59-ONT/VE3", 10, logfiles::ON, 1}},
        {"40CW.BND", "W1AW/VE3\r\r\r\r\r", {"W1AW", "599-ONT/VE3", 10, logfiles::ON, 1}},
        {"40CW.BND", "VE3XYZ/W4\r59912\r\r\r", {"VE3XYZ", "599-#12/W4", 2, -1, 2}},
        {"40CW.BND", "VE1QQ/W4\r59912\r\r\r", {"VE1QQ", "599-#12/W4", 2, -1, 2}},  // no typed province abroad
        {"40PH.BND", "VE1QQ/W4\r5912\r\r\r", {"VE1QQ", "59-#12/W4", 2, -1, 2}},
        {"40CW.BND", "VE1QQ/VE5\r\r\r\r\r", {"VE1QQ", "599-SK/VE5", 10, logfiles::SK, 1}},  // 12 would not fit
        {"40PH.BND", "VE1QQ/VE5\r\r\r\r\r", {"VE1QQ", "59-SASK/VE5", 10, logfiles::SK, 1}},
        {"40CW.BND", "VE3QQ/VO2\r\r\r\r\r", {"VE3QQ", "599-NL/VO2", 10, logfiles::NF, 1}},
        {"40CW.BND", "W1AW/VE0\r5995\r\r\r", {"W1AW", "599-#5/VE0", 10, -1, 1}},  // no DX serial
        {"40PH.BND", "W1AW/VE0\r595\r\r\r", {"W1AW", "59-#5/VE0", 10, -1, 1}},
        {"40CW.BND", "VE3QQ/\r\rVE7\r\r\r\r\r", {"VE3QQ", "599-BC/VE7", 10, logfiles::BC, 1}},  // empty: asked again
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.keys);
        Session s(c.file);
        expectCountedThenTakenBack(s, c.keys, c.counted);
    }
}

// A province typed where contact entry inserted one, or where the operator must type it, for
// each class of call: what is typed is stored, and the multiplier follows it.
TEST(ContactEntry, TypedProvinceByCallClass) {
    struct Case {
        const char* keys;
        Counted counted;
    } cases[] = {
        {"VE3ZZ\r\r\b\b\bQC\r\r\r", {"VE3ZZ", "599-QC", 10, logfiles::QU, 1}},        // typed over ONT
        {"VE2AB\r\r\b\bQC\r\r\r", {"VE2AB", "599-QC", 10, logfiles::QU, 1}},           // RAC's for PQ
        // A typo is not taken past where it names no province; the call area counts.
        {"VE4QQ\r\r\b\b\bMNA\r\r\r", {"VE4QQ", "599-MA", 10, logfiles::MB, 1}},
        {"VE3RAC\r\r\b\b\bON\r\r\r", {"VE3RAC", "599-ON", 20, logfiles::ON, 1}},      // a RAC station
        {"VE1BNL\r\rNL\r\r\r", {"VE1BNL", "599-NL", 10, logfiles::NF, 1}},               // VE1: RAC's spellings
        {"VE1AB\r\rPE\r\r\r", {"VE1AB", "599-PE", 10, logfiles::PE, 1}},
        {"VE1AB\r\rNFLD\r\r\r", {"VE1AB", "599-NFLD", 10, logfiles::NF, 1}},
        {"CK2ABC\r2\r\r\b\bQC\r\r\r", {"CK2ABC", "599-QC", 10, logfiles::QU, 1}},     // a special prefix
        {"VO5AB\r9\r\r\b\b\b\bNL\r\r\r", {"VO5AB", "599-NL", 10, logfiles::NF, 1}},  // choice 9 types it
        {"VE1AB/VE3\r\r\b\b\bQC\r\r\r", {"VE1AB", "599-QC/VE3", 10, logfiles::QU, 1}}, // portable
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        Session s("40CW.BND");
        expectCountedThenTakenBack(s, c.keys, c.counted);
    }
}

TEST(ContactEntry, DupeIsShownAndNothingIsWritten) {
    Session s("40CW.BND");
    s.io.type("VE3XYZ\r\r\r\r\r");
    s.io.type("VE3XYZ\r");
    s.io.check([](plat::ScriptedPlatform& io) {
        EXPECT_EQ(io.row(10, 41, 50), "<<D U P E ");
        EXPECT_EQ(io.row(10, 20, 25), "VE3XYZ");
    });
    s.io.type("x");  // the key after the dupe is discarded
    s.io.type("VE3XYZ/");  // and the "/" layout
    s.io.check([](plat::ScriptedPlatform& io) { EXPECT_EQ(io.row(10, 41, 50), "<<D U P E "); });
    s.io.type("x");
    s.run();
    EXPECT_EQ(s.records(), 1);
    EXPECT_EQ(s.tally().contacts, 1);
}

// A portable station is its own call: VE7ABC/VE3 is no dupe of VE3ABC, whose call area it took,
// and a dupe of itself.
TEST(ContactEntry, APortableStationIsADupeOfItsOwnCallOnly) {
    Session s("40CW.BND");
    s.io.type("VE3ABC\r\r\r\r\r");
    s.io.type("VE7ABC/VE3\r\r\r\r\r");
    s.io.type("VE7ABC/");
    s.io.check([](plat::ScriptedPlatform& io) {
        EXPECT_EQ(io.row(10, 41, 50), "<<D U P E ");
        EXPECT_NE(io.row(10).find("VE7ABC"), std::string::npos);
    });
    s.io.type("x");
    s.run();
    ASSERT_EQ(s.records(), 2);
    EXPECT_EQ(s.rec(2).call, "VE7ABC");
    EXPECT_EQ(logfiles::trimRight(s.rec(2).report), "599-ONT/VE3");
    EXPECT_EQ(s.tally().province[logfiles::ON], 2);
}

TEST(ContactEntry, TypedTimesWithClockOn) {
    Session s("40CW.BND");
    s.io.type("CLOCKON\r");
    s.io.type("VE3AAA\r\r\r\r\r");  // this contact still takes the clock's time
    s.io.type("2360\r");            // minutes above 59: refused with the bell
    s.io.check([](plat::ScriptedPlatform& io) { EXPECT_EQ(io.bells, 1); });
    s.io.press(kb::ctrlX);          // the time field again, empty
    s.io.type("1230\r");
    s.io.type("VE3BBB\r\r\r\r\r");
    s.io.type("1231\r");  // the time of the next contact comes first
    s.io.type("CLOCKOFF\r");
    s.io.type("VE3CCC\r\r\r\r\r");
    s.io.type("VE3DDD\r\r\r\r\r");
    s.run();
    EXPECT_EQ(s.rec(1).time, "18:00   ");
    EXPECT_EQ(s.rec(2).time, "12:30   ");
    EXPECT_EQ(s.rec(3).time, "12:31   ");
    EXPECT_EQ(s.rec(4).time, "18:00   ");
    // The side lines say which times were typed, so that tallyup does not date those by the save.
    const sidefile::SideLog side = sidefile::read(s.dir.path(), s.file).value.log;
    for (int n = 1; n <= 4; ++n) {
        ASSERT_TRUE(side.at(n));
        EXPECT_EQ(side.at(n)->utc, "2026-07-01T18:00:00Z");
        EXPECT_EQ(side.at(n)->typed, n == 2 || n == 3 ? "1" : "") << "record " << n;
    }
}

TEST(EntryLine, FullFieldBackspaceAndWipes) {
    Session s("40CW.BND");
    s.io.press(kb::altS);
    s.io.type("ABCDEFGH1");
    s.io.check([](plat::ScriptedPlatform& io) {
        EXPECT_EQ(io.row(11, 20, 28), "ABCDEFGH1");
        EXPECT_EQ(io.cell(11, 29).ch, 17);  // the full-field marker
    });
    s.io.type("Z");  // a tenth character only clicks
    s.io.check([&s](plat::ScriptedPlatform& io) {
        EXPECT_TRUE(s.heard(300));
        EXPECT_EQ(io.row(11, 20, 28), "ABCDEFGH1");
    });
    s.io.press(kb::backspace, 9);
    s.io.check([](plat::ScriptedPlatform& io) {
        EXPECT_EQ(io.cell(11, 20).ch, 16);
        EXPECT_EQ(io.row(11, 21, 27), ".......");
    });
    s.io.press(kb::backspace);  // on an empty field: a key without meaning
    s.io.check([&s](plat::ScriptedPlatform&) { EXPECT_TRUE(s.heard(400)); });
    s.io.type("VE3AAA");
    s.io.press(kb::altW);  // abandons the text
    s.io.type("VE3BBB\r599");
    s.io.press(kb::ctrlW);  // wipes the received report: asked again
    s.io.type("579\r\r\r");
    s.run();
    ASSERT_EQ(s.records(), 1);
    EXPECT_EQ(s.rec(1).call, "VE3BBB");
    EXPECT_EQ(s.rec(1).report, "579-ONT    ");
}

TEST(TypedCommands, OnlyTheExactWordsAreCommands) {
    Session s("40CW.BND");
    s.io.press(kb::altS);
    s.io.type("ERASE\r");      // no digit: the error tone, and the call field again
    s.io.type("ERASEALLX\r");
    s.io.type("CLOCKONN\r");
    s.run();
    EXPECT_TRUE(s.dir.has("Presband.dat"));
    EXPECT_EQ(s.records(), 0);
    int errors = 0;
    for (const auto& t : s.io.tones) errors += t.hz == 1000 && t.ticks == 4;
    EXPECT_EQ(errors, 3);
}

// Each pass prints the report prompt before the half-hour reminder, so on row 10, which both
// use, the reminder is what the operator sees.
TEST(EntryLine, HalfHourReminderStandsOverTheReportPrompt) {
    Session s("20PH.BND");  // the rig's clock reads 18:00:00, inside the reminder's ten seconds
    s.io.type("VE3XYZ\r59");
    s.io.idle(2);
    s.io.check([](plat::ScriptedPlatform& io) {
        EXPECT_EQ(io.row(11, 30, 35), "59-ONT");  // past the report part: the prompt is due
        EXPECT_EQ(io.row(10, 5, 48), "Time to check for CW. Press <HOME> to switch");
        EXPECT_EQ(io.cell(10, 48).fg, 30);
        EXPECT_EQ(io.bells, 2);  // once in the call field, once in this one, with the sound off
    });
    s.io.type("\r\r\r");
    s.run();
    ASSERT_EQ(s.records(), 1);
    EXPECT_EQ(s.rec(1).report, "59-ONT     ");
}

// The sent report of a CW log is past its report part only when full: the prompt that says
// Enter will take it comes with the third character, not before.
TEST(EntryLine, SentReportPromptComesWithTheFullReport) {
    Session s("40CW.BND");  // a CW log: no half-hour reminder on row 10
    s.io.type("VE3XYZ\r\r\r57");
    s.io.idle();
    s.io.check([](plat::ScriptedPlatform& io) {
        EXPECT_EQ(io.row(10, 10, 51), "SENT RST:<ENTER> for 599 or enter manually");
    });
    s.io.type("9");
    s.io.idle();
    s.io.check([](plat::ScriptedPlatform& io) {
        EXPECT_EQ(io.row(10, 10, 52), "   <ENTER> = OK    <CTR> W to wipe RST     ");
        EXPECT_EQ(io.cell(10, 13).fg, 15);
    });
    s.io.type("\r");
    s.run();
    ASSERT_EQ(s.records(), 1);
    EXPECT_EQ(s.rec(1).sent, "579");
}

// A wipe that leaves "#" behind asks the received report again; the report typed then is the
// one stored, not thrown away for the wipe before it.
TEST(EntryLine, ReportTypedAfterAWipedSerialMarkerIsKept) {
    Session s("20CW.BND");
    s.io.type("DL1ABC\r599");
    s.io.idle(2);  // "-#" comes on the next pass
    s.io.press(kb::ctrlX);
    s.io.type("579");
    s.io.idle(2);
    s.io.type("12\r\r\r");
    s.run();
    ASSERT_EQ(s.records(), 1);
    EXPECT_EQ(s.rec(1).call, "DL1ABC");
    EXPECT_EQ(s.rec(1).report, "579-#12    ");
    EXPECT_EQ(s.rec(1).sent, "599");
}

// A paste is text for the field it lands in, and nothing more: the call field takes the letters
// and digits, and letters where the signal report belongs give the tone instead of the report
// help. Enter, the ALT keys and "/" come only from the keyboard.
TEST(ContactEntry, APasteFillsTheFieldsAsText) {
    Session s("20CW.BND");
    s.io.paste("ve3xyz");
    s.io.check([](plat::ScriptedPlatform& io) { EXPECT_EQ(io.row(11, 20, 25), "VE3XYZ"); });
    s.io.type("\r");
    s.io.paste("ont579");
    s.io.check([](plat::ScriptedPlatform& io) {
        EXPECT_EQ(io.row(11, 30, 36), "579-ONT");
        EXPECT_EQ(io.row(16, 25, 55).find("HELP"), std::string::npos) << "the report help was opened";
    });
    s.io.type("\r");
    s.io.paste("5790");  // one more than the field holds
    s.io.type("\r");
    s.run();
    ASSERT_EQ(s.records(), 1);
    EXPECT_EQ(s.rec(1).call, "VE3XYZ");
    EXPECT_EQ(s.rec(1).report, "579-ONT    ");
    EXPECT_EQ(s.rec(1).sent, "579");
}

// ALT O abandons the contact in progress; the sign-in field it opens takes a call as typed, free
// of the report field's rules (report help, serial marker, province) it was pressed in.
TEST(EntryLine, SignInFromAReportFieldTakesTheWholeCall) {
    for (const char* call : {"DL1ABC", "VE3XYZ"}) {
        SCOPED_TRACE(call);
        Session s("20CW.BND");
        s.io.type(std::string(call) + "\r");
        s.io.press(kb::altO);
        s.io.type("VE7OP");
        s.io.idle(2);
        s.io.type("\r");
        s.run();
        EXPECT_EQ(logfiles::readPresentBand(s.dir.path()).value.operatorCall, "VE7OP");
        EXPECT_NE(s.dir.read("Operator.dat").find("\"VE7OP\""), std::string::npos);
        EXPECT_EQ(s.records(), 0);
    }
}

// A portable call refused for its short base call is gone: the call typed next is taken with all
// its letters, analysed and stored as itself.
TEST(EntryLine, CallAfterARefusedPortableCallStartsClean) {
    Session s("20CW.BND");
    s.io.type("A1/W4\r");  // base call A1: shorter than 3, the call field again
    s.io.type("VE3XYZ");
    s.io.idle();
    s.io.check([](plat::ScriptedPlatform& io) { EXPECT_EQ(io.row(11, 20, 25), "VE3XYZ"); });
    s.io.type("\r\r\r\r\r");
    s.run();
    ASSERT_EQ(s.records(), 1);
    EXPECT_EQ(s.rec(1).call, "VE3XYZ");
    EXPECT_EQ(s.rec(1).report, "599-ONT    ");
    EXPECT_EQ(s.rec(1).points, 10);
}

// END right after a save carries the call to the other mode; "NEW MULT!" goes with it only when
// that very contact raised the multiplier count, never for a DX contact after one that did.
TEST(CrossModeAlert, NewMultiplierOnlyForTheContactThatRaisedIt) {
    struct Case {
        const char* keys;
        const char* carried;
        bool newMultiplier;
    } cases[] = {
        {"VY0A\r\r\r\r\r", "VY0A", true},
        {"VY0A\r\r\r\r\rDL1ABC\r59912\r\r\r", "DL1ABC", false},
        {"VY0A\r\r\r\r\rVY0B\r\r\r\r\r", "VY0B", false},  // NU counted already
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        Session s("40CW.BND");
        s.io.type(c.keys);
        s.io.press(kb::end);
        s.io.idle(2);
        s.io.check([&](plat::ScriptedPlatform& io) {
            EXPECT_EQ(io.row(11, 37, 46), "needed on ");
            EXPECT_EQ(io.row(11, 20, 19 + static_cast<int>(std::string(c.carried).size())), c.carried);
            EXPECT_EQ(io.row(12, 42, 50) == "NEW MULT!", c.newMultiplier) << io.row(12);
        });
        s.run();
    }
}

// After END carries a call to the other mode, the first character typed is a new call in its
// place, and "needed on" goes with the carried call; Enter logs the carried call, Backspace
// corrects it.
TEST(CrossModeAlert, TheFirstCharacterTypedReplacesTheCarriedCall) {
    struct Case {
        const char* keys;
        const char* logged;
    } cases[] = {
        {"VY0NU\r\r\r\r\r", "VY0NU"},
        {"\r\r\r\r\r", "VE8NT"},
        {"\bA\r\r\r\r\r", "VE8NA"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        Session s("40CW.BND");
        s.io.type("VE8NT\r\r\r\r\r");
        s.io.press(kb::end);
        s.io.idle(2);
        s.io.check([](plat::ScriptedPlatform& io) { EXPECT_EQ(io.row(11, 20, 24), "VE8NT"); });
        const std::string keys = c.keys;
        s.io.type(keys.substr(0, 1));
        if (keys[0] != '\r')
            s.io.check([&](plat::ScriptedPlatform& io) {
                EXPECT_EQ(io.row(11, 37, 46) == "needed on ", keys[0] == '\b') << io.row(11);
            });
        s.io.type(keys.substr(1));
        s.run();
        auto phone = logfiles::readAllContacts(s.dir.path(), "40PH.BND").value;
        ASSERT_EQ(phone.size(), 1u);
        EXPECT_EQ(logfiles::trimRight(phone[0].call), c.logged);
    }
}

// A call that is no call sign is not saved: row 10 says why, and the call field is asked again.
// A portable station's form is judged once its prefix is given.
TEST(ContactEntry, NoCallSignIsRefusedWithTheReason) {
    struct Case {
        const char* keys;
        const char* shown;
    } cases[] = {
        {"VE8NTVY0N\r", "VE8NTVY0N"},
        {"VE3*\r", "VE3*"},
        {"DXPED\r", "DXPED"},
        {"KH6/W1A\r", "KH6/W1A"},  // the call before "/" must itself be one
        {"VE3ABC/*\r", "VE3ABC/*"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        Session s("40CW.BND");
        s.io.type(c.keys);
        s.io.idle();
        s.io.check([&](plat::ScriptedPlatform& io) {
            const std::string reason = std::string(c.shown) + ": no call sign (prefix, digits, suffix).";
            EXPECT_EQ(io.row(10, 2, 52), reason + std::string(51 - reason.size(), ' '));
            EXPECT_EQ(io.cell(11, 20).ch, 16);  // the call field, empty again
            EXPECT_EQ(io.row(11, 21, 27), ".......");
        });
        s.io.type("VE3XYZ\r\r\r\r\r");
        s.run();
        ASSERT_EQ(s.records(), 1);
        EXPECT_EQ(s.rec(1).call, "VE3XYZ");
    }
}
