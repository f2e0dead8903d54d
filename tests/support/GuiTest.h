#pragma once

#include <wx/colour.h>
#include <wx/gdicmn.h>
#include <wx/image.h>

#include <chrono>
#include <functional>

class wxWindow;

namespace testing_support {

// Runs the real event loop (GLib dispatching X events, timers, wx's pending events) until
// `done` holds or `bound` has passed; returns `done()`.
bool YieldUntil(const std::function<bool()>& done, std::chrono::milliseconds bound = std::chrono::seconds(5));
// Runs the real event loop for `period`.
void YieldFor(std::chrono::milliseconds period);
// Runs the event loop until `window` is shown on screen (mapped and exposed), up to 5 s.
bool WaitUntilShown(wxWindow& window);

// What the user sees: the pixels of a rectangle of the screen, read from the X server's root
// window after everything drawn so far has reached it. The parts of the rectangle off the screen
// read black.
wxImage ScreenPixels(const wxRect& screenRect);
wxColour ScreenPixel(const wxPoint& screenPoint);
// The rectangle of a window's client area in screen coordinates.
wxRect ScreenRectOfClient(const wxWindow& window);
// How many pixels of `image` have exactly `colour`.
int CountPixels(const wxImage& image, const wxColour& colour);

// A real left-button drag through XTest: press at `from`, move to `to` in small steps with the
// loop running between them, release there.
void DragWithMouse(const wxPoint& from, const wxPoint& to);
// Whether a popup menu of this process is open on screen (it runs its own nested loop: drive it
// from a timer or a queued call).
bool IsPopupMenuShown();

} // namespace testing_support
