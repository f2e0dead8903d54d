#pragma once

#include <chrono>

// The connector's end with its process: every control still open when the process ends through
// `exit` is closed as a host's Close would (listen mode stopped, device closed, a serial line's
// settings put back). The library is linked never to be unloaded, so the end of the process is
// its unload.
//
// The controls close at once, each on a thread of its own, and the process waits for them at most
// kProcessEndLimit in all, however many there are: a close that cannot end by then (a device held
// busy, a peer that never answers) or cannot start (no thread or memory left) is given up and the
// process ends all the same, with the status its exit asked for. A control whose
// close is already under way is left to it; when that close is the one the exiting thread was in
// (exit called from a handler of an event the close delivered), nothing waits for it at all.
//
// Exit handlers run in the reverse order of their registration, and what the process made after a
// registration is destroyed before that handler runs. The close is therefore registered after the
// first open and again after the first start of listen mode, so that it runs while everything a
// close uses still exists; its second run finds nothing open. What threads may use after that
// (the trace, the instance registry) is never destroyed.
inline constexpr std::chrono::milliseconds kProcessEndLimit{2000};

void CloseOpenControlsAtExitAfterOpen();
void CloseOpenControlsAtExitAfterListen();
