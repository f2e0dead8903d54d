/*
 * Tests how a thread's apartment is counted, reached from other threads and ended. A handle taken
 * with ApartmentHandle::Current lets any thread Post a task. The task runs only when the owner
 * thread pumps, through PumpInboundCalls, PumpUntil or CoWaitForMultipleHandles. Waits must report
 * queued calls without running them, and must sleep rather than spin. Tasks still queued when the
 * apartment ends are dropped, and posts made after the end fail.
 */
#include "tests/platform/com/ComTestSupport.h"

#include "platform/com/ApartmentHandle.h"
#include "platform/com/PumpingWait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <ctime>
#include <thread>

namespace {

using com_test::PumpUntil;
using com_test::ThisThreadId;

TEST(Apartment, InitializeCountsAndOnlyTheLastUninitializeEndsIt) {
    EXPECT_TRUE(ApartmentHandle::Current().IsEmpty());
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    // A second initialize on the same thread returns S_FALSE and raises the count to two, so the
    // first CoUninitialize below leaves the apartment alive.
    EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
    ApartmentHandle handle = ApartmentHandle::Current();
    ASSERT_FALSE(handle.IsEmpty());
    EXPECT_TRUE(handle.IsCurrent());
    CoUninitialize();
    int ran = 0;
    EXPECT_EQ(handle.Post([&ran] { ++ran; }), S_OK) << "still initialized once";
    // The count reaches zero here: the task still queued is discarded, and the handle now answers
    // RPC_E_DISCONNECTED.
    CoUninitialize();
    EXPECT_TRUE(ApartmentHandle::Current().IsEmpty());
    EXPECT_EQ(ran, 0) << "a task queued when the apartment ends is dropped";
    EXPECT_EQ(handle.Post([&ran] { ++ran; }), RPC_E_DISCONNECTED);
    EXPECT_EQ(PumpInboundCalls(), 0u);
    EXPECT_EQ(ran, 0);
}

TEST(Apartment, PostedTasksRunOnTheOwnerThreadInOrder) {
    ScopedApartment apartment;
    ApartmentHandle owner = ApartmentHandle::Current();
    std::vector<int> order;
    std::atomic<ULONG> ranOn{0};
    platform::Event done(platform::EventReset::Manual);
    std::thread sender([&] {
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(owner.Post([&order, i] { order.push_back(i); }), S_OK);
        }
        EXPECT_EQ(owner.Post([&] {
            ranOn = ThisThreadId();
            done.Set();
        }),
                  S_OK);
        EXPECT_FALSE(owner.IsCurrent());
    });
    // Joining before any pumping shows that Post only queues: all four tasks are waiting when the
    // owner starts.
    sender.join(); // the sender never waits for the owner
    EXPECT_TRUE(order.empty()) << "nothing runs before the owner pumps";
    // PumpUntil runs the queued tasks on this thread, in posting order, until the last one sets
    // done.
    ASSERT_TRUE(PumpUntil(done));
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(ranOn, ThisThreadId());
}

TEST(Apartment, MessageWaitReportsQueuedCallsWithoutRunningThem) {
    ScopedApartment apartment;
    platform::Event never(platform::EventReset::Manual);
    platform::Waitable* objects[] = {&never};
    // With nothing queued and a zero timeout, the wait returns WAIT_TIMEOUT at once.
    EXPECT_EQ(MsgWaitForMultipleObjects(objects, 0), platform::WAIT_TIMEOUT);

    int ran = 0;
    std::thread([&ran, owner = ApartmentHandle::Current()] { owner.Post([&ran] { ++ran; }); }).join();
    // WAIT_OBJECT_0 plus the object count (here 1) means inbound calls are queued. The wait runs
    // none of them, so ran is still 0.
    EXPECT_EQ(MsgWaitForMultipleObjects(objects, platform::INFINITE), platform::WAIT_OBJECT_0 + 1);
    EXPECT_EQ(ran, 0);
    EXPECT_EQ(PumpInboundCalls(), 1u);
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(MsgWaitForMultipleObjects(objects, 0), platform::WAIT_TIMEOUT) << "the wake-up was used";

    DWORD index = 99;
    // With a zero timeout and the event unset, the result is RPC_S_CALLPENDING. Once the event is
    // set, the result is S_OK, with the index of the set object, 0.
    EXPECT_EQ(CoWaitForMultipleHandles(0, 0, objects, &index), RPC_S_CALLPENDING);
    never.Set();
    EXPECT_EQ(CoWaitForMultipleHandles(0, platform::INFINITE, objects, &index), S_OK);
    EXPECT_EQ(index, 0u);
    EXPECT_EQ(CoWaitForMultipleHandles(0, 0, {}, &index), E_INVALIDARG);
}

// CPU time the calling thread has used so far, in milliseconds.
double ThreadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

// A pumping wait that runs into its deadline sleeps through it: a wake-up left set by calls that
// already ran (or by an apartment that has ended since) must not turn it into a busy loop. The
// bound on the thread's CPU time is a small share of the wait, far above what sleeping costs.
TEST(Apartment, PumpingWaitsSleepUntilTheirDeadline) {
    // 600 / 4.0 gives 150 ms of thread CPU time allowed for each wait.
    constexpr DWORD kWaitMs = 600;
    constexpr double kCpuBoundMs = kWaitMs / 4.0;
    struct Case {
        const char* name;
        bool uninitializeBeforeWaiting;
    };
    for (const Case& test :
         {Case{"wake-up left by a call that already ran", false}, Case{"after CoUninitialize", true}}) {
        SCOPED_TRACE(test.name);
        double msgWaitCpu = 0;
        double coWaitCpu = 0;
        // Each case gets a new thread, and so an apartment of its own, apart from the test
        // thread's.
        std::thread([&] {
            ASSERT_EQ(CoInitialize(nullptr), S_OK);
            int ran = 0;
            std::thread([&ran, owner = ApartmentHandle::Current()] { owner.Post([&ran] { ++ran; }); }).join();
            EXPECT_EQ(PumpInboundCalls(), 1u) << "runs the call and leaves the wake-up set";
            // In the second case the apartment ends first, so the waits must also sleep when no
            // apartment is left.
            if (test.uninitializeBeforeWaiting) {
                CoUninitialize();
            }
            platform::Event never(platform::EventReset::Manual);
            platform::Waitable* objects[] = {&never};
            double start = ThreadCpuMs();
            EXPECT_EQ(MsgWaitForMultipleObjects(objects, kWaitMs), platform::WAIT_TIMEOUT);
            msgWaitCpu = ThreadCpuMs() - start;
            DWORD index = 99;
            start = ThreadCpuMs();
            EXPECT_EQ(CoWaitForMultipleHandles(0, kWaitMs, objects, &index), RPC_S_CALLPENDING);
            coWaitCpu = ThreadCpuMs() - start;
            if (!test.uninitializeBeforeWaiting) {
                CoUninitialize();
            }
        }).join();
        EXPECT_LT(msgWaitCpu, kCpuBoundMs);
        EXPECT_LT(coWaitCpu, kCpuBoundMs);
    }
}

TEST(Apartment, ThreadEndingWithoutUninitializeEndsItsApartment) {
    ApartmentHandle orphan;
    std::thread([&orphan] {
        CoInitialize(nullptr);
        orphan = ApartmentHandle::Current();
    }).join();
    // The apartment ended with its thread, so a handle copied out before the end can no longer
    // post.
    EXPECT_EQ(orphan.Post([] {}), RPC_E_DISCONNECTED);
}

} // namespace
