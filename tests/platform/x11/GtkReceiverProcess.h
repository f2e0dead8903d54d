#pragma once

#include "platform/x11/DisplayConnection.h"
#include "platform/x11/WindowSearch.h"

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>

namespace x11_test {

// Asks every 20 ms until the condition holds (true) or the bound has passed (false).
bool WaitUntil(const std::function<bool()>& condition,
               std::chrono::milliseconds bound = std::chrono::seconds(10));

// Another program that receives keys: the GTK receiver (GtkKeyReceiver.cpp, built as
// GTK_KEY_RECEIVER) in a process of its own, shown, in front and with the keyboard focus when the
// object is made. Its text entry composes dead keys as GTK programs do. Needs a window manager.
class GtkReceiverProcess {
public:
    explicit GtkReceiverProcess(const std::string& title);
    ~GtkReceiverProcess();
    GtkReceiverProcess(const GtkReceiverProcess&) = delete;
    GtkReceiverProcess& operator=(const GtkReceiverProcess&) = delete;

    platform::x11::WindowId Window() const { return window_; }
    // The entry's text in UTF-8, followed by "<ENTER>" for each Enter pressed.
    std::string Text() const;
    // The mouse buttons pressed in the window, by number.
    std::string Buttons() const;
    // Waits until the text is the expected one; returns the last text seen.
    std::string WaitForText(const std::string& expected) const;
    void PointAtCentre() const;

private:
    platform::x11::DisplayConnection display_;
    std::string file_;
    pid_t pid_ = 0;
    platform::x11::WindowId window_ = 0;
};

} // namespace x11_test
