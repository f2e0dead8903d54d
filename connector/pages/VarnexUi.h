#pragma once

#include "connector/pages/VarnexUiTable.h"

// The user-interface library, loaded from the connector's own folder on first use and kept loaded
// (the toolkit cannot be unloaded). S_OK with the table once the toolkit runs on this thread;
// 0x8007007E when the library cannot be loaded, or the toolkit's start failure; each failure is
// traced.
HRESULT LoadVarnexUi(const VarnexUiTable** table);
