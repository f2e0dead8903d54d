/*
 * Pauses an idle polling wait, either by sleeping or, when a cancel event is given, by waiting on
 * that event so that setting it ends the pause early.
 */
#include "connector/io/IdlePause.h"

#include "platform/errors/LastError.h"
#include "platform/errors/WinError.h"
#include "platform/sync/Event.h"
#include "platform/sync/Wait.h"

#include <algorithm>
#include <chrono>
#include <thread>

HRESULT IdlePause(int32_t timeoutMs, platform::Event* cancel) {
    // Example: timeoutMs 3 gives a 3 ms pause, while 50 or -1 gives kIdlePauseMs (10); 0 gives no
    // pause.
    const int32_t pauseMs = timeoutMs < 0 ? kIdlePauseMs : std::min(timeoutMs, kIdlePauseMs);
    if (cancel == nullptr) {
        std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
        return S_OK;
    }
    const uint32_t waited = platform::WaitForSingleObject(*cancel, static_cast<uint32_t>(pauseMs));
    if (waited == platform::WAIT_OBJECT_0) {
        return platform::HRESULT_FROM_WIN32(platform::ERROR_CANCELLED);
    }
    if (waited == platform::WAIT_FAILED) {
        return platform::HRESULT_FROM_WIN32(platform::GetLastError());
    }
    // Reached when the wait timed out, meaning the whole pause passed without a cancel.
    return S_OK;
}
