#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace MRBXmlLib {

// The result of a download whose body passes its size limit: HRESULT_FROM_WIN32(ERROR_FILE_TOO_LARGE).
inline constexpr int32_t kDownloadTooLarge = static_cast<int32_t>(0x800700DFu);

// How one download runs, beyond what the plain form does.
struct UrlDownloadOptions {
    // A proxy address ("http://host:port/") used for every host, whatever the environment's
    // proxy and no_proxy say; without one the transfer follows the environment.
    std::optional<std::string> proxy;
    // The most bytes the body may have (0: any), also when the answer does not say its size.
    std::size_t maxBytes = 0;
    // The whole transfer's limit in seconds (0: none beyond the stall limit).
    long totalTimeoutSeconds = 0;
    // Polled while the transfer runs; when it becomes true the transfer ends with E_ABORT.
    const std::atomic<bool>* abort = nullptr;
};

// Downloads an HTTP or HTTPS address (ANSI text) into an existing file (ANSI path), replacing
// its content. Returns 0, or the HRESULT that tells why the download failed (INET_E_CANNOT_CONNECT,
// INET_E_OBJECT_NOT_FOUND, ...; kDownloadTooLarge for a body over the options' limit). Redirects
// are followed within HTTP and HTTPS only.
int32_t DownloadUrlToFile(const char* url, const char* filePath, const UrlDownloadOptions& options);

} // namespace MRBXmlLib
