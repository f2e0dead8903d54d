#pragma once

#include "platform/com/HResult.h"

#include <functional>

// Runs `call`, a device operation that would wait long, on a thread of its own until `waiting` says
// it is under way, checks that it still waits a second later, announces the host's end and gives
// what the call returned. A call that has not returned 2 s after the announcement fails the test and
// ends the process at once, since its thread still uses what the test owns. The announcement holds
// for the rest of the process: only for a test body that runs in a process of its own.
HRESULT ResultOnceTheHostEnds(const std::function<HRESULT()>& call, const std::function<bool()>& waiting);
