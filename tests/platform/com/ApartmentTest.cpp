#include "tests/platform/com/ComTestSupport.h"

#include "platform/com/ApartmentHandle.h"
#include "platform/com/PumpingWait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using com_test::PumpUntil;
using com_test::ThisThreadId;

TEST(Apartment, InitializeCountsAndOnlyTheLastUninitializeEndsIt) {
    EXPECT_TRUE(ApartmentHandle::Current().IsEmpty());
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
    ApartmentHandle handle = ApartmentHandle::Current();
    ASSERT_FALSE(handle.IsEmpty());
    EXPECT_TRUE(handle.IsCurrent());
    CoUninitialize();
    int ran = 0;
    EXPECT_EQ(handle.Post([&ran] { ++ran; }), S_OK) << "still initialized once";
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
    sender.join(); // the sender never waits for the owner
    EXPECT_TRUE(order.empty()) << "nothing runs before the owner pumps";
    ASSERT_TRUE(PumpUntil(done));
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(ranOn, ThisThreadId());
}

TEST(Apartment, MessageWaitReportsQueuedCallsWithoutRunningThem) {
    ScopedApartment apartment;
    platform::Event never(platform::EventReset::Manual);
    platform::Waitable* objects[] = {&never};
    EXPECT_EQ(MsgWaitForMultipleObjects(objects, 0), platform::WAIT_TIMEOUT);

    int ran = 0;
    std::thread([&ran, owner = ApartmentHandle::Current()] { owner.Post([&ran] { ++ran; }); }).join();
    EXPECT_EQ(MsgWaitForMultipleObjects(objects, platform::INFINITE), platform::WAIT_OBJECT_0 + 1);
    EXPECT_EQ(ran, 0);
    EXPECT_EQ(PumpInboundCalls(), 1u);
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(MsgWaitForMultipleObjects(objects, 0), platform::WAIT_TIMEOUT) << "the wake-up was used";

    DWORD index = 99;
    EXPECT_EQ(CoWaitForMultipleHandles(0, 0, objects, &index), RPC_S_CALLPENDING);
    never.Set();
    EXPECT_EQ(CoWaitForMultipleHandles(0, platform::INFINITE, objects, &index), S_OK);
    EXPECT_EQ(index, 0u);
    EXPECT_EQ(CoWaitForMultipleHandles(0, 0, {}, &index), E_INVALIDARG);
}

TEST(Apartment, ThreadEndingWithoutUninitializeEndsItsApartment) {
    ApartmentHandle orphan;
    std::thread([&orphan] {
        CoInitialize(nullptr);
        orphan = ApartmentHandle::Current();
    }).join();
    EXPECT_EQ(orphan.Post([] {}), RPC_E_DISCONNECTED);
}

} // namespace
