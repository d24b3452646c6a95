// A file-size limit (RLIMIT_FSIZE) for the tests that make writes fail: while it is in force a
// write past the limit fails with EFBIG, for root as well, as on a full disk, while reads go on.
#pragma once

#include <signal.h>
#include <sys/resource.h>

namespace testing_support {

class SizeLimit {
public:
    explicit SizeLimit(rlim_t limit) {
        signal(SIGXFSZ, SIG_IGN);  // the write fails instead of ending the test
        getrlimit(RLIMIT_FSIZE, &saved_);
        struct rlimit l = saved_;
        l.rlim_cur = limit;
        setrlimit(RLIMIT_FSIZE, &l);
    }
    ~SizeLimit() { setrlimit(RLIMIT_FSIZE, &saved_); }
    SizeLimit(const SizeLimit&) = delete;
    SizeLimit& operator=(const SizeLimit&) = delete;

private:
    struct rlimit saved_ {};
};

}  // namespace testing_support
