#pragma once

#include <cstdint>

namespace MRBXmlLib {

// Downloads an HTTP or HTTPS address (ANSI text) into an existing file (ANSI path), replacing
// its content. Returns 0, or the HRESULT that tells why the download failed (INET_E_CANNOT_CONNECT,
// INET_E_OBJECT_NOT_FOUND, ...). Redirects are followed within HTTP and HTTPS only.
int32_t DownloadUrlToFile(const char* url, const char* filePath);

} // namespace MRBXmlLib
