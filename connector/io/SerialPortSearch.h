#pragma once

#include "platform/com/HResult.h"

#include <bluetooth/bluetooth.h>
#include <bluetooth/sdp.h>
#include <bluetooth/sdp_lib.h>
#include <cstdint>

namespace platform {
class Deadline;
}

// Asks the SDP server at the other end of `session` (connected) for the RFCOMM channel of its Serial
// Port service (class 0x1101), waiting for its answers in the slices of `deadline`, so that the
// search counts within the open's time-out and gives up once the host is ending (for a deadline
// that the host's end cuts short). S_OK; 0x80072751 when no record names a channel, or the server
// answers with an error, garbled, or hangs up; 0x800705B4 when the deadline is over first; another
// failure of the session its own HRESULT.
HRESULT SearchSerialPortChannel(sdp_session_t* session, const platform::Deadline& deadline, uint8_t& channel);
