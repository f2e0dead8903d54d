/*
 * Maps errno and getaddrinfo codes to Windows error numbers through three tables, each searched
 * front to back with the first match winning. Socket lookups try the table of Winsock-specific
 * numbers and fall back to the general table; getaddrinfo codes use their own table, with
 * EAI_SYSTEM taking the socket errno path. Unmatched values become ERROR_GEN_FAILURE, or
 * WSANO_RECOVERY for getaddrinfo.
 */
#include "platform/errors/ErrnoMap.h"

#include "platform/errors/WinError.h"

#include <cerrno>
#include <netdb.h>

namespace platform {
namespace {

struct ErrnoEntry {
    int errnoValue;
    uint32_t error;
};

// Zero maps to ERROR_SUCCESS so that success passes through; several errnos, among them EPERM,
// EAGAIN, EBUSY and EISDIR, share ERROR_ACCESS_DENIED, so the mapping cannot be reversed.
constexpr ErrnoEntry kGeneralErrors[] = {
    {0, ERROR_SUCCESS},
    {EPERM, ERROR_ACCESS_DENIED},
    {ENOENT, ERROR_FILE_NOT_FOUND},
    {EIO, ERROR_IO_DEVICE},
    {ENXIO, ERROR_DEVICE_NOT_CONNECTED},
    {E2BIG, ERROR_INVALID_PARAMETER},
    {EBADF, ERROR_INVALID_HANDLE},
    {EAGAIN, ERROR_ACCESS_DENIED},
    {ENOMEM, ERROR_NOT_ENOUGH_MEMORY},
    {EACCES, ERROR_ACCESS_DENIED},
    {EFAULT, ERROR_NOACCESS},
    {EBUSY, ERROR_ACCESS_DENIED},
    {EEXIST, ERROR_FILE_EXISTS},
    {ENODEV, ERROR_BAD_UNIT},
    {ENOTDIR, ERROR_PATH_NOT_FOUND},
    {EISDIR, ERROR_ACCESS_DENIED},
    {EINVAL, ERROR_INVALID_PARAMETER},
    {ENFILE, ERROR_TOO_MANY_OPEN_FILES},
    {EMFILE, ERROR_TOO_MANY_OPEN_FILES},
    {ENOTTY, ERROR_INVALID_FUNCTION},
    {ENOSPC, ERROR_DISK_FULL},
    {EROFS, ERROR_WRITE_PROTECT},
    {EPIPE, ERROR_BROKEN_PIPE},
    {ENAMETOOLONG, ERROR_FILENAME_EXCED_RANGE},
    {ENOSYS, ERROR_INVALID_FUNCTION},
    {ENOTSUP, ERROR_NOT_SUPPORTED},
    {ECANCELED, ERROR_CANCELLED},
    {ETIMEDOUT, ERROR_TIMEOUT},
    {EINTR, ERROR_OPERATION_ABORTED},
    {EILSEQ, ERROR_NO_UNICODE_TRANSLATION},
    {ENOTSOCK, WSAENOTSOCK},
    {EDESTADDRREQ, WSAEDESTADDRREQ},
    {EMSGSIZE, WSAEMSGSIZE},
    {EPROTOTYPE, WSAEPROTOTYPE},
    {ENOPROTOOPT, WSAENOPROTOOPT},
    {EPROTONOSUPPORT, WSAEPROTONOSUPPORT},
    {EAFNOSUPPORT, WSAEAFNOSUPPORT},
    {EADDRINUSE, WSAEADDRINUSE},
    {EADDRNOTAVAIL, WSAEADDRNOTAVAIL},
    {ENETDOWN, WSAENETDOWN},
    {ENETUNREACH, WSAENETUNREACH},
    {ENETRESET, WSAENETRESET},
    {ECONNABORTED, WSAECONNABORTED},
    {ECONNRESET, WSAECONNRESET},
    {ENOBUFS, WSAENOBUFS},
    {EISCONN, WSAEISCONN},
    {ENOTCONN, WSAENOTCONN},
    {ESHUTDOWN, WSAESHUTDOWN},
    {ECONNREFUSED, WSAECONNREFUSED},
    {EHOSTDOWN, WSAEHOSTDOWN},
    {EHOSTUNREACH, WSAEHOSTUNREACH},
    {EALREADY, WSAEALREADY},
    {EINPROGRESS, WSAEINPROGRESS},
};

// Where Winsock reports a general errno under a number of its own.
constexpr ErrnoEntry kSocketErrors[] = {
    {EINTR, WSAEINTR},         {EBADF, WSAEBADF},     {EACCES, WSAEACCES},         {EFAULT, WSAEFAULT},
    {EINVAL, WSAEINVAL},       {EMFILE, WSAEMFILE},   {ENFILE, WSAEMFILE},         {EAGAIN, WSAEWOULDBLOCK},
    {ETIMEDOUT, WSAETIMEDOUT}, {EPIPE, WSAESHUTDOWN}, {EOPNOTSUPP, WSAEOPNOTSUPP},
};

// getaddrinfo returns 0 on success, which maps to ERROR_SUCCESS just as errno 0 does.
constexpr ErrnoEntry kGaiErrors[] = {
    {0, ERROR_SUCCESS},
    {EAI_NONAME, WSAHOST_NOT_FOUND},
    {EAI_AGAIN, WSATRY_AGAIN},
    {EAI_FAIL, WSANO_RECOVERY},
    {EAI_NODATA, WSANO_DATA},
    {EAI_MEMORY, ERROR_NOT_ENOUGH_MEMORY},
    {EAI_FAMILY, WSAEAFNOSUPPORT},
    {EAI_SOCKTYPE, WSAEPROTOTYPE},
    {EAI_SERVICE, WSATYPE_NOT_FOUND},
    {EAI_BADFLAGS, WSAEINVAL},
};

template <size_t N>
const ErrnoEntry* Find(const ErrnoEntry (&table)[N], int value) {
    for (const auto& entry : table) {
        if (entry.errnoValue == value) {
            return &entry;
        }
    }
    return nullptr;
}

} // namespace

uint32_t ErrorFromErrno(int errnoValue) {
    const ErrnoEntry* entry = Find(kGeneralErrors, errnoValue);
    // Example: ENOENT gives 2; a nonzero errno missing from the table gives ERROR_GEN_FAILURE
    // rather than 0, so it never reads as success.
    return entry != nullptr ? entry->error : ERROR_GEN_FAILURE;
}

int32_t HResultFromErrno(int errnoValue) {
    // HRESULT_FROM_WIN32 leaves 0 as 0 and puts nonzero codes in the Win32 facility: ENOENT gives
    // 2, then 0x80070002.
    return HRESULT_FROM_WIN32(ErrorFromErrno(errnoValue));
}

uint32_t SocketErrorFromErrno(int errnoValue) {
    const ErrnoEntry* entry = Find(kSocketErrors, errnoValue);
    // ETIMEDOUT gives WSAETIMEDOUT (10060) here but 1460 from ErrorFromErrno; ECONNREFUSED is not
    // in the socket table and reaches WSAECONNREFUSED through the general one.
    return entry != nullptr ? entry->error : ErrorFromErrno(errnoValue);
}

uint32_t SocketErrorFromGaiError(int gaiError) {
    // EAI_SYSTEM leaves the cause in errno, which is read here before any other call can change
    // it.
    if (gaiError == EAI_SYSTEM) {
        return SocketErrorFromErrno(errno);
    }
    const ErrnoEntry* entry = Find(kGaiErrors, gaiError);
    // An unknown getaddrinfo code becomes WSANO_RECOVERY, not ERROR_GEN_FAILURE.
    return entry != nullptr ? entry->error : WSANO_RECOVERY;
}

} // namespace platform
