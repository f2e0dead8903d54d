#pragma once

#include "platform/com/ComTypes.h"
#include "platform/sync/WaitResult.h"
#include "platform/sync/Waitable.h"

#include <span>

// Waits that keep a thread's apartment serviced, the stand-in for waits that dispatch window
// messages: other threads' calls into this thread's objects run while it waits, so a worker that is
// blocked in a call to this thread can finish. On a thread without an apartment they are plain waits.

// Runs every call queued for the calling thread's apartment (the PeekMessage/DispatchMessage loop);
// returns how many ran.
size_t PumpInboundCalls();

// MsgWaitForMultipleObjects: WAIT_OBJECT_0 + i (WAIT_ABANDONED_0 + i) for object i, WAIT_OBJECT_0 +
// objects.size() when calls are queued for this thread's apartment (they are left for the caller to
// run with PumpInboundCalls), else WAIT_TIMEOUT or WAIT_FAILED, as platform::WaitForMultipleObjects.
uint32_t MsgWaitForMultipleObjects(std::span<platform::Waitable* const> objects, uint32_t timeoutMs);

// CoWaitForMultipleHandles: waits for any of the objects while running this thread's inbound calls,
// within timeoutMs overall. S_OK with *index set to the object's (WAIT_ABANDONED_0 + i for an
// abandoned mutex), RPC_S_CALLPENDING on time-out, E_INVALIDARG for no objects, E_FAIL when the wait
// itself failed.
HRESULT CoWaitForMultipleHandles(DWORD flags, DWORD timeoutMs, std::span<platform::Waitable* const> objects,
                                 DWORD* index);
