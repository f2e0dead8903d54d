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

// Runs the event loop until `topLevel`'s client area is `client` both on the X server and as the
// toolkit reports it, up to 5 s. A resize is answered by the window manager, on a busy machine
// late: the toolkit reports the size asked for at once, then the size of each answer as it comes,
// an earlier request's among them, so neither side alone is the size the user will see. For a
// top-level without menu, tool or status bar, whose own X window is its client area.
bool WaitUntilClientSize(wxWindow& topLevel, const wxSize& client);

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
// loop running between them, release there once a window of this process has seen the pointer
// there.
void DragWithMouse(const wxPoint& from, const wxPoint& to);
// The same for a drag that another client carries out, as a window manager resizes by a size grip:
// after the first step the loop runs until `taken` says the screen follows the pointer (up to 5 s).
// That client takes the drag only once it has read the toolkit's request, and a button released
// before then leaves it following the pointer with no button held.
void DragWithMouse(const wxPoint& from, const wxPoint& to, const std::function<bool()>& taken);
// Whether a popup menu of this process is open on screen (it runs its own nested loop: drive it
// from a timer or a queued call).
bool IsPopupMenuShown();

} // namespace testing_support
