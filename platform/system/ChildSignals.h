#pragma once

#include <spawn.h>

// The signal state a program started by this one begins with: every signal at its default action
// and none blocked. Exec passes on only what is ignored and what is blocked, and both belong to the
// host (the program ignores SIGXFSZ so that a write past the file-size limit fails rather than
// ending it; a thread may block a signal it waits for): a started program that kept them would get
// EFBIG or EPIPE where it counts on the signal's action, or never see a signal sent to it.
namespace platform {

// posix_spawn attributes that start the program in that state.
class ChildSpawnAttributes {
public:
    ChildSpawnAttributes();
    ~ChildSpawnAttributes();
    ChildSpawnAttributes(const ChildSpawnAttributes&) = delete;
    ChildSpawnAttributes& operator=(const ChildSpawnAttributes&) = delete;

    const posix_spawnattr_t* Get() const { return &attributes_; }

private:
    posix_spawnattr_t attributes_;
};

// Puts the calling process in that state: for a forked child just before it executes the program
// (a GLib spawn's child setup). Async-signal-safe.
void ResetSignalsInChild();

} // namespace platform
