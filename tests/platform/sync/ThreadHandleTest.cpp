/*
 * Tests ThreadHandle as a Waitable for a started thread. Start returns an optional handle; Wait
 * and HasEnded report the thread's end, and ExitCode gives the function's return value after the
 * end and nullopt before it. The handle can join WaitForMultipleObjects beside other objects.
 * Destroying it leaves the thread running, and the thread's end abandons any mutex it still held.
 */
#include "platform/sync/ThreadHandle.h"
#include "platform/sync/Event.h"
#include "platform/sync/Mutex.h"
#include "platform/sync/Wait.h"

#include <gtest/gtest.h>

#include <memory>

namespace platform {
namespace {

TEST(ThreadHandle, ItsEndIsWaitableAndCarriesTheExitCode) {
    Event mayEnd(EventReset::Manual);
    auto thread = ThreadHandle::Start([&] {
        mayEnd.Wait(INFINITE);
        return 42u;
    });
    ASSERT_TRUE(thread.has_value());
    EXPECT_FALSE(thread->HasEnded());
    // mayEnd holds the thread back, so it cannot have ended and no exit code exists yet.
    EXPECT_EQ(thread->ExitCode(), std::nullopt);
    EXPECT_EQ(thread->Wait(0), WAIT_TIMEOUT);
    mayEnd.Set();
    EXPECT_EQ(thread->Wait(INFINITE), WAIT_OBJECT_0);
    EXPECT_TRUE(thread->HasEnded());
    EXPECT_EQ(thread->ExitCode(), 42u);
    EXPECT_EQ(thread->Wait(0), WAIT_OBJECT_0) << "an ended thread stays signalled";
}

TEST(ThreadHandle, DestroyingTheHandleDetachesTheThread) {
    // Shared ownership keeps both events alive for the thread after its handle goes out of scope.
    auto mayEnd = std::make_shared<Event>(EventReset::Manual);
    auto ended = std::make_shared<Event>(EventReset::Manual);
    {
        auto thread = ThreadHandle::Start([mayEnd, ended] {
            mayEnd->Wait(INFINITE);
            ended->Set();
            return 0u;
        });
        ASSERT_TRUE(thread.has_value());
    }
    mayEnd->Set();
    EXPECT_EQ(ended->Wait(INFINITE), WAIT_OBJECT_0) << "the thread ran on after its handle was gone";
}

TEST(ThreadHandle, SeveralThreadsInOneWait) {
    Event firstMayEnd(EventReset::Manual);
    auto first = ThreadHandle::Start([&] {
        firstMayEnd.Wait(INFINITE);
        return 1u;
    });
    auto second = ThreadHandle::Start([] { return 2u; });
    ASSERT_TRUE(first && second);
    Waitable* const threads[] = {&*first, &*second};
    // The first thread is still blocked, so only the second can end; the result names its index,
    // 1.
    EXPECT_EQ(WaitForMultipleObjects(threads, INFINITE), WAIT_OBJECT_0 + 1);
    firstMayEnd.Set();
    EXPECT_EQ(first->Wait(INFINITE), WAIT_OBJECT_0);
}

TEST(ThreadHandle, MutexesTheThreadHeldAreAbandonedByItsEnd) {
    Mutex mutex;
    // The thread locks and ends without releasing, and the Lock result becomes its exit code.
    auto thread = ThreadHandle::Start([&] { return mutex.Lock(0); });
    ASSERT_TRUE(thread.has_value());
    ASSERT_EQ(thread->Wait(INFINITE), WAIT_OBJECT_0);
    ASSERT_EQ(thread->ExitCode(), WAIT_OBJECT_0);
    EXPECT_EQ(mutex.Lock(0), WAIT_ABANDONED_0);
    EXPECT_TRUE(mutex.Release());
}

} // namespace
} // namespace platform
