#pragma once

#include "connector/listen/Queue.h"
#include "platform/com/ComBstr.h"

#include <cstddef>

// The data queue of listen mode: packets as text, between the receive thread and the event thread.
using CPacketQueue = CQueue<ComBstr>;

// What a queued packet holds in memory: its text, the string's length prefix and terminator, and
// about what the allocator and the queue add.
inline size_t QueuedBytes(const ComBstr& packet) {
    constexpr size_t kOverhead = 48;
    return static_cast<size_t>(packet.Length()) * sizeof(char16_t) + kOverhead;
}

// How much a host that falls behind may leave queued before the receive thread stops reading its
// device, so that the device's buffer holds the sender back: by packets and by bytes.
inline constexpr size_t kMaxQueuedPackets = 65536;
inline constexpr size_t kMaxQueuedBytes = size_t{16} << 20;
