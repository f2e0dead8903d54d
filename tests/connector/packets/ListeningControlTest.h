#pragma once

#include "connector/control/Connector.h"
#include "tests/connector/control/ConnectorEventRecorder.h"
#include "tests/support/PseudoTerminal.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

// A control on COM7, which is linked to a pseudo-terminal whose far end the test plays, with a
// recording sink; the test thread is the host and pumps its apartment. Listen mode marshals the
// control's internal interface through the registered proxy/stub library, so the fixture
// registers the connector once per process.
class ListeningControlTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs the host's inbound calls until `done` holds; false when it did not within 30 s.
    template <class Done>
    static bool PumpUntil(Done done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            PumpOnce();
        }
        return true;
    }
    // Runs the host's inbound calls for a while, for what must not arrive.
    static void PumpFor(std::chrono::milliseconds time);

    // The texts of the OnData events so far.
    std::vector<std::u16string> Packets() const;

    CPseudoTerminal line_;
    ComPtr<CConnector> control_;
    ComPtr<CConnectorEventRecorder> sink_;

private:
    static void PumpOnce();

    std::filesystem::path link_;
};
