#pragma once

#include <cstdint>

// errno (and getaddrinfo) results as the Windows error numbers the rest of the system reports.
namespace platform {

// For file, device and general calls: ENOENT -> 2, EACCES, EBUSY and EWOULDBLOCK -> 5 (a device
// held by someone else is "access denied" on Windows), ETIMEDOUT -> 1460, socket-only errnos
// -> their Winsock numbers (ECONNREFUSED -> 10061 ...). 0 -> 0; an errno without a counterpart
// -> ERROR_GEN_FAILURE (31).
uint32_t ErrorFromErrno(int errnoValue);

// HRESULT_FROM_WIN32 of ErrorFromErrno: the result of a failed file, device or general call.
int32_t HResultFromErrno(int errnoValue);

// For socket calls, where Winsock has its own numbers for the general errnos too:
// EINVAL -> 10022, ETIMEDOUT -> 10060, EWOULDBLOCK -> 10035, EACCES -> 10013, EINTR -> 10004.
// Everything else as ErrorFromErrno.
uint32_t SocketErrorFromErrno(int errnoValue);

// For getaddrinfo/getnameinfo results (EAI_*): EAI_NONAME -> 11001, EAI_AGAIN -> 11002,
// EAI_NODATA -> 11004, EAI_SYSTEM -> SocketErrorFromErrno(errno). 0 -> 0.
uint32_t SocketErrorFromGaiError(int gaiError);

} // namespace platform
