#pragma once

#include <cstdint>

// The calling thread's last error, a Windows error number. Functions of platform/ that fail
// return an empty or false result and set it, like their Windows counterparts.
namespace platform {

uint32_t GetLastError();
void SetLastError(uint32_t error);

// Maps errno through ErrorFromErrno, stores it as the last error and returns it.
uint32_t SetLastErrorFromErrno(int errnoValue);

} // namespace platform
