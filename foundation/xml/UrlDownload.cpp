/*
 * Downloads a web address into a file through libcurl's easy interface and reports the outcome as
 * an HRESULT-style code. DownloadUrlToFile opens the file, has ConfigureTransfer set up a transfer
 * whose write callback appends to it under a byte limit, performs the transfer, then turns the
 * curl result, the HTTP status or the overrun into a code through the table and switch below. The
 * state shared with the callbacks is a TransferTarget on DownloadUrlToFile's stack and the
 * caller's abort flag; both are handed to curl as user data and used only during
 * curl_easy_perform.
 */
#include "foundation/xml/UrlDownload.h"

#include "foundation/util/SystemPath.h"
#include "platform/errors/ErrnoMap.h"
#include "platform/files/UniqueFile.h"
#include "platform/text/AnsiText.h"

#include <curl/curl.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <iterator>
#include <memory>
#include <string>

namespace MRBXmlLib {

namespace {

// The download's results, as the system's URL download reports them.
constexpr int32_t kInvalidUrl = static_cast<int32_t>(0x800C0002u);        // INET_E_INVALID_URL
constexpr int32_t kCannotConnect = static_cast<int32_t>(0x800C0004u);     // INET_E_CANNOT_CONNECT
constexpr int32_t kResourceNotFound = static_cast<int32_t>(0x800C0005u);  // INET_E_RESOURCE_NOT_FOUND
constexpr int32_t kObjectNotFound = static_cast<int32_t>(0x800C0006u);    // INET_E_OBJECT_NOT_FOUND
constexpr int32_t kDownloadFailure = static_cast<int32_t>(0x800C0008u);   // INET_E_DOWNLOAD_FAILURE
constexpr int32_t kConnectionTimeout = static_cast<int32_t>(0x800C000Bu); // INET_E_CONNECTION_TIMEOUT
constexpr int32_t kSecurityProblem = static_cast<int32_t>(0x800C000Eu);   // INET_E_SECURITY_PROBLEM
constexpr int32_t kRedirectFailed = static_cast<int32_t>(0x800C0014u);    // INET_E_REDIRECT_FAILED
constexpr int32_t kAccessDenied = static_cast<int32_t>(0x80070005u);      // E_ACCESSDENIED
constexpr int32_t kOutOfMemory = static_cast<int32_t>(0x8007000Eu);       // E_OUTOFMEMORY
constexpr int32_t kAborted = static_cast<int32_t>(0x80004004u);           // E_ABORT

// Limits only the connection phase; the transfer itself is bounded by the stall rule and the
// optional total timeout.
constexpr long kConnectTimeoutSeconds = 30;
// A transfer that moves less than one byte per second for this long has stalled.
constexpr long kStallSeconds = 60;
// Passing this many redirects makes curl fail with CURLE_TOO_MANY_REDIRECTS, which maps to
// kRedirectFailed.
constexpr long kMaxRedirects = 10;

struct CurlResultMapping {
    CURLcode result;
    int32_t code;
};

// CURLE_OK maps to 0, so success needs no special case. A result not listed here, such as a write
// or receive error, becomes kDownloadFailure.
constexpr CurlResultMapping kCurlResultMap[] = {
    {CURLE_OK, 0},
    {CURLE_UNSUPPORTED_PROTOCOL, kInvalidUrl},
    {CURLE_URL_MALFORMAT, kInvalidUrl},
    {CURLE_COULDNT_RESOLVE_PROXY, kResourceNotFound},
    {CURLE_COULDNT_RESOLVE_HOST, kResourceNotFound},
    {CURLE_COULDNT_CONNECT, kCannotConnect},
    {CURLE_OPERATION_TIMEDOUT, kConnectionTimeout},
    {CURLE_TOO_MANY_REDIRECTS, kRedirectFailed},
    {CURLE_OUT_OF_MEMORY, kOutOfMemory},
    {CURLE_ABORTED_BY_CALLBACK, kAborted},
    {CURLE_SSL_CONNECT_ERROR, kSecurityProblem},
    {CURLE_PEER_FAILED_VERIFICATION, kSecurityProblem},
    {CURLE_SSL_CERTPROBLEM, kSecurityProblem},
    {CURLE_SSL_CIPHER, kSecurityProblem},
    {CURLE_SSL_CACERT_BADFILE, kSecurityProblem},
    {CURLE_SSL_ISSUER_ERROR, kSecurityProblem},
};

// Reached only when CURLOPT_FAILONERROR made curl stop on a status of 400 or more; a 500, for
// example, gives kDownloadFailure.
int32_t CodeForHttpStatus(long status) {
    switch (status) {
    case 401:
    case 403:
        return kAccessDenied;
    case 404:
    case 410:
        return kObjectNotFound;
    default:
        return kDownloadFailure;
    }
}

int32_t CodeForCurlResult(CURLcode result, long httpStatus) {
    if (result == CURLE_HTTP_RETURNED_ERROR) {
        return CodeForHttpStatus(httpStatus);
    }
    // A linear search is enough for a table of this size; the first match wins.
    const auto* found = std::find_if(std::begin(kCurlResultMap), std::end(kCurlResultMap),
                                     [result](const CurlResultMapping& m) { return m.result == result; });
    return found != std::end(kCurlResultMap) ? found->code : kDownloadFailure;
}

struct CurlDeleter {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};

// Where the body goes, and how much of it may come.
struct TransferTarget {
    // Owned by the caller; the callback only writes to it.
    std::FILE* file;
    std::size_t maxBytes;
    std::size_t written = 0;
    // Set when the callback refuses bytes, so DownloadUrlToFile can tell the size limit apart from
    // other write errors.
    bool overLimit = false;
};

size_t WriteToFile(char* data, size_t size, size_t count, void* context) {
    auto* target = static_cast<TransferTarget*>(context);
    const std::size_t bytes = size * count;
    // A body without a stated size passes CURLOPT_MAXFILESIZE, so the limit is kept here; a short
    // count ends the transfer with a write error.
    if (target->maxBytes != 0 && bytes > target->maxBytes - target->written) {
        // written never passes maxBytes, so the subtraction cannot wrap: with maxBytes 100,
        // written 90 and a 20-byte chunk, 20 > 10 refuses it.
        target->overLimit = true;
        return 0;
    }
    target->written += bytes;
    // A short fwrite returns fewer bytes than curl handed over, which ends the transfer with a
    // write error.
    return std::fwrite(data, 1, bytes, target->file);
}

// A nonzero return makes curl stop with CURLE_ABORTED_BY_CALLBACK, mapped to kAborted.
int AbortRequested(void* flag, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<const std::atomic<bool>*>(flag)->load() ? 1 : 0;
}

void ConfigureTransfer(CURL* curl, const char* url, TransferTarget& target,
                       const UrlDownloadOptions& options) {
    curl_easy_setopt(curl, CURLOPT_URL, url);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteToFile);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &target);
    // HTTP statuses of 400 and above end the transfer with CURLE_HTTP_RETURNED_ERROR instead of
    // writing the error page into the file.
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, kMaxRedirects);
    // Only web addresses come here; a redirect must not reach local files or other schemes.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
    // Together with the stall time: under 1 byte per second for kStallSeconds ends the transfer as
    // CURLE_OPERATION_TIMEDOUT.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, kStallSeconds);
    // The download may run on a worker thread; signals belong to the host.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    if (options.proxy) {
        curl_easy_setopt(curl, CURLOPT_PROXY, options.proxy->c_str());
        // An explicit proxy serves every host: no_proxy from the environment must not bypass it.
        curl_easy_setopt(curl, CURLOPT_NOPROXY, "");
    }
    // A body that states its size up front is refused before any of it is written, as
    // CURLE_FILESIZE_EXCEEDED.
    if (options.maxBytes != 0) {
        curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.maxBytes));
    }
    if (options.totalTimeoutSeconds != 0) {
        curl_easy_setopt(curl, CURLOPT_TIMEOUT, options.totalTimeoutSeconds);
    }
    if (options.abort != nullptr) {
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, AbortRequested);
        // curl takes a non-const pointer; AbortRequested only loads the flag.
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(options.abort));
        // Progress must be switched on, or curl never calls the transfer-info callback.
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    }
}

} // namespace

