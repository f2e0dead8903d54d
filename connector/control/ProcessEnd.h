#pragma once

// The connector's end with its process: every control still open when the process ends is closed
// as a host's Close would (listen mode stopped, device closed, a serial line's settings put back).
// The library itself is never unloaded earlier (it holds unique symbols, so dlclose leaves it in
// place), so the end of the process is its unload.
//
// Exit handlers run in the reverse order of their registration, and what the process made after a
// registration is destroyed before that handler runs. The close is therefore registered after the
// first open and again after the first start of listen mode, so that it runs while everything a
// close uses still exists; its second run finds nothing open.
void CloseOpenControlsAtExitAfterOpen();
void CloseOpenControlsAtExitAfterListen();
