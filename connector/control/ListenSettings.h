#pragma once

#include "connector/control/ConnectorProperties.h"
#include "connector/listen/ReceiveSettings.h"

#include <atomic>
#include <cstdint>

// The receive thread's settings from the control's properties. The escape-coded texts are
// encoded with the connector's code page, the one that decodes the packets, so that texts
// beyond ASCII come out as they were put.
ReceiveSettings MakeReceiveSettings(const CConnectorProperties& properties, uint32_t codePage,
                                    const std::atomic<bool>& escapeZeroBytes);
