#pragma once

#include <mutex>

struct _XDisplay;

namespace platform::x11 {

// Catches the X protocol errors of one connection while it lives, instead of Xlib's default
// handler, which ends the process (a window that has gone away must not end the program).
// Xlib's handler is process-wide: the trap installs its own only for its lifetime, passes
// errors of other connections on to the previous handler and restores it afterwards. One
// trap is active at a time in the process.
class ErrorTrap {
public:
    explicit ErrorTrap(_XDisplay* display);
    ~ErrorTrap();
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;

    // Whether a request of the connection failed since the trap was set (waits for the replies).
    bool HadError();

private:
    std::unique_lock<std::mutex> lock_;
    _XDisplay* display_;
};

} // namespace platform::x11
