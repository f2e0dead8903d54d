/*
 * Checks Mutex as a recursive lock that tracks its owner. Lock takes a time-out and answers with
 * wait codes, and Release succeeds only on the owning thread, setting ERROR_NOT_OWNER otherwise.
 * An owner thread that ends without releasing leaves the mutex abandoned for the next locker.
 * LockFromOtherThread probes ownership from a fresh thread, which releases whatever it got so the
 * probe leaves no owner behind.
 */
#include "platform/sync/Mutex.h"
#include "platform/errors/LastError.h"
#include "platform/errors/WinError.h"
#include "platform/sync/Event.h"
#include "platform/sync/Wait.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace platform {
namespace {

// What another thread gets from Lock(timeoutMs); it releases what it got.
uint32_t LockFromOtherThread(Mutex& mutex, uint32_t timeoutMs) {
    // Starts at WAIT_FAILED so that a result the thread never set cannot pass as success.
    uint32_t result = WAIT_FAILED;
    std::thread([&] {
        result = mutex.Lock(timeoutMs);
        // WAIT_ABANDONED_0 also makes this thread the owner, so it must release as well; otherwise
        // its exit would abandon the mutex again.
        if (result == WAIT_OBJECT_0 || result == WAIT_ABANDONED_0) {
            mutex.Release();
        }
    }).join();
    return result;
}

TEST(Mutex, TimesOutWhileAnotherThreadOwnsIt) {
    Mutex mutex;
    ASSERT_EQ(mutex.Lock(0), WAIT_OBJECT_0);
    EXPECT_EQ(LockFromOtherThread(mutex, 50), WAIT_TIMEOUT);
    ASSERT_TRUE(mutex.Release());
    EXPECT_EQ(LockFromOtherThread(mutex, 0), WAIT_OBJECT_0);
}

TEST(Mutex, WaitsUntilTheOwnerReleases) {
    Mutex mutex;
    ASSERT_EQ(mutex.Lock(INFINITE), WAIT_OBJECT_0);
    uint32_t result = WAIT_FAILED;
    std::thread waiter([&] {
        result = mutex.Lock(INFINITE);
        mutex.Release();
    });
    ASSERT_TRUE(mutex.Release());
    waiter.join();
    EXPECT_EQ(result, WAIT_OBJECT_0);
}

TEST(Mutex, OnlyTheOwnerCanRelease) {
    Mutex mutex;
    // Clearing the last error first shows that Release itself set ERROR_NOT_OWNER.
    SetLastError(0);
    EXPECT_FALSE(mutex.Release()) << "nobody owns it";
    EXPECT_EQ(GetLastError(), ERROR_NOT_OWNER);

    ASSERT_EQ(mutex.Lock(0), WAIT_OBJECT_0);
    bool releasedByOther = true;
    uint32_t errorOfOther = 0;
    std::thread([&] {
        releasedByOther = mutex.Release();
        errorOfOther = GetLastError();
    }).join();
    EXPECT_FALSE(releasedByOther);
    EXPECT_EQ(errorOfOther, ERROR_NOT_OWNER);
    EXPECT_EQ(LockFromOtherThread(mutex, 0), WAIT_TIMEOUT) << "a failed release leaves it owned";
    EXPECT_TRUE(mutex.Release());
}

TEST(Mutex, TheOwnerLocksAgainAndReleasesAsOften) {
    Mutex mutex;
    ASSERT_EQ(mutex.Lock(0), WAIT_OBJECT_0);
    // The owner's second Lock succeeds at once and raises the hold count to two, so one Release
    // below still leaves the mutex held.
    ASSERT_EQ(mutex.Lock(0), WAIT_OBJECT_0);
    ASSERT_TRUE(mutex.Release());
    EXPECT_EQ(LockFromOtherThread(mutex, 0), WAIT_TIMEOUT);
    ASSERT_TRUE(mutex.Release());
    EXPECT_EQ(LockFromOtherThread(mutex, 0), WAIT_OBJECT_0);
    // The probe thread locked and released, so nobody owns the mutex and this Release fails.
    EXPECT_FALSE(mutex.Release());
}

TEST(Mutex, AnOwnerThatEndsAbandonsIt) {
    Mutex mutex;
    uint32_t waiterResult = WAIT_FAILED;
    // The owner thread ends while holding the lock; joining it before the waiter starts makes the
    // abandonment come first.
    std::thread owner([&] { ASSERT_EQ(mutex.Lock(0), WAIT_OBJECT_0); });
    owner.join();
    std::thread waiter([&] {
        waiterResult = mutex.Lock(INFINITE);
        EXPECT_TRUE(mutex.Release());
    });
    waiter.join();
    EXPECT_EQ(waiterResult, WAIT_ABANDONED_0) << "the waiter owns it now, told that it was abandoned";
    EXPECT_EQ(mutex.Lock(0), WAIT_OBJECT_0) << "abandoned is reported once";
    EXPECT_TRUE(mutex.Release());
}

TEST(Mutex, AbandoningWakesABlockedWaiter) {
    Mutex mutex;
    Event locked(EventReset::Manual);
    Event ownerMayEnd(EventReset::Manual);
    std::thread owner([&] {
        ASSERT_EQ(mutex.Lock(0), WAIT_OBJECT_0);
        locked.Set();
        // The owner keeps the lock alive until the main thread lets it end, so the waiter can
        // already be blocked in Lock when the abandonment happens.
        ownerMayEnd.Wait(INFINITE);
    });
    ASSERT_EQ(locked.Wait(INFINITE), WAIT_OBJECT_0);
    uint32_t waiterResult = WAIT_FAILED;
    std::thread waiter([&] {
        waiterResult = mutex.Lock(INFINITE);
        mutex.Release();
    });
    ownerMayEnd.Set();
    owner.join();
    waiter.join();
    EXPECT_EQ(waiterResult, WAIT_ABANDONED_0);
}

TEST(Mutex, KeepsMutualExclusionUnderContention) {
    Mutex mutex;
    long counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 500; ++i) {
                ASSERT_EQ(mutex.Lock(INFINITE), WAIT_OBJECT_0);
                // Reading and writing in two steps exposes a lost update if two threads overlap; 4
                // threads times 500 increments must give exactly 2000.
                const long seen = counter;
                counter = seen + 1;
                ASSERT_TRUE(mutex.Release());
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(counter, 2000);
}

} // namespace
} // namespace platform
