#pragma once

#include "connector/pages/VarnexUiTable.h"

// The toolkit for the connector's windows. A host that runs the toolkit already (its wxTheApp)
// lends it; otherwise the first call starts it inside the library, on the calling thread, with an
// assertion handler that traces (through trace) instead of opening a dialog. S_OK on the toolkit's thread;
// RPC_E_WRONG_THREAD on any other; 0x80070032 when there is no display, remembered so that a
// later call does not try again.
HRESULT StartToolkit(UiTraceFunction* trace);
