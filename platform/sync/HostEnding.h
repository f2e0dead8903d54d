#pragma once

// The host's word that the process is ending (the program at a termination signal). A wait
// without a time-out of its own that a caller on the host's thread may be blocked in (a write
// to a peer that stopped reading) gives up once it is given, so that the call returns and the
// host can close in order. Given once, for good.
namespace platform {

// Async-signal-safe.
void AnnounceHostEnding();
bool IsHostEnding();

} // namespace platform
