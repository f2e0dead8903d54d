/*
 * Checks that plx::BringWindowToFront makes a given X11 window the foreground one, including a
 * window that was unmapped, and that ids of destroyed windows pass without harm. Each check polls
 * with WaitUntil, because the server and any window manager act asynchronously.
 */
#include "foundation/util/BringWindowToFront.h"
#include "tests/foundation/x11/TestWindow.h"

#include <gtest/gtest.h>

namespace foundation_test {
namespace {

// Built into both window suites, with and without a window manager: both ways must end
// with the window in front.

TEST(BringWindowToFront, ActivatesEachOfTwoWindows) {
    const TestWindow first(10, 10, "first");
    const TestWindow second(100, 100, "second");
    plx::BringWindowToFront(second.Id());
    EXPECT_TRUE(WaitUntil([&] { return ForegroundWindow() == second.Id(); }));
    plx::BringWindowToFront(first.Id());
    EXPECT_TRUE(WaitUntil([&] { return ForegroundWindow() == first.Id(); }));
    plx::BringWindowToFront(second.Id());
    EXPECT_TRUE(WaitUntil([&] { return ForegroundWindow() == second.Id(); }));
}

TEST(BringWindowToFront, RestoresAHiddenWindow) {
    const TestWindow other(10, 10, "other");
    const TestWindow hidden(100, 100, "hidden");
    plx::BringWindowToFront(other.Id());
    // Hide unmaps the window; the wait confirms that before the call has to map it again.
    hidden.Hide();
    ASSERT_TRUE(WaitUntil([&] { return !hidden.IsShown(); }));
    plx::BringWindowToFront(hidden.Id());
    EXPECT_TRUE(WaitUntil([&] { return hidden.IsShown() && ForegroundWindow() == hidden.Id(); }));
}

TEST(BringWindowToFront, WindowThatIsGoneIsIgnored) {
    unsigned long gone = 0;
    {
        const TestWindow window(10, 10, "short-lived");
        // The id outlives its window, so the call below gets the id of a destroyed window.
        gone = window.Id();
    }
    plx::BringWindowToFront(gone); // must neither end the process nor hang
    plx::BringWindowToFront(0x7FFFFFF0);
    // A new window afterwards shows that the earlier calls left the function usable.
    const TestWindow still(10, 10, "still works");
    plx::BringWindowToFront(still.Id());
    EXPECT_TRUE(WaitUntil([&] { return ForegroundWindow() == still.Id(); }));
}

} // namespace
} // namespace foundation_test
