#pragma once

#include "platform/com/MainContextSource.h"

#include <cstddef>
#include <optional>
#include <string>

// What the program holds of the connector's packets for its scripts: the OnData runs that wait while
// a start runs, and those that wait for a handler that runs a dialog. Held without a limit, a peer that
// sends fast fills memory for as long as the dialog stays open. So while they cost more than the
// connector lets wait in its own queue for a line that holds its sender back, the user-interface
// thread takes no more of the connector's deliveries: the connector's queue fills instead, and its
// own bound acts (a socket or a line with handshake is no longer read and holds its sender back; a
// line without handshake drops packets and reports it). Once the scripts have taken enough, the
// deliveries go on, in order. User-interface thread only.
class CHeldPackets {
public:
    // The connector's bound for a line that holds its sender back, in the same measure.
    static const size_t kMaxBytes;

    CHeldPackets() = default;
    CHeldPackets(const CHeldPackets&) = delete;
    CHeldPackets& operator=(const CHeldPackets&) = delete;

    // What a held packet costs in memory: its text and its entry.
    static size_t Cost(const std::string& packet);

    void Add(const std::string& packet);
    void Remove(const std::string& packet);
    size_t Bytes() const { return bytes_; }
    // False while the packets are over the bound and deliveries are held back.
    bool TakesDeliveries() const { return !heldDeliveries_.has_value(); }

private:
    size_t bytes_ = 0;
    std::optional<HeldInboundCalls> heldDeliveries_;
};