int32_t DownloadUrlToFile(const char* url, const char* filePath, const UrlDownloadOptions& options) {
    // "wb" truncates the file, so after a failure it holds whatever part of the body arrived; the
    // UniqueFile closes it on every return.
    const platform::UniqueFile file(std::fopen(plx::ToSystemPath(filePath).c_str(), "wb"));
    if (!file) {
        // errno still holds fopen's failure here, as nothing has run since.
        return platform::HResultFromErrno(errno);
    }
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl) {
        // A failed curl_easy_init is reported as out of memory.
        return kOutOfMemory;
    }
    // curl takes the address as UTF-8; a null url becomes an empty address.
    const std::string address = platform::AnsiToUtf8(url != nullptr ? url : "");
    TransferTarget target{file.get(), options.maxBytes};
    ConfigureTransfer(curl.get(), address.c_str(), target, options);
    const CURLcode result = curl_easy_perform(curl.get());
    long httpStatus = 0;
    // Read whatever the result; it stays 0 when no HTTP response came.
    curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &httpStatus);
    // Buffered bytes are flushed only after a successful transfer, so a failure to write them out
    // turns a success into an errno-based error.
    if (result == CURLE_OK && std::fflush(file.get()) != 0) {
        return platform::HResultFromErrno(errno);
    }
    // Tested before the mapping: the callback's refusal surfaces as a write error, which the table
    // would turn into kDownloadFailure.
    if (target.overLimit || result == CURLE_FILESIZE_EXCEEDED) {
        return kDownloadTooLarge;
    }
    return CodeForCurlResult(result, httpStatus);
}

} // namespace MRBXmlLib
