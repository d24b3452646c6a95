// Review findings on the displays and help screens, each pinned by the case that showed it.
#include <gtest/gtest.h>

#include "logger/help.h"
#include "tests/logger/harness.h"

using namespace testing_support;

// The ALT I line names the radio whenever a model is set, the same test the printouts use
// for a selected radio; only model 0 reads "HF interfaces".
TEST(ReviewHotKeyHelp, RadioLineFollowsTheModelSetting) {
    struct Case {
        double model;
        std::string line;
        int valueFg;
    };
    const Case cases[] = {
        {0, "ALT I  HF interfaces    ", 9},
        {2, "ALT I  IC-731 on COM 2  ", 14},
        {5, "ALT I   on COM 2        ", 14},  // a model the table has no name for
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        LoggerRig rig;
        writeFreshFileSet(rig.dir, "40CW.BND");
        auto st = loadState(rig.io);
        st->presband.radioModel = c.model;
        st->presband.comPort = 2;
        rig.io.check([&c](plat::ScriptedPlatform& io) {
            EXPECT_EQ(screenRow(io, 11, 55, 78), c.line);
            EXPECT_EQ(io.cell(11, 55).fg, 9);
            EXPECT_EQ(io.cell(11, 63).fg, c.valueFg);
        });
        rig.io.type(" ");
        EXPECT_EQ(logger::showHotKeyHelp(*st), logger::Flow::done);
    }
}
