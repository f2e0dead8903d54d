#pragma once

#include "connector/io/BaseIO.h"
#include "platform/sync/Event.h"

#include <cstdint>
#include <vector>

// One WaitForData of a device as the tests look at it: its result, whether data are there, and
// the line states it reported.
struct WaitOutcome {
    HRESULT hr = E_FAIL;
    bool data = false;
    std::vector<uint32_t> states;
};

inline WaitOutcome Wait(CBaseIO& device, int32_t timeoutMs, platform::Event* cancel = nullptr) {
    WaitOutcome outcome;
    outcome.data = true;
    uint32_t states[10];
    int32_t count = 10;
    outcome.hr = device.WaitForData(timeoutMs, cancel, outcome.data, states, &count);
    outcome.states.assign(states, states + count);
    return outcome;
}
