#pragma once

#include "tests/support/TestEnvironment.h"

#include <string>
#include <vector>

namespace testing_support {

// An "xdg-open" of the test's own, first in PATH while the object lives: it records the
// argument list of every start and exits with the chosen code, so no test opens anything on the
// desktop. While held, a started opener waits before it records or exits.
class RecordingOpener {
public:
    explicit RecordingOpener(int exitCode = 0);
    RecordingOpener(const RecordingOpener&) = delete;
    RecordingOpener& operator=(const RecordingOpener&) = delete;

    // The argument lists (without the program name) of the openers that have finished recording.
    std::vector<std::vector<std::string>> Calls() const;

    void Hold();
    void Release();

private:
    ScopedTempDir folder_;
    ScopedEnv path_;
};

} // namespace testing_support
