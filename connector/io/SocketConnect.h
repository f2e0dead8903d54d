#pragma once

#include "platform/com/HResult.h"

#include <cstdint>
#include <string>

class CTraceCall;

// The end of a connection attempt on a non-blocking stream socket, shared by the TCP and the
// Bluetooth client.

// What a connection attempt that ended with errno `error` gives: every attempt that found no peer
// (refused, unreachable, host down, timed out by the network) is 0x80072751; any other error its
// own HRESULT.
HRESULT ConnectFailureResult(int error);

// The outcome of the connect() that ended on `fd`: 0 when connected, else its errno.
int ConnectError(int fd);

// Completes a connect() on `fd` that returned `started` (0 or its errno; EINPROGRESS: under way),
// waiting up to `timeoutMs` (-1: no limit) in short slices that end once the host is ending too:
// the host's thread makes the attempt, and the host cannot end while it waits. S_OK when
// connected; 0x800705B4 when the time ran out or the host is ending; otherwise
// ConnectFailureResult, with the real error on a line of its own. Error lines begin with `caller`.
HRESULT CompleteConnect(int fd, int started, int32_t timeoutMs, const CTraceCall& call,
                        const std::string& caller);
