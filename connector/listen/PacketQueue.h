#pragma once

#include "connector/listen/Queue.h"
#include "platform/com/ComBstr.h"

#include <cstddef>

// The data queue of listen mode: packets as text, between the receive thread and the event thread.
using CPacketQueue = CQueue<ComBstr>;

// What a queued packet costs in memory: the string's block (length prefix, text, terminator) as
// the allocator rounds it up with its own header, and the queue's slot for it.
inline size_t QueuedBytes(const ComBstr& packet) {
    constexpr size_t kAllocatorHeader = 8;
    constexpr size_t kAllocatorGrain = 16;
    const size_t block =
        sizeof(uint32_t) + (static_cast<size_t>(packet.Length()) + 1) * sizeof(char16_t) + kAllocatorHeader;
    return (block + kAllocatorGrain - 1) / kAllocatorGrain * kAllocatorGrain + sizeof(ComBstr);
}

// How much may wait for a host that falls behind. A line that can hold its sender back (a socket,
// a serial line with RTS/CTS or XON/XOFF) is not read while that much waits. One that cannot (a
// serial line without handshake) is read on, and what does not fit is dropped: its bound is the
// larger: about 20 minutes of 8-byte packets at 115200 baud, longer for longer packets.
struct QueueBounds {
    size_t heldBackBytes = size_t{16} << 20;
    size_t droppingBytes = size_t{64} << 20;
};
