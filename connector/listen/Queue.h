#pragma once

#include "connector/listen/Terminator.h"
#include "platform/sync/Event.h"

#include <algorithm>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

// A FIFO between listen mode's receive thread (the one producer) and one delivery thread (the one
// consumer). The signal is reset only under the lock and only when the queue is empty, and set
// under the lock by every Push, so a Push between the reset and the consumer's wait is never lost.
template <class Item>
class CQueue {
public:
    CQueue() = default;
    CQueue(const CQueue&) = delete;
    CQueue& operator=(const CQueue&) = delete;

    void Push(Item item) {
        std::scoped_lock lock(lock_);
        items_.push_back(std::move(item));
        signal_.Set();
    }

    // Up to `limit` items from the front, removed, in order.
    std::vector<Item> PopUpTo(size_t limit) {
        std::scoped_lock lock(lock_);
        const size_t count = std::min(limit, items_.size());
        std::vector<Item> front;
        front.reserve(count);
        for (size_t i = 0; i < count; ++i) {
            front.push_back(std::move(items_.front()));
            items_.pop_front();
        }
        return front;
    }

    bool IsEmpty() const {
        std::scoped_lock lock(lock_);
        return items_.empty();
    }

    // Drops every item; how many there were.
    size_t Clear() {
        std::scoped_lock lock(lock_);
        const size_t count = items_.size();
        items_.clear();
        return count;
    }

    // True when an item is waiting (at once when the queue is not empty), false when the terminate
    // event came first or the wait failed.
    bool Wait(CTerminator& terminator) {
        {
            std::scoped_lock lock(lock_);
            if (!items_.empty()) {
                return true;
            }
            signal_.Reset();
        }
        const bool signalled = terminator.WaitForObject(signal_);
        // Lets the producer run on: the consumer has just found work or been told to stop.
        std::this_thread::yield();
        return signalled;
    }

private:
    mutable std::mutex lock_;
    std::deque<Item> items_;
    platform::Event signal_{platform::EventReset::Manual};
};
