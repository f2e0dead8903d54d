/*
 * Holds one last error per thread, starting at 0; setting it on one thread leaves every other
 * thread's value unchanged.
 */
#include "platform/errors/LastError.h"

#include "platform/errors/ErrnoMap.h"

namespace platform {
namespace {

thread_local uint32_t lastError = 0;

} // namespace

uint32_t GetLastError() {
    return lastError;
}

void SetLastError(uint32_t error) {
    lastError = error;
}

uint32_t SetLastErrorFromErrno(int errnoValue) {
    lastError = ErrorFromErrno(errnoValue);
    return lastError;
}

} // namespace platform
