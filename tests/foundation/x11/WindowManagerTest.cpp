#include "foundation/util/BringWindowToFront.h"
#include "tests/foundation/x11/TestWindow.h"

#include <gtest/gtest.h>

namespace foundation_test {
namespace {

TEST(BringWindowToFrontWithWindowManager, RestoresAMinimisedWindow) {
    const TestWindow other(10, 10, "other");
    const TestWindow minimised(100, 100, "minimised");
    plx::BringWindowToFront(other.Id());
    ASSERT_TRUE(WaitUntil([&] { return ForegroundWindow() == other.Id(); }));
    minimised.Minimize();
    ASSERT_TRUE(WaitUntil([&] { return !minimised.IsShown(); }));
    plx::BringWindowToFront(minimised.Id());
    EXPECT_TRUE(WaitUntil([&] { return minimised.IsShown() && ForegroundWindow() == minimised.Id(); }));
}

} // namespace
} // namespace foundation_test
