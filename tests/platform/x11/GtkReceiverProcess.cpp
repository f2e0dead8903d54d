/*
 * Starts the GTK receiver program as a child process and reads back what it records. The
 * constructor clears the result files, spawns the program with the title and the file path, then
 * polls until a window with that title exists, is in front, and the text file exists; the program
 * writes that file only once it has the focus. Text, Buttons and WaitForText read the files afresh
 * on each call, and PointAtCentre moves the pointer into the window found. The destructor ends the
 * child and removes both files.
 */
#include "tests/platform/x11/GtkReceiverProcess.h"

#include "platform/x11/WindowActivation.h"

// GoogleTest before Xlib, whose macros (None, Bool) clash with its names.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

// Passed to posix_spawn so that the receiver inherits the test's environment.
extern char** environ;

namespace x11_test {

namespace {

using namespace std::chrono_literals;
using namespace platform::x11;

// A file that does not exist yet reads as an empty string.
std::string ReadFile(const std::string& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

} // namespace

// The condition is checked before the deadline, so even a zero bound asks it once.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds bound) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

GtkReceiverProcess::GtkReceiverProcess(const std::string& title)
    : file_((std::filesystem::temp_directory_path() / ("receiver-" + std::to_string(getpid()) + "-" + title))
                .string()) {
    // Removes files left by an earlier receiver of the same process and title, so that the
    // existence check below waits for this receiver's own first write.
    std::filesystem::remove(file_);
    std::filesystem::remove(file_ + ".buttons");
    std::string program = GTK_KEY_RECEIVER;
    char* argv[] = {program.data(), const_cast<char*>(title.c_str()), file_.data(), nullptr};
    EXPECT_EQ(posix_spawn(&pid_, argv[0], nullptr, nullptr, argv, environ), 0);
    // The receiver writes the file on its first focus-in, so the file's existence shows that keys
    // typed from now on reach its entry.
    EXPECT_TRUE(WaitUntil(
        [&] {
            window_ = FindWindowByTitle(display_.Get(), title);
            return window_ != 0 && IsForegroundWindow(display_.Get(), window_) &&
                   std::filesystem::exists(file_);
        },
        10s))
        << title << " did not come up";
}

GtkReceiverProcess::~GtkReceiverProcess() {
    // A receiver that never started has no process to end (0 would be the test's own group).
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    std::filesystem::remove(file_);
    std::filesystem::remove(file_ + ".buttons");
}

std::string GtkReceiverProcess::Text() const {
    return ReadFile(file_);
}

std::string GtkReceiverProcess::Buttons() const {
    return ReadFile(file_ + ".buttons");
}

std::string GtkReceiverProcess::WaitForText(const std::string& expected) const {
    WaitUntil([&] { return Text() == expected; }, 5s);
    return Text();
}

void GtkReceiverProcess::PointAtCentre() const {
    XWindowAttributes attributes;
    XGetWindowAttributes(display_.Get(), window_, &attributes);
    // The coordinates are relative to the window's origin: a 300 by 120 window gets the point
    // (150, 60). XSync makes the move reach the server before returning.
    XWarpPointer(display_.Get(), 0, window_, 0, 0, 0, 0, attributes.width / 2, attributes.height / 2);
    XSync(display_.Get(), False);
}

} // namespace x11_test
