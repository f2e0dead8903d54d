#pragma once

#include "connector/listen/Terminator.h"
#include "platform/sync/Event.h"

#include <algorithm>
#include <cstddef>
#include <deque>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

// What an item of a bounded queue weighs; items without a size of their own weigh what they take
// in the queue.
template <class Item>
size_t QueuedBytes(const Item&) {
    return sizeof(Item);
}

// A FIFO between listen mode's receive thread (the one producer) and one delivery thread (the one
// consumer). The signal is reset only under the lock and only when the queue is empty, and set
// under the lock by every Push into an empty queue, so it is set whenever an item waits and a Push
// between the reset and the consumer's wait is never lost. (Setting it costs a system call: a Push
// behind other items leaves it as it is.)
//
// A bounded queue holds at most `maxBytes` bytes (QueuedBytes: what each item costs in memory), but
// always takes one item when it is empty. A producer that can hold its sender back waits for room
// (PushWhenRoom): it stops reading its device meanwhile, and the device's own buffer holds the
// sender back. One that cannot keeps reading and drops what does not fit (PushIfRoom). The room
// signal follows the same rule as the item signal: reset under the lock while full, set by every
// pop.
template <class Item>
class CQueue {
public:
    static constexpr size_t kUnbounded = std::numeric_limits<size_t>::max();

    explicit CQueue(size_t maxBytes = kUnbounded) : maxBytes_(maxBytes) {}
    CQueue(const CQueue&) = delete;
    CQueue& operator=(const CQueue&) = delete;

    // Queues the item whatever the bound.
    void Push(Item item) {
        std::scoped_lock lock(lock_);
        Append(std::move(item));
    }

    // Queues the item once there is room: true, or false (the item dropped) when the terminate
    // event came first.
    bool PushWhenRoom(Item item, CTerminator& terminator) {
        for (;;) {
            {
                std::scoped_lock lock(lock_);
                if (HasRoom(item)) {
                    Append(std::move(item));
                    return true;
                }
                room_.Reset();
            }
            if (!terminator.WaitForObject(room_)) {
                return false;
            }
        }
    }

    // Queues the item when there is room: true, or false with the item dropped.
    bool PushIfRoom(Item item) {
        std::scoped_lock lock(lock_);
        if (!HasRoom(item)) {
            return false;
        }
        Append(std::move(item));
        return true;
    }

    // A new bound for what the queue holds; items queued already stay.
    void SetMaxBytes(size_t maxBytes) {
        std::scoped_lock lock(lock_);
        maxBytes_ = maxBytes;
        room_.Set();
    }

    // Up to `limit` items from the front, removed, in order.
    std::vector<Item> PopUpTo(size_t limit) {
        std::scoped_lock lock(lock_);
        const size_t count = std::min(limit, items_.size());
        std::vector<Item> front;
        front.reserve(count);
        for (size_t i = 0; i < count; ++i) {
            bytes_ -= QueuedBytes(items_.front());
            front.push_back(std::move(items_.front()));
            items_.pop_front();
        }
        room_.Set();
        return front;
    }

    size_t Count() const {
        std::scoped_lock lock(lock_);
        return items_.size();
    }

    // What the queued items cost, by QueuedBytes.
    size_t Bytes() const {
        std::scoped_lock lock(lock_);
        return bytes_;
    }

    bool IsEmpty() const {
        std::scoped_lock lock(lock_);
        return items_.empty();
    }

    // True while what waits costs at most half the bound.
    bool IsAtMostHalfFull() const {
        std::scoped_lock lock(lock_);
        return bytes_ <= maxBytes_ / 2;
    }

    // Drops every item; how many there were.
    size_t Clear() {
        std::scoped_lock lock(lock_);
        const size_t count = items_.size();
        items_.clear();
        bytes_ = 0;
        room_.Set();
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
    // Caller holds lock_.
    bool HasRoom(const Item& item) const {
        return items_.empty() || (bytes_ <= maxBytes_ && QueuedBytes(item) <= maxBytes_ - bytes_);
    }
    void Append(Item item) {
        bytes_ += QueuedBytes(item);
        items_.push_back(std::move(item));
        if (items_.size() == 1) {
            signal_.Set();
        }
    }

    mutable std::mutex lock_;
    size_t maxBytes_; // under lock_
    std::deque<Item> items_;
    size_t bytes_ = 0; // under lock_
    platform::Event signal_{platform::EventReset::Manual};
    platform::Event room_{platform::EventReset::Manual};
};
