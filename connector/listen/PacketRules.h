#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

// How listen mode cuts the byte stream into packets, fixed at the start of listen mode.
struct PacketRules {
    // The largest packet and the receive buffer's fill, 1 to kMaxPacketSize.
    int32_t maxPacketSize = kMaxPacketSize;
    // How long one packet may take from its first byte, in ms (the magnitude of Timeout).
    uint32_t timeoutMs = 0;
    // Packets are cut by the time-out only when this is off, or in last-delimiter mode.
    bool infinite = true;
    // A negative Timeout with a delimiter: the packet is the last complete record once the
    // device has been quiet for the time-out.
    bool lastDelimiterMode = false;
    bool includeDelimiter = false;
    // Decoded delimiter bytes; empty when packets are not cut by a delimiter.
    std::vector<uint8_t> delimiter;

    static constexpr int32_t kMaxPacketSize = 64000;
    static constexpr size_t kMaxDelimiterSize = 1024;
};

// The rules from the control's settings: NoOfBytes (0 and anything above 64000 give 64000, and 0
// also switches the time-out off), the time-out's magnitude and sign, Timeout_Infinite, the
// escape-coded delimiter as 8-bit text in the connector's code page, UseDelimiter (ignored when
// the delimiter decodes to no byte) and IncludeDelimiter.
PacketRules MakePacketRules(int32_t noOfBytes, uint32_t timeoutMs, bool timeoutNegative, bool infinite,
                            std::string_view delimiterText, bool useDelimiter, bool includeDelimiter);
