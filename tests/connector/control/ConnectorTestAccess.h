#pragma once

#include "connector/control/Connector.h"

#include <memory>

// Devices a test builds itself (fakes of what a pseudo-terminal lacks) are handed to the control
// as a successful Open leaves them.
class CConnectorTestAccess {
public:
    static void OpenWith(CConnector& control, std::unique_ptr<CBaseIO> device) {
        control.device_.SetDevice(std::move(device));
        control.open_ = true;
    }
};
