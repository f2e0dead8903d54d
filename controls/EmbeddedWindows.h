#pragma once

// A tray host embeds the icon's top-level window in a window of its own, and when that window goes
// before the host took the icon's into its save-set (a host that dies while it embeds the icon) or
// when the host destroys what it embedded as it closes, the icon's window goes with it. The toolkit
// then destroys the icon's widget while the icon object still uses it (a crash at its next change),
// and until it hears of the loss, its requests on the window fail with X errors for which its error
// handler ends the process. Both are the host's doing: the widget is kept (its window known to be
// gone, the toolkit makes no more requests on it) and those errors are dropped, for the windows of
// the process's embedded top-levels only; every other error goes on to the handler there before.

// Takes the embedded top-levels of the process (those there now, and any window they get later)
// into that care, and installs the error filter the first time. User-interface thread, with the
// toolkit started.
void ProtectEmbeddedWindows();
