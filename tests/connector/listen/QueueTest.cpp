/*
 * Exercises CQueue, a first-in first-out queue that producers fill with Push, PushWhenRoom or
 * PushIfRoom and a consumer drains in batches with PopUpTo, usually after Wait. A CTerminator's
 * terminate event ends waits on an empty or full queue. The tests check order, batch limits, the
 * byte bound given at construction (reported by Count and Bytes), and Clear. Two tests run a
 * producer and a consumer on separate threads with 20000 items to check that nothing is lost or
 * reordered while both are busy.
 */
#include "connector/listen/Queue.h"

#include "connector/listen/Terminator.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

TEST(Queue, PopsInPushOrderUpToTheLimitAndNothingWhenEmpty) {
    CQueue<HRESULT> errors;
    EXPECT_TRUE(errors.IsEmpty());
    for (HRESULT hr : {HRESULT(0x80070005), HRESULT(0x800705B4), HRESULT(0x80004005)}) {
        errors.Push(hr);
    }
    EXPECT_FALSE(errors.IsEmpty());
    // PopUpTo(1) on three items takes only the first one pushed. A limit above the count (5 with
    // two left) returns what remains, and a further call on the empty queue returns an empty
    // vector rather than blocking.
    EXPECT_EQ(errors.PopUpTo(1), std::vector<HRESULT>{HRESULT(0x80070005)});
    EXPECT_EQ(errors.PopUpTo(5), (std::vector<HRESULT>{HRESULT(0x800705B4), HRESULT(0x80004005)}));
    EXPECT_TRUE(errors.PopUpTo(5).empty());
    EXPECT_TRUE(errors.IsEmpty());
}

TEST(Queue, WaitAnswersAtOnceWhenAnItemIsWaitingAndFalseWhenAStopBegins) {
    CTerminator terminator;
    CQueue<int> queue;
    queue.Push(1);
    // Wait returns true at once because an item is already queued, although the terminate event
    // was never set.
    EXPECT_TRUE(queue.Wait(terminator));
    queue.PopUpTo(1);

    // Setting the terminate event starts a stop, so Wait on the empty queue returns false. Once 2
    // is pushed, Wait still returns true: a queued item is reported before the stop.
    terminator.TerminateEvent().Set();
    EXPECT_FALSE(queue.Wait(terminator)) << "empty queue during a stop";
    queue.Push(2);
    EXPECT_TRUE(queue.Wait(terminator)) << "an item is delivered before the stop is noticed";
}

TEST(Queue, ConsumerSeesEveryItemOfABusyProducerInOrder) {
    constexpr int kItems = 20000;
    CTerminator terminator;
    CQueue<int> queue;
    std::vector<int> received;
    std::thread consumer([&] {
        // The consumer ends after all kItems have arrived or when Wait returns false. No stop is
        // set here, so only the count ends it. Batches of up to 64 check that PopUpTo keeps the
        // order across calls.
        while (static_cast<int>(received.size()) < kItems && queue.Wait(terminator)) {
            for (const int item : queue.PopUpTo(64)) {
                received.push_back(item);
            }
        }
    });
    for (int item = 0; item < kItems; ++item) {
        queue.Push(item);
        // Yielding every 64 pushes gives the consumer chances to run mid-stream, so Wait and
        // PopUpTo interleave with Push instead of finding everything already queued.
        if (item % 64 == 0) {
            std::this_thread::yield();
        }
    }
    consumer.join();
    ASSERT_EQ(received.size(), static_cast<size_t>(kItems));
    for (int item = 0; item < kItems; ++item) {
        ASSERT_EQ(received[static_cast<size_t>(item)], item);
    }
}

// A bounded queue takes items while their cost fits its bound (an int costs its size), always one
// into an empty queue; a full one lets a producer wait only until a stop begins, or refuses an
// item at once, and takes items again after a pop.
TEST(Queue, ABoundedQueueTakesItemsUpToItsBoundThenWaitsForRoomOrRefuses) {
    const struct {
        size_t maxBytes;
        size_t fits;
    } cases[] = {{3 * sizeof(int), 3}, {3 * sizeof(int) - 1, 2}, {1, 1}};
    for (const auto& c : cases) {
        for (const bool waits : {true, false}) {
            CTerminator terminator;
            CQueue<int> queue(c.maxBytes);
            // The event is set before any push so that PushWhenRoom on a full queue returns false
            // instead of blocking. Both push modes then end the loop at the same count.
            terminator.TerminateEvent().Set();
            const auto push = [&](int item) {
                return waits ? queue.PushWhenRoom(item, terminator) : queue.PushIfRoom(item);
            };
            int item = 0;
            while (push(item)) {
                ++item;
            }
            EXPECT_EQ(queue.Count(), c.fits) << c.maxBytes << " bytes";
            EXPECT_EQ(queue.Bytes(), c.fits * sizeof(int));
            // Popping one item makes room for exactly one more, so Count returns to fits and not
            // fits + 1.
            queue.PopUpTo(1);
            EXPECT_TRUE(push(item)) << "room again after a pop";
            EXPECT_EQ(queue.Count(), c.fits);
        }
    }
}

TEST(Queue, AProducerHeldBackByTheBoundLosesNothingAndKeepsTheOrder) {
    constexpr int kItems = 20000;
    CTerminator terminator;
    // A bound of 16 ints makes the producer block in PushWhenRoom again and again while the
    // consumer takes at most 5 per batch. Count never exceeding 16 checks that the bound holds
    // under concurrent use.
    CQueue<int> queue(16 * sizeof(int));
    std::thread producer([&] {
        for (int item = 0; item < kItems; ++item) {
            ASSERT_TRUE(queue.PushWhenRoom(item, terminator));
        }
    });
    std::vector<int> received;
    while (static_cast<int>(received.size()) < kItems && queue.Wait(terminator)) {
        EXPECT_LE(queue.Count(), 16u);
        for (const int item : queue.PopUpTo(5)) {
            received.push_back(item);
        }
    }
    producer.join();
    ASSERT_EQ(received.size(), static_cast<size_t>(kItems));
    for (int item = 0; item < kItems; ++item) {
        ASSERT_EQ(received[static_cast<size_t>(item)], item);
    }
}

TEST(Queue, ClearDropsEverything) {
    CQueue<int> queue;
    queue.Push(1);
    queue.Push(2);
    // Clear returns the number of items it dropped, here both pushed ones.
    EXPECT_EQ(queue.Clear(), 2u);
    EXPECT_TRUE(queue.IsEmpty());
}

} // namespace
