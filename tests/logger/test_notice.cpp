// Row 10's notices: one waits at a time, the more urgent one wins, and every text fits the row.
#include <gtest/gtest.h>

#include "logger/notice.h"
#include "logger/startup.h"
#include "tests/logger/harness.h"

using namespace testing_support;
using logger::Urgency;

// A waiting notice gives way only to one at least as urgent: failure outranks warning, warning
// outranks hint, and in the last case a second failure replaces the first.
TEST(Notice, TheMoreUrgentOneWaits) {
    struct Case {
        Urgency first, second;
        const char* shown;
    } cases[] = {
        {Urgency::failure, Urgency::warning, "first"}, {Urgency::failure, Urgency::hint, "first"},
        {Urgency::warning, Urgency::hint, "first"},    {Urgency::hint, Urgency::warning, "second"},
        {Urgency::warning, Urgency::failure, "second"}, {Urgency::failure, Urgency::failure, "second"},
    };
    for (const Case& c : cases) {
        LoggerRig r;
        logger::LoggerState st(r.io);
        logger::tell(st, c.first, "first");
        logger::tell(st, c.second, "second");
        EXPECT_EQ(st.notice.text, c.shown);
        logger::showNotice(st);
        const std::string shown = c.shown;
        // Both column bounds are inclusive, so the five letters of "first" are read from columns 2
        // to 6.
        EXPECT_EQ(r.io.row(10, 2, 1 + static_cast<int>(shown.size())), shown);
        EXPECT_FALSE(st.notice.waiting());
    }
}

TEST(Notice, TextsFitTheRowAndANamedFileGivesWay) {
    LoggerRig r;
    logger::LoggerState st(r.io);
    logger::tell(st, Urgency::warning, std::string(60, 'x'));
    EXPECT_EQ(st.notice.text, std::string(logger::noticeWidth, 'x'));
    // The parts come to 11, 84 and 24 characters, 119 in all. Only the file name is shortened,
    // keeping its start, so the outcome before it and the advice after it stay whole.
    const std::string text = logger::naming("NOT SAVED: ", std::string(80, 'L') + ".BND", ", error 61. Restart now.");
    EXPECT_EQ(text.size(), size_t(logger::noticeWidth));
    EXPECT_EQ(text.substr(0, 13), "NOT SAVED: LL");
    EXPECT_EQ(text.substr(text.size() - 24), ", error 61. Restart now.");
}

// The start-up repair says so on row 10 in full, inside the frame.
TEST(Notice, TheRepairNoticeIsReadInFull) {
    LoggerRig r;
    writeFreshFileSet(r.dir, "40CW.BND");
    ASSERT_EQ(logfiles::writeContact(r.dir.path(), "40CW.BND", 1, record("VE3AAA", "599-ONT", "599", "18:00", 10)),
              FileError::none);  // a save cut short before its point file
    // Queued ahead of ALT Q, so the row is read while the logger is still running. Columns 2 to 52
    // are 51 places, exactly the length of this text.
    r.io.check([](plat::ScriptedPlatform& io) {
        EXPECT_EQ(io.row(10, 2, 52), "Repaired after an interrupted run: score recounted.");
    });
    r.io.press(kb::altQ);
    r.io.type("Y");
    EXPECT_EQ(logger::startLogger(r.io).code, 0);
}
