#pragma once

#include "tests/support/TestEnvironment.h"

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace testing_support {

// A signal's bit in the kernel's masks of /proc/<pid>/status.
constexpr uint64_t SignalBit(int signal) {
    return uint64_t{1} << (signal - 1);
}

// The signals a process ignored and blocked when it started, as the kernel holds them; of the
// ignored ones, only those a program can change: the C library keeps the first real-time signals
// (below SIGRTMIN) for itself, and its own posix_spawn leaves them ignored in every program it
// starts.
struct SignalMasks {
    uint64_t ignored = 0;
    uint64_t blocked = 0;
};

// A program to be started that reports the signal state it began with: a script, named as asked
// in a folder of its own, that writes the ignored and blocked masks of its own process.
// Exec passes on only what was ignored and blocked, so they show what the starter handed on.
class SignalReportingProgram {
public:
    explicit SignalReportingProgram(const std::string& name);
    SignalReportingProgram(const SignalReportingProgram&) = delete;
    SignalReportingProgram& operator=(const SignalReportingProgram&) = delete;

    const std::filesystem::path& Folder() const { return folder_.Path(); }
    std::filesystem::path Path() const { return folder_.Path() / name_; }
    // The masks of the program's start, once it has written them.
    std::optional<SignalMasks> Report() const;

private:
    ScopedTempDir folder_;
    std::string name_;
};

// While the object lives, the calling process keeps signals to itself as a host does: SIGPIPE and
// SIGXFSZ ignored (the program ignores SIGXFSZ so that a write past the file-size limit fails),
// and SIGUSR1 blocked on the calling thread.
class ScopedHostSignalState {
public:
    ScopedHostSignalState();
    ~ScopedHostSignalState();
    ScopedHostSignalState(const ScopedHostSignalState&) = delete;
    ScopedHostSignalState& operator=(const ScopedHostSignalState&) = delete;

private:
    struct sigaction previousPipe_ {};
    struct sigaction previousFileSize_ {};
    sigset_t previousMask_{};
};

} // namespace testing_support
