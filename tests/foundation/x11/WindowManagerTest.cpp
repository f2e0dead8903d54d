#include "foundation/util/BringWindowToFront.h"
#include "tests/foundation/x11/TestWindow.h"

#include <gtest/gtest.h>

namespace foundation_test {
namespace {

TEST(BringWindowToFrontWithWindowManager, RestoresAMinimisedWindow) {
    const TestWindow other(10, 10, "other");
    const TestWindow minimised(100, 100, "minimised");
    // The window manager gives the keyboard to a window it maps only after showing it, so the
    // start is certain once the newest window is the foreground: before that, "other" may still
    // look active and then lose the keyboard to it.
    ASSERT_TRUE(WaitUntil([&] { return ForegroundWindow() == minimised.Id(); }));
    plx::BringWindowToFront(other.Id());
    ASSERT_TRUE(WaitUntil([&] { return ForegroundWindow() == other.Id(); }))
        << "foreground " << ForegroundWindow() << ", other " << other.Id() << ", minimised "
        << minimised.Id();
    minimised.Minimize();
    ASSERT_TRUE(WaitUntil([&] { return !minimised.IsShown(); }));
    plx::BringWindowToFront(minimised.Id());
    EXPECT_TRUE(WaitUntil([&] { return minimised.IsShown() && ForegroundWindow() == minimised.Id(); }))
        << "foreground " << ForegroundWindow() << ", shown " << minimised.IsShown() << ", other "
        << other.Id() << ", minimised " << minimised.Id();
}

// The window manager updates _NET_ACTIVE_WINDOW only after it has moved the keyboard, so right
// after a minimise the property may still name the minimised window. The test writes that lagging
// state itself, so the case does not hang on the window manager's timing.
TEST(BringWindowToFrontWithWindowManager, RestoresAMinimisedWindowStillNamedActive) {
    const TestWindow other(10, 10, "other");
    const TestWindow minimised(100, 100, "minimised");
    minimised.Minimize();
    ASSERT_TRUE(WaitUntil([&] { return !minimised.IsShown(); }));
    ASSERT_TRUE(WaitUntil([&] { return ForegroundWindow() == other.Id(); }));
    NameActiveWindow(minimised.Id());
    ASSERT_EQ(ForegroundWindow(), minimised.Id());
    plx::BringWindowToFront(minimised.Id());
    EXPECT_TRUE(WaitUntil([&] { return minimised.IsShown() && ForegroundWindow() == minimised.Id(); }))
        << "foreground " << ForegroundWindow() << ", shown " << minimised.IsShown();
}

} // namespace
} // namespace foundation_test
