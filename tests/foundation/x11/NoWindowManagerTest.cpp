/*
 * Without a window manager, checks the stacking that plx::BringWindowToFront leaves behind. It
 * raises a window it activates, but leaves a window already in the foreground where it is, even
 * when another window lies above it.
 */
#include "foundation/util/BringWindowToFront.h"
#include "tests/foundation/x11/TestWindow.h"

#include <gtest/gtest.h>

namespace foundation_test {
namespace {

// Without a window manager the stacking order is the root's own, so it shows what was done.
TEST(BringWindowToFrontWithoutWindowManager, ForegroundWindowIsLeftAsItIs) {
    const TestWindow focused(10, 10, "focused");
    const TestWindow above(50, 50, "above");
    plx::BringWindowToFront(focused.Id());
    ASSERT_TRUE(WaitUntil([&] { return ForegroundWindow() == focused.Id(); }));
    above.Raise();
    // above now covers focused while focused keeps the keyboard, the state the next call must not
    // change.
    ASSERT_TRUE(IsStackedAbove(above.Id(), focused.Id()));

    plx::BringWindowToFront(focused.Id());
    EXPECT_TRUE(IsStackedAbove(above.Id(), focused.Id())) << "the foreground window must not be raised again";
    EXPECT_EQ(ForegroundWindow(), focused.Id());
}

TEST(BringWindowToFrontWithoutWindowManager, RaisesTheWindowItActivates) {
    const TestWindow lower(10, 10, "lower");
    const TestWindow upper(50, 50, "upper");
    // A window created later starts on top of its siblings, so upper lies above lower before the
    // call.
    ASSERT_TRUE(IsStackedAbove(upper.Id(), lower.Id()));
    plx::BringWindowToFront(lower.Id());
    EXPECT_TRUE(IsStackedAbove(lower.Id(), upper.Id()));
    EXPECT_EQ(ForegroundWindow(), lower.Id());
}

} // namespace
} // namespace foundation_test
