#pragma once

#include <chrono>
#include <functional>

struct _XDisplay;

namespace foundation_test {

// A plain top-level X11 window of the test's own, on its own connection, mapped until the
// object goes. Stands in for "another program's window".
class TestWindow {
public:
    TestWindow(int x, int y, const char* title);
    ~TestWindow();
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;

    unsigned long Id() const { return window_; }
    bool IsShown() const;
    void Minimize() const;
    void Hide() const;
    void Raise() const;

private:
    _XDisplay* display_;
    unsigned long window_;
};

// Polls condition until it holds or a generous bound passes (the window manager and the X
// server act asynchronously); returns the condition's last value.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::seconds bound = std::chrono::seconds(10));

// The foreground window as the platform reports it, read on a fresh connection.
unsigned long ForegroundWindow();

// Writes the root's _NET_ACTIVE_WINDOW as the window manager would (to stand for its lagging state).
void NameActiveWindow(unsigned long window);

// Top-level windows of the root in stacking order, bottom first.
bool IsStackedAbove(unsigned long upper, unsigned long lower);

} // namespace foundation_test
