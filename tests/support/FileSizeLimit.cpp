/*
 * Saves the file-size limit and the SIGXFSZ handler, ignores the signal and applies the new limit.
 * The destructor puts both back.
 */
#include "tests/support/FileSizeLimit.h"

#include <gtest/gtest.h>

#include <csignal>

namespace testing_support {

ScopedFileSizeLimit::ScopedFileSizeLimit(rlim_t bytes) {
    EXPECT_EQ(getrlimit(RLIMIT_FSIZE, &previous_), 0);
    previousSignal_ = std::signal(SIGXFSZ, SIG_IGN);
    Set(bytes);
}

ScopedFileSizeLimit::~ScopedFileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &previous_);
    std::signal(SIGXFSZ, previousSignal_);
}

void ScopedFileSizeLimit::Set(rlim_t bytes) {
    // Only the soft limit changes; the hard limit stays as saved, so bytes must not exceed it.
    const rlimit limit{bytes, previous_.rlim_max};
    EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
}

} // namespace testing_support
