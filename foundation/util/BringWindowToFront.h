#pragma once

namespace plx {

// Makes another program's top-level X11 window (its window id) the foreground window:
// nothing when it already is; otherwise restore, raise and activate, and when that did not
// take, minimise and restore it once more and activate again. Reports nothing.
void BringWindowToFront(unsigned long window);

} // namespace plx
