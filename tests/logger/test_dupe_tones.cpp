// The dupe's tones repeat until a key while the queue runs low, and that key cuts them short.
#include <gtest/gtest.h>

#include "logger/startup.h"
#include "tests/logger/harness.h"

using namespace testing_support;

TEST(DupeTones, RepeatWhileTheQueueRunsLowAndStopAtTheKey) {
    struct Case {
        const char* name;
        int64_t pendingMs;  // what the platform reports still to be heard
        size_t pairs;       // the dupe tone pairs queued before the key
    };
    const Case cases[] = {
        {"the queue runs dry", 0, 4},  // one pair before each of the four waits for a key
        {"the queue holds a pair", 550, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoggerRig rig;
        writeFreshFileSet(rig.dir, "40CW.BND");
        rig.io.press(kb::altS);
        rig.io.type("VE3XYZ\r\r\r\r\r");
        rig.io.check([&](plat::ScriptedPlatform& io) {
            io.tones.clear();
            io.tonesPending = c.pendingMs;
        });
        rig.io.type("VE3XYZ\r");
        rig.io.idle(3);
        rig.io.check([&](plat::ScriptedPlatform& io) {
            EXPECT_EQ(io.row(10, 41, 50), "<<D U P E ");
            std::vector<plat::ToneRecord> expected;
            for (size_t i = 0; i < c.pairs; ++i) expected.insert(expected.end(), {{2700, 5}, {2500, 5}});
            EXPECT_EQ(io.tones, expected);
            EXPECT_EQ(io.silenced, 0);
        });
        rig.io.type("x");
        rig.io.check([](plat::ScriptedPlatform& io) { EXPECT_EQ(io.silenced, 1); });
        rig.io.press(kb::altQ);
        rig.io.type("Y");
        logger::startLogger(rig.io);
        EXPECT_EQ(rig.io.silenced, 1);
        EXPECT_TRUE(rig.io.scriptDone());
    }
}
