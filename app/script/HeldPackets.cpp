#include "app/script/HeldPackets.h"

#include "connector/listen/PacketQueue.h"

const size_t CHeldPackets::kMaxBytes = QueueBounds{}.heldBackBytes;

size_t CHeldPackets::Cost(const std::string& packet) {
    // The string's block beyond its inline buffer as the allocator rounds it up, and the entry.
    constexpr size_t kAllocatorGrain = 16;
    constexpr size_t kEntry = 64;
    return (packet.size() + 1 + kAllocatorGrain - 1) / kAllocatorGrain * kAllocatorGrain + kEntry;
}

void CHeldPackets::Add(const std::string& packet) {
    bytes_ += Cost(packet);
    if (bytes_ > kMaxBytes && !heldDeliveries_) {
        heldDeliveries_.emplace();
    }
}

void CHeldPackets::Remove(const std::string& packet) {
    bytes_ -= Cost(packet);
    if (bytes_ <= kMaxBytes) {
        heldDeliveries_.reset();
    }
}
