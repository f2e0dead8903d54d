#include "tests/support/GuiTest.h"

#include <gtk/gtk.h>
#include <gdk/gdkx.h>
#include <wx/evtloop.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/window.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <stdexcept>

namespace testing_support {
namespace {

// Runs a nested loop that a poll timer ends once `done` holds or the deadline passes, so
// events are dispatched exactly as the running program gets them.
void RunLoopUntil(const std::function<bool()>& done, std::chrono::milliseconds bound) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    wxGUIEventLoop loop;
    wxTimer poll;
    poll.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (done() || std::chrono::steady_clock::now() >= deadline) {
            loop.ScheduleExit();
        }
    });
    poll.Start(5);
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

wxImage ScreenPixels(const wxRect& screenRect) {
    FlushDrawing();
    Display* display = gdk_x11_display_get_xdisplay(gdk_display_get_default());
    XImage* image = XGetImage(display, DefaultRootWindow(display), screenRect.x, screenRect.y,
                              static_cast<unsigned>(screenRect.width), static_cast<unsigned>(screenRect.height),
                              AllPlanes, ZPixmap);
    if (image == nullptr) {
        throw std::runtime_error("XGetImage failed for the screen rectangle");
    }
    wxImage result(screenRect.width, screenRect.height);
    for (int y = 0; y < screenRect.height; ++y) {
        for (int x = 0; x < screenRect.width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            result.SetRGB(x, y, static_cast<unsigned char>((pixel & image->red_mask) >> 16),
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

void DragWithMouse(const wxPoint& from, const wxPoint& to) {
    constexpr int steps = 8;
    wxUIActionSimulator input;
    input.MouseMove(from);
    YieldFor(std::chrono::milliseconds(30));
    input.MouseDown();
    YieldFor(std::chrono::milliseconds(30));
    for (int step = 1; step <= steps; ++step) {
        input.MouseMove(from + (to - from) * step / steps);
        YieldFor(std::chrono::milliseconds(20));
    }
    input.MouseUp();
    YieldFor(std::chrono::milliseconds(30));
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
