#pragma once

struct _XDisplay;

namespace platform::x11 {

// One connection to the X server (the one named by $DISPLAY), closed with the object. A
// thread that works with windows opens its own connection; Xlib is not made thread-safe here.
class DisplayConnection {
public:
    DisplayConnection();
    ~DisplayConnection();
    DisplayConnection(const DisplayConnection&) = delete;
    DisplayConnection& operator=(const DisplayConnection&) = delete;

    bool IsOpen() const { return display_ != nullptr; }
    _XDisplay* Get() const { return display_; }

private:
    _XDisplay* display_;
};

} // namespace platform::x11
