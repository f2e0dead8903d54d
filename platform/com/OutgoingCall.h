#pragma once

#include "platform/com/HResult.h"

#include <functional>

class Apartment;

// Runs `work` on the target apartment's thread and returns its result, blocking the calling thread
// meanwhile; while it waits, the calling thread runs the calls queued for its own apartment, so an
// owner that calls back into it does not deadlock. On the target's own thread `work` runs at once.
// RPC_E_DISCONNECTED when the target has ended or ends before running it.
HRESULT CallInApartment(Apartment& target, std::function<HRESULT()> work);

// Makes the calling thread's reply event for its calls to other apartments ahead of its first
// call, so that a thread that got an apartment can always make a call: made lazily, it could fail
// only once the thread has work to hand on (a packet nobody would then learn of). Throws
// std::system_error when no descriptor is left.
void ReserveReplyEvent();
