// A write that fails part-way leaves no torn record: bytes past the old end are cut off again,
// and bytes it went over inside the file are put back. A file-size limit makes writes fail
// past a given offset, for root as well, the way a full disk or a failing one would.
#include <gtest/gtest.h>

#include "common/logfiles.h"
#include "tests/support/sizelimit.h"
#include "tests/support/tempdir.h"

using testing_support::SizeLimit;
using testing_support::TempDir;

namespace {

logfiles::ContactRecord rec(const std::string& call) { return {call, "599-ONT", "599", "17:00", "", 10}; }

}  // namespace

TEST(PartialWrites, LeaveEveryRecordWholeAndTheFileItsLength) {
    struct Case {
        const char* name;
        rlim_t limit;
        int record;  // written while the limit holds
    } cases[] = {
        {"over record 2 in place, failing after 4 bytes", 45, 2},
        {"over record 2 in place, failing at once", 41, 2},
        {"a new record 3, failing after 18 bytes", 100, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir d;
        ASSERT_EQ(logfiles::writeContact(d.path(), "40CW.BND", 1, rec("VE3AAA")), FileError::none);
        ASSERT_EQ(logfiles::writeContact(d.path(), "40CW.BND", 2, rec("VE3BBB")), FileError::none);
        const std::string before = d.read("40CW.BND");
        FileError e;
        {
            SizeLimit limit(c.limit);
            e = logfiles::writeContact(d.path(), "40CW.BND", c.record, rec("VE7NEW"));
        }
        EXPECT_EQ(e, FileError::diskFull);
        EXPECT_EQ(d.read("40CW.BND"), before);
    }
}
