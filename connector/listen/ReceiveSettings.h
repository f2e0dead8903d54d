#pragma once

#include "connector/listen/PacketRules.h"

#include <atomic>
#include <cstdint>
#include <string>

// What the receive thread works by in one session of listen mode, taken from the control when
// listen mode starts; later changes of the properties count from the next start.
struct ReceiveSettings {
    PacketRules rules;
    // Prefix and Postfix: escape-coded, as 8-bit text in the connector's code page.
    std::string prefixText;
    std::string postfixText;
    uint32_t codePage = 0;
    bool sendKeyStrokes = false;
    // Whether the line holds its sender back while the receive thread does not read it: a host
    // that falls behind then holds the line back; on a line that cannot, packets are dropped.
    bool holdsSenderBack = true;
    // The control's EscapeZeroBytes, which alone is read again for every packet (null: off).
    const std::atomic<bool>* escapeZeroBytes = nullptr;
};
