#include "tests/support/GuiTest.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <wx/eventfilter.h>
#include <wx/evtloop.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/window.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace testing_support {
namespace {

// Runs a nested loop that a poll timer ends once `done` holds or the deadline passes, so
// events are dispatched exactly as the running program gets them. The poll is armed anew after
// each check: a repeating timer is due again at once whenever a check takes longer than its
// period (reading the X server's window tree on a busy machine does), and the loop then never
// gets to its idle time, where the toolkit runs queued calls (CallAfter) and deletes windows.
void RunLoopUntil(const std::function<bool()>& done, std::chrono::milliseconds bound) {
    constexpr int kPollMilliseconds = 5;
    const auto deadline = std::chrono::steady_clock::now() + bound;
    wxGUIEventLoop loop;
    wxTimer poll;
    poll.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (done() || std::chrono::steady_clock::now() >= deadline) {
            loop.ScheduleExit();
        } else {
            poll.StartOnce(kPollMilliseconds);
        }
    });
    poll.StartOnce(kPollMilliseconds);
    loop.Run();
    poll.Stop();
}

void FlushDrawing() {
    GdkDisplay* display = gdk_display_get_default();
    gdk_display_flush(display);
    XSync(gdk_x11_display_get_xdisplay(display), False);
}

} // namespace

bool YieldUntil(const std::function<bool()>& done, std::chrono::milliseconds bound) {
    if (!done()) {
        RunLoopUntil(done, bound);
    }
    return done();
}

void YieldFor(std::chrono::milliseconds period) {
    RunLoopUntil([] { return false; }, period);
}

bool WaitUntilShown(wxWindow& window) {
    const bool shown = YieldUntil([&] {
        GdkWindow* gdkWindow = gtk_widget_get_window(window.GetHandle());
        return gdkWindow != nullptr && gdk_window_is_viewable(gdkWindow) && window.IsShownOnScreen();
    });
    // Let the first expose paint before anyone reads the screen.
    window.Update();
    YieldFor(std::chrono::milliseconds(50));
    return shown;
}

bool WaitUntilClientSize(wxWindow& topLevel, const wxSize& client) {
    const auto serverSize = [&] {
        GdkWindow* gdkWindow = gtk_widget_get_window(topLevel.GetHandle());
        if (gdkWindow == nullptr) {
            return wxSize();
        }
        Window root = 0;
        int x = 0;
        int y = 0;
        unsigned int width = 0;
        unsigned int height = 0;
        unsigned int border = 0;
        unsigned int depth = 0;
        XGetGeometry(GDK_WINDOW_XDISPLAY(gdkWindow), GDK_WINDOW_XID(gdkWindow), &root, &x, &y, &width,
                     &height, &border, &depth);
        return wxSize(static_cast<int>(width), static_cast<int>(height));
    };
    return YieldUntil([&] { return serverSize() == client && topLevel.GetClientSize() == client; });
}

wxImage ScreenPixels(const wxRect& screenRect) {
    FlushDrawing();
    GdkDisplay* gdkDisplay = gdk_display_get_default();
    Display* display = gdk_x11_display_get_xdisplay(gdkDisplay);
    wxImage result(screenRect.width, screenRect.height); // black
    // The root window can only be read inside the screen (elsewhere XGetImage fails with BadMatch):
    // a window that lies partly off the screen, or a rectangle taken from a window that has just
    // moved or gone, is read where it meets the screen.
    const wxRect screen(0, 0, DisplayWidth(display, DefaultScreen(display)),
                        DisplayHeight(display, DefaultScreen(display)));
    const wxRect visible = screenRect.Intersect(screen);
    if (visible.IsEmpty()) {
        return result;
    }
    // A request failing all the same (the screen changing size meanwhile) must not end the test
    // program through the toolkit's error handler: the rectangle then reads black.
    gdk_x11_display_error_trap_push(gdkDisplay);
    XImage* image = XGetImage(display, DefaultRootWindow(display), visible.x, visible.y,
                              static_cast<unsigned>(visible.width), static_cast<unsigned>(visible.height),
                              AllPlanes, ZPixmap);
    gdk_x11_display_error_trap_pop_ignored(gdkDisplay);
    if (image == nullptr) {
        return result;
    }
    for (int y = 0; y < visible.height; ++y) {
        for (int x = 0; x < visible.width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            result.SetRGB(visible.x - screenRect.x + x, visible.y - screenRect.y + y,
                          static_cast<unsigned char>((pixel & image->red_mask) >> 16),
                          static_cast<unsigned char>((pixel & image->green_mask) >> 8),
                          static_cast<unsigned char>(pixel & image->blue_mask));
        }
    }
    XDestroyImage(image);
    return result;
}

