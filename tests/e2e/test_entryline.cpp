// The entry line through a real terminal: every text drawn where another stood covers all of
// it, so that no letters of the one before are left beside it.
#include "tests/e2e/pane.h"

namespace e2e {
namespace {

// Runs one logger session through a terminal and checks that a new text is there and that the
// cells around it hold nothing of the text it replaced. The usual step is to wait for the new text
// with waitAt, since the screen changes some time after the keys, and then to compare a wider
// stretch of the row with at. The blocks share the session and must stay in order: contacts saved
// in one give the record counts and the dupe that later ones rely on.
const std::string emptyCallField = "►.......";

std::string blanks(size_t n) { return std::string(n, ' '); }

// A row of the entry box, columns 2 to 52: the text and blanks to the frame.
std::string boxRow(const std::string& text) { return text + blanks(51 - text.size()); }

class EntryLine : public ::testing::Test {
protected:
    EntryLine() : p("tmux-256color") {}

    ::testing::AssertionResult saved(const std::string& log, size_t records) {
        // A record takes 41 bytes, so 3 contacts are 123. The size must match exactly, so a
        // half-written record does not pass.
        return p.waitFor([&] { return readFile(p.file(log)).size() == records * 41; },
                         std::to_string(records) + " contacts in " + log);
    }

    Pane p;
};

TEST_F(EntryLine, TextsDrawnOverOthersLeaveNothingBehind) {
    p.run(KESTREL_PATH, "off", {classicFlow});
    ASSERT_TRUE(p.waitShown("Press SPACE BAR"));
    ASSERT_TRUE(p.passFirstStart("VE3KEY"));
    ASSERT_TRUE(p.waitAt(11, 20, emptyCallField));
    {
        SCOPED_TRACE("the VE1 message over the report prompt, and the prompt over the message");
        p.type("VE1ABC");
        p.keys("Enter");
        ASSERT_TRUE(p.waitAt(11, 30, "►........."));
        p.type("59");
        ASSERT_TRUE(p.waitAt(10, 4, "VE1's require you to add NB, NS, PEI or NFLD"));
        // Two blanks lead because the text starts in column 4. boxRow subtracts the size in bytes
        // from 51, so its text must be single-byte characters, at most 51 of them, or the unsigned
        // difference wraps.
        EXPECT_EQ(p.at(10, 2, 51), boxRow("  VE1's require you to add NB, NS, PEI or NFLD"));
        p.type("NFLD");
        ASSERT_TRUE(p.waitAt(10, 13, "<ENTER> = OK"));
        // Columns 2 to 12 are the 11 blanks, which puts the prompt in column 13.
        EXPECT_EQ(p.at(10, 2, 51), boxRow(blanks(11) + "<ENTER> = OK    <CTR> W to wipe RST"));
        p.keys("Enter");
        p.keys("Enter");
        p.keys("Enter");
        ASSERT_TRUE(saved("40PH.BND", 1));
    }
    {
        SCOPED_TRACE("the received report over the cross-mode alert");
        p.type("VE2ABC");
        p.keys("Enter");
        ASSERT_TRUE(p.waitAt(11, 30, "►........."));
        // No report is typed here, so it takes four presses: one fills in the received report, and
        // three more finish the contact as above.
        for (int i = 0; i < 4; ++i) p.keys("Enter");
        ASSERT_TRUE(saved("40PH.BND", 2));
        ASSERT_TRUE(p.waitAt(11, 20, emptyCallField));
        p.keys("End");
        ASSERT_TRUE(p.waitAt(11, 37, "needed on 40CW"));
        // The call is not typed again: End brought it to the other mode, and Enter takes it from
        // there.
        p.keys("Enter");
        ASSERT_TRUE(p.waitAt(11, 30, "►........."));
        p.type("579");
        ASSERT_TRUE(p.waitAt(11, 30, "579-PQ"));
        // "579-PQ" ends in column 35, so the 17 cells from 36 to 52 must be blank; the alert stood
        // there from column 37.
        EXPECT_EQ(p.at(11, 36, 17), blanks(17));
        for (int i = 0; i < 3; ++i) p.keys("Enter");
        ASSERT_TRUE(saved("40CW.BND", 1));
    }
    {
        SCOPED_TRACE("a ten-character portable call keeps a blank before its report");
        ASSERT_TRUE(p.waitAt(6, 35, " 4 0   P H O N E "));  // back on the mode the call came from
        p.type("VE7ABC/");
        ASSERT_TRUE(p.waitShown("What Prefix is VE7ABC portable in??"));
        p.type("VE3");
        p.keys("Enter");
        // The call fills columns 20 to 29, so the report starts at 31 instead of 30 and leaves the
        // blank between them.
        ASSERT_TRUE(p.waitAt(11, 31, "►"));
        p.keys("Enter");
        ASSERT_TRUE(p.waitAt(11, 20, "VE7ABC/VE3 59-ONT"));
        p.keys("Enter");
        p.keys("Enter");
        p.keys("Enter");
        ASSERT_TRUE(saved("40PH.BND", 3));
        EXPECT_TRUE(p.waitAt(12, 20, "VE7ABC/VE3 59-ONT "));
    }
    {
        SCOPED_TRACE("a dupe's record over the entry banner");
        ASSERT_TRUE(p.waitAt(10, 12, "> 40PH Contact Data Entry <"));
        p.type("VE2ABC/");
        ASSERT_TRUE(p.waitAt(10, 41, "<<D U P E"));
        // VE2ABC was the second contact saved on 40PH, so its number 2 stands in column 11. The
        // two blanks after it are columns 12 and 13, where the banner began with its ">".
        EXPECT_EQ(p.at(10, 2, 12), blanks(9) + "2" + blanks(2)) << p.at(10, 2, 51);
        p.keys("x");
        ASSERT_TRUE(p.waitAt(11, 20, emptyCallField));
    }
    {
        SCOPED_TRACE("ALT S and ALT P tell their switches in the same place");
        p.keys("M-p");
        ASSERT_TRUE(p.waitAt(11, 41, "Printer ON "));
        p.keys("M-s");
        // The blanks at the end matter: "Sound ON" stops at column 47, and the "ON" of the printer
        // text in 49 and 50 would still show.
        ASSERT_TRUE(p.waitAt(11, 40, "Sound ON    "));
        p.keys("M-p");
        ASSERT_TRUE(p.waitAt(11, 40, " Printer OFF"));
        p.keys("M-s");
        ASSERT_TRUE(p.waitAt(11, 40, "Sound OFF   "));
    }
    {
        SCOPED_TRACE("the sign-in field over the call field");
        p.keys("M-o");
        ASSERT_TRUE(p.waitShown("Enter YOUR CALL for log."));
        ASSERT_TRUE(p.waitAt(11, 23, "►"));
        // The sign-in field starts three columns further right, so the call field's marker and
        // first dots have to be cleared.
        EXPECT_EQ(p.at(11, 20, 3), blanks(3));
        p.keys("Enter");
        ASSERT_TRUE(p.waitAt(11, 20, emptyCallField));
    }
    p.keys("M-q");
    ASSERT_TRUE(p.waitShown("Y/N"));
    p.type("Y");
    std::string status;
    ASSERT_TRUE(p.waitExit(status));
    EXPECT_EQ(status, "0");
}

}  // namespace
}  // namespace e2e
