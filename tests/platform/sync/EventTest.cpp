/*
 * Exercises Event's two reset modes through Wait, Set, Reset and IsSet, and through the file
 * descriptor it hands to poll. A manual event releases every waiter and stays set until Reset. An
 * auto event hands each Set to a single Wait and then clears itself, so several Sets made before
 * any Wait count as one.
 */
#include "platform/sync/Event.h"
#include "platform/sync/Wait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <poll.h>
#include <thread>
#include <vector>

namespace platform {
namespace {

TEST(Event, ManualResetReleasesEveryWaiterAndStaysSet) {
    Event event(EventReset::Manual);
    std::atomic<int> released{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 4; ++i) {
        waiters.emplace_back([&] {
            if (event.Wait(INFINITE) == WAIT_OBJECT_0) {
                ++released;
            }
        });
    }
    event.Set();
    for (auto& waiter : waiters) {
        waiter.join();
    }
    EXPECT_EQ(released, 4);
    EXPECT_TRUE(event.IsSet());
    // A zero time-out only samples the state: on a set manual event it succeeds and leaves the
    // event set.
    EXPECT_EQ(event.Wait(0), WAIT_OBJECT_0);
    event.Reset();
    EXPECT_FALSE(event.IsSet());
    EXPECT_EQ(event.Wait(0), WAIT_TIMEOUT);
}

TEST(Event, AutoResetReleasesOneWaiterPerSet) {
    Event event(EventReset::Auto);
    std::atomic<int> released{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 3; ++i) {
        waiters.emplace_back([&] {
            if (event.Wait(INFINITE) == WAIT_OBJECT_0) {
                ++released;
            }
        });
    }
    for (int i = 0; i < 3; ++i) {
        event.Set();
        // The next Set must find the event taken, or two Sets would count once.
        while (event.IsSet()) {
            std::this_thread::yield();
        }
    }
    for (auto& waiter : waiters) {
        waiter.join();
    }
    EXPECT_EQ(released, 3);
    EXPECT_FALSE(event.IsSet());
}

TEST(Event, AutoResetCountsSeveralSetsOnce) {
    Event event(EventReset::Auto, true);
    event.Set();
    event.Set();
    // The first Wait takes the single pending signal; the second finds the auto event already
    // cleared.
    EXPECT_EQ(event.Wait(0), WAIT_OBJECT_0);
    EXPECT_EQ(event.Wait(0), WAIT_TIMEOUT);
}

TEST(Event, ItsFdIsReadableExactlyWhileSet) {
    for (const auto reset : {EventReset::Manual, EventReset::Auto}) {
        Event event(reset);
        pollfd item{event.Fd(), POLLIN, 0};
        EXPECT_EQ(poll(&item, 1, 0), 0);
        event.Set();
        EXPECT_EQ(poll(&item, 1, 0), 1);
        EXPECT_EQ(event.Wait(0), WAIT_OBJECT_0);
        // A successful Wait consumes an auto event's signal, so its fd stops being readable; a
        // manual event's fd stays readable.
        EXPECT_EQ(poll(&item, 1, 0), reset == EventReset::Manual ? 1 : 0);
    }
}

} // namespace
} // namespace platform