wxColour ScreenPixel(const wxPoint& screenPoint) {
    const wxImage pixel = ScreenPixels(wxRect(screenPoint, wxSize(1, 1)));
    return wxColour(pixel.GetRed(0, 0), pixel.GetGreen(0, 0), pixel.GetBlue(0, 0));
}

wxRect ScreenRectOfClient(const wxWindow& window) {
    return wxRect(window.ClientToScreen(wxPoint(0, 0)), window.GetClientSize());
}

int CountPixels(const wxImage& image, const wxColour& colour) {
    int count = 0;
    for (int y = 0; y < image.GetHeight(); ++y) {
        for (int x = 0; x < image.GetWidth(); ++x) {
            count +=
                wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)) == colour ? 1 : 0;
        }
    }
    return count;
}

namespace {

// Where on the screen the last pointer move the toolkit handed to a window of this process was.
class LastPointerMove : public wxEventFilter {
public:
    LastPointerMove() { wxEvtHandler::AddFilter(this); }
    ~LastPointerMove() override { wxEvtHandler::RemoveFilter(this); }
    LastPointerMove(const LastPointerMove&) = delete;
    LastPointerMove& operator=(const LastPointerMove&) = delete;

    int FilterEvent(wxEvent& event) override {
        if (event.GetEventType() == wxEVT_MOTION) {
            if (const auto* window = wxDynamicCast(event.GetEventObject(), wxWindow)) {
                at_ = window->ClientToScreen(static_cast<wxMouseEvent&>(event).GetPosition());
            }
        }
        return Event_Skip;
    }
    wxPoint At() const { return at_; }

private:
    wxPoint at_{-1, -1};
};

// Presses at `from` and moves to `to` in small steps with the loop running between them; after
// the first step the loop runs until `taken`.
void PressAndMove(wxUIActionSimulator& input, const wxPoint& from, const wxPoint& to,
                  const std::function<bool()>& taken) {
    constexpr int steps = 8;
    input.MouseMove(from);
    YieldFor(std::chrono::milliseconds(30));
    input.MouseDown();
    YieldFor(std::chrono::milliseconds(30));
    for (int step = 1; step <= steps; ++step) {
        input.MouseMove(from + (to - from) * step / steps);
        YieldFor(std::chrono::milliseconds(20));
        if (step == 1) {
            YieldUntil(taken);
        }
    }
}

void Release(wxUIActionSimulator& input) {
    input.MouseUp();
    YieldFor(std::chrono::milliseconds(30));
}

} // namespace

void DragWithMouse(const wxPoint& from, const wxPoint& to) {
    const LastPointerMove lastMove;
    wxUIActionSimulator input;
    PressAndMove(input, from, to, [] { return true; });
    // A window that follows a drag takes the end of the last move it saw. A busy toolkit that asks
    // the server where the pointer is skips the moves that came before the answer, and the answer
    // may predate the last one: the pointer then steps off and back until its end has been seen.
    for (int nudge = 0;
         nudge < 10 && !YieldUntil([&] { return lastMove.At() == to; }, std::chrono::milliseconds(500));
         ++nudge) {
        input.MouseMove(to + wxPoint(1, 0));
        input.MouseMove(to);
    }
    Release(input);
}

void DragWithMouse(const wxPoint& from, const wxPoint& to, const std::function<bool()>& taken) {
    wxUIActionSimulator input;
    PressAndMove(input, from, to, taken);
    Release(input);
}

bool IsPopupMenuShown() {
    GList* windows = gtk_window_list_toplevels();
    bool shown = false;
    for (GList* item = windows; item != nullptr && !shown; item = item->next) {
        GtkWidget* window = GTK_WIDGET(item->data);
        GtkWidget* child = gtk_bin_get_child(GTK_BIN(window));
        shown = gtk_widget_get_mapped(window) && child != nullptr && GTK_IS_MENU(child);
    }
    g_list_free(windows);
    return shown;
}

} // namespace testing_support
