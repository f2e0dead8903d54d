#pragma once

#include <cstdint>

namespace MRBXmlLib {

// The code the library reports for a libxml2 error number: a Windows error number or HRESULT
// where one fits, otherwise the number itself (or 1359, the generic internal error, with
// bUnlistedIsGeneric).
int32_t MapXmlErrorCode(int xmlCode, bool bUnlistedIsGeneric);

} // namespace MRBXmlLib
