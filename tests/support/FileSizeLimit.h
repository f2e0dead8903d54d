#pragma once

#include <sys/resource.h>

namespace testing_support {

// A file-size limit for the process (and the programs it starts), with SIGXFSZ ignored, which
// would otherwise end it: a write beyond the limit fails with EFBIG, as a write to a full disk
// fails. The limit and the signal's disposition are put back at the end.
class ScopedFileSizeLimit {
public:
    explicit ScopedFileSizeLimit(rlim_t bytes);
    ~ScopedFileSizeLimit();
    ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

    void Set(rlim_t bytes);

private:
    rlimit previous_{};
    void (*previousSignal_)(int) = nullptr;
};

} // namespace testing_support
