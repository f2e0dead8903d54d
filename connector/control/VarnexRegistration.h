#pragma once

#include "platform/com/HResult.h"

#include <string_view>

// The connector's own registration in the registry's classes root: the control Varnex2 with its
// ProgIDs, control flags, verb and component categories, the two property pages, and the type
// library's id and version. `modulePath` is the library's full path, which the class keys name.
// One transaction each; SELFREG_E_CLASS when the registry cannot be written.
HRESULT RegisterVarnexClasses(std::string_view modulePath);

// Removes what RegisterVarnexClasses wrote, except the "CLSID" key itself; the proxy/stub
// library's registration stays.
HRESULT UnregisterVarnexClasses();
