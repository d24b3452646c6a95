// A rewrite killed before its rename leaves a temporary file beside the data file; the next
// cleanup deletes it unless the process that made it is still running.
#include <gtest/gtest.h>

#include <unistd.h>

#include "common/fsio.h"
#include "common/logfiles.h"
#include "tests/support/tempdir.h"

using testing_support::TempDir;

TEST(Temporaries, OnlyThoseOfDeadWritersAreDeleted) {
    TempDir d;
    const std::string prefix(fsio::tempPrefix);
    const std::string dead = prefix + "999999999-0";  // above any process id Linux hands out
    const std::string live = prefix + std::to_string(getpid()) + "-3";
    const std::string unnumbered = prefix + "x";
    for (const std::string& name : {dead, live, unnumbered, std::string("Presband.dat"), std::string("kestrel-tmp-1-1")})
        d.write(name, "data");
    logfiles::removeStaleTemporaries(d.path());
    EXPECT_EQ(d.listing(), live + "\nPresband.dat\nkestrel-tmp-1-1\n");
}

TEST(Temporaries, AMissingDirectoryIsLeftAlone) {
    TempDir root;
    logfiles::removeStaleTemporaries(root.file("gone"));
    logfiles::removeStaleTemporaries("");
    EXPECT_EQ(root.listing(), "");
}
