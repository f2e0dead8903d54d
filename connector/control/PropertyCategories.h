#pragma once

#include "platform/com/ControlInterfaces.h"

// The categories under which property browsers group the control's properties: 1 "Connection",
// 2 "Transmission" (whatever the locale). E_FAIL for a DISPID or category outside them.
HRESULT MapPropertyToCategory(DISPID dispid, PROPCAT* category);
HRESULT GetCategoryName(PROPCAT category, BSTR* name);
