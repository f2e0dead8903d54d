/*
 * Checks how errno values translate into Windows error numbers, in one table for general calls and
 * one for socket calls. It covers errors from real failing open, connect and getaddrinfo calls,
 * getaddrinfo result codes, and the bit layout HRESULT_FROM_WIN32 produces. It also checks that
 * message texts exist in both the bare and the HRESULT form, and that the last error is kept per
 * thread.
 */
#include "platform/errors/ErrnoMap.h"
#include "platform/errors/LastError.h"
#include "platform/errors/SystemMessage.h"
#include "platform/errors/WinError.h"
#include "platform/files/UniqueFd.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>

namespace platform {
namespace {

// One row of the table: an errno and the codes expected from the general and the socket mapping.
struct ErrnoCase {
    int errnoValue;
    uint32_t general;
    uint32_t socket;
};

TEST(ErrnoMap, GivesTheWindowsNumbersForGeneralAndSocketCalls) {
    // The same errno can map differently: EINVAL gives 87 for general calls but 10022 for socket
    // calls. EDOM has no entry and falls back to ERROR_GEN_FAILURE.
    const ErrnoCase cases[] = {
        {0, 0, 0},
        {ENOENT, 2, 2},
        {ENOTDIR, 3, 3},
        {EACCES, 5, 10013},
        {EBUSY, 5, 5},
        {EWOULDBLOCK, 5, 10035},
        {EBADF, 6, 10009},
        {ENOMEM, 8, 8},
        {EINVAL, 87, 10022},
        {ECANCELED, 1223, 1223},
        {ENXIO, 1167, 1167},
        {ETIMEDOUT, 1460, 10060},
        {EAFNOSUPPORT, 10047, 10047},
        {EADDRINUSE, 10048, 10048},
        {ENETDOWN, 10050, 10050},
        {ENETUNREACH, 10051, 10051},
        {ECONNABORTED, 10053, 10053},
        {ECONNRESET, 10054, 10054},
        {ECONNREFUSED, 10061, 10061},
        {EHOSTUNREACH, 10065, 10065},
        {EDOM, ERROR_GEN_FAILURE, ERROR_GEN_FAILURE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.errnoValue);
        EXPECT_EQ(ErrorFromErrno(c.errnoValue), c.general);
        EXPECT_EQ(SocketErrorFromErrno(c.errnoValue), c.socket);
    }
}

TEST(ErrnoMap, MapsWhatRealCallsFailWith) {
    const std::pair<const char*, uint32_t> opens[] = {
        {"/nonexistent-folder/file", ERROR_FILE_NOT_FOUND},
        {"/etc/passwd/file", ERROR_PATH_NOT_FOUND},
        {"/", ERROR_ACCESS_DENIED}, // a folder opened for writing
    };
    for (const auto& [path, error] : opens) {
        EXPECT_FALSE(UniqueFd(open(path, O_RDWR)).IsValid());
        // errno is saved at once, before the assertion code can run other calls that change it.
        const int failure = errno;
        EXPECT_EQ(ErrorFromErrno(failure), error) << path;
        EXPECT_EQ(HResultFromErrno(failure), HRESULT_FROM_WIN32(error)) << path;
    }

    // A port nobody listens on: bind one, close it, connect to it.
    const UniqueFd listener(socket(AF_INET, SOCK_STREAM, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // sin_port is left 0, so bind picks a free port and getsockname writes it back into address.
    // Nothing ever listens on that socket, so the connect is refused.
    ASSERT_EQ(bind(listener.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(getsockname(listener.Get(), reinterpret_cast<sockaddr*>(&address), &length), 0);
    const UniqueFd client(socket(AF_INET, SOCK_STREAM, 0));
    ASSERT_NE(connect(client.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(SocketErrorFromErrno(errno), WSAECONNREFUSED);

    addrinfo hints{};
    // AI_NUMERICHOST rules out a name lookup, so the non-numeric text fails at once without any
    // network access.
    hints.ai_flags = AI_NUMERICHOST;
    addrinfo* result = nullptr;
    const int gaiError = getaddrinfo("not-a-number", nullptr, &hints, &result);
    EXPECT_EQ(SocketErrorFromGaiError(gaiError), WSAHOST_NOT_FOUND) << gai_strerror(gaiError);
}

TEST(ErrnoMap, GaiErrors) {
    EXPECT_EQ(SocketErrorFromGaiError(0), 0u);
    EXPECT_EQ(SocketErrorFromGaiError(EAI_NONAME), WSAHOST_NOT_FOUND);
    EXPECT_EQ(SocketErrorFromGaiError(EAI_AGAIN), WSATRY_AGAIN);
    EXPECT_EQ(SocketErrorFromGaiError(EAI_NODATA), WSANO_DATA);
    // With EAI_SYSTEM the real cause is in errno, so errno is set first and mapped as a socket
    // error.
    errno = ECONNREFUSED;
    EXPECT_EQ(SocketErrorFromGaiError(EAI_SYSTEM), WSAECONNREFUSED);
}

TEST(HresultFromWin32, SetsTheWin32FacilityOnPositiveNumbersOnly) {
    // The code is ORed into 0x80070000: 87 (0x57) gives 0x80070057 and 10061 (0x274D) gives
    // 0x8007274D. Zero stays 0, and a value that already has the top bit set is left as it is.
    const std::pair<uint32_t, uint32_t> cases[] = {
        {0, 0},
        {5, 0x80070005},
        {87, 0x80070057},
        {1460, 0x800705B4},
        {10061, 0x8007274D},
        {0x80004005, 0x80004005},
    };
    for (const auto& [error, hresult] : cases) {
        EXPECT_EQ(static_cast<uint32_t>(HRESULT_FROM_WIN32(error)), hresult) << error;
    }
}

TEST(SystemMessage, KnowsEveryNumberTheSystemReportsInBothForms) {
    // Every number needs a non-empty, single-line text that is the same in the bare and the
    // HRESULT form.
    const uint32_t numbers[] = {2,     3,     5,     6,     8,     14,    20,    21,    29,    31,    32,
                                87,    170,   1167,  1223,  1226,  1460,  1804,  10022, 10047, 10048, 10050,
                                10051, 10053, 10054, 10060, 10061, 10065, 11001, 11002, 11004};
    for (const uint32_t number : numbers) {
        SCOPED_TRACE(number);
        const auto bare = SystemMessageText(number);
        ASSERT_TRUE(bare.has_value());
        EXPECT_EQ(SystemMessageText(static_cast<uint32_t>(HRESULT_FROM_WIN32(number))), bare);
        EXPECT_EQ(bare->find_first_of("\r\n"), std::string_view::npos);
        EXPECT_FALSE(bare->empty());
    }
}

TEST(SystemMessage, TextsAndUnknownNumbers) {
    EXPECT_EQ(SystemMessageText(0x80070005), "Access is denied.");
    EXPECT_EQ(SystemMessageText(1460), "This operation returned because the timeout period expired.");
    EXPECT_EQ(SystemMessageText(0x80004005), "Unspecified error");
    EXPECT_EQ(SystemMessageText(0x8000FFFF), "Catastrophic failure");
    // 0x8007270F is 9999 in HRESULT form, so the unknown number fails in both forms.
    for (const uint32_t unknown : {9999u, 0x8007270Fu, 0x80041234u, 0x00050005u, 0xC0000005u}) {
        EXPECT_FALSE(SystemMessageText(unknown).has_value()) << std::hex << unknown;
    }
}

TEST(LastError, IsPerThread) {
    SetLastError(ERROR_ACCESS_DENIED);
    uint32_t seenByOtherThread = 1;
    // A new thread starts with 0, and its SetLastError does not reach the calling thread.
    std::thread([&] {
        seenByOtherThread = GetLastError();
        SetLastError(ERROR_TIMEOUT);
    }).join();
    EXPECT_EQ(seenByOtherThread, 0u);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    // SetLastErrorFromErrno both stores and returns the mapped code.
    EXPECT_EQ(SetLastErrorFromErrno(ENOENT), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

} // namespace
} // namespace platform
