#include "controls/EmbeddedWindows.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <gtk/gtkx.h>

#include <unordered_set>

// Last: Xlib's header for extensions, whose error hook this is, defines macros of common names.
#include <X11/Xlib.h>
#include <X11/Xlibint.h>

namespace {

// Windows whose errors are dropped. Xlib calls the hook on the thread that reads the toolkit's
// connection, the user-interface thread, which is the only one to change the set.
std::unordered_set<XID>& EmbeddedWindows() {
    static std::unordered_set<XID> windows;
    return windows;
}

// What a request on a window that no longer exists fails with.
bool IsMissingWindow(const xError& error) {
    return error.errorCode == BadWindow || error.errorCode == BadDrawable;
}

// Asked by Xlib before any error handler of the process: the toolkit sets its own handler (the one
// that ends the process) for each of its error traps, and errors it reads meanwhile reach that one,
// so a filter set as the process's handler would miss them.
int DropErrorsOfEmbeddedWindows(Display*, xError* error, XExtCodes*, int* result) {
    if (!IsMissingWindow(*error) || !EmbeddedWindows().contains(error->resourceID)) {
        return 0;
    }
    *result = 0;
    return 1;
}

// The window and every window inside it (the toolkit's own, as its input-only user-time window); a
// window already gone fails the query, and that error is itself dropped.
void AddWindowTree(Display* display, Window window) {
    EmbeddedWindows().insert(window);
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &count) == 0) {
        return;
    }
    for (unsigned int index = 0; index < count; ++index) {
        AddWindowTree(display, children[index]);
    }
    if (children != nullptr) {
        XFree(children);
    }
}

void AddWidgetWindows(GtkWidget* widget) {
    GdkWindow* window = gtk_widget_get_window(widget);
    if (window != nullptr && GDK_IS_X11_WINDOW(window)) {
        AddWindowTree(GDK_WINDOW_XDISPLAY(window), GDK_WINDOW_XID(window));
    }
}

// The window went from outside. The widget stays, for the icon object that holds it, and gets a
// new window, which a host embeds as it did the first (the toolkit's way when the icon moves to a
// host of another visual).
gboolean RealizeAnewWhenTheWindowWent(GtkWidget* widget, GdkEvent*, gpointer) {
    gtk_widget_hide(widget);
    gtk_widget_unrealize(widget);
    gtk_widget_show(widget);
    return TRUE;
}

constexpr const char* kProtectedKey = "dravik-embedded-window-protected";

} // namespace

void ProtectEmbeddedWindows() {
    GdkDisplay* display = gdk_display_get_default();
    if (display == nullptr || !GDK_IS_X11_DISPLAY(display)) {
        return;
    }
    static bool filtering = false;
    if (!filtering) {
        Display* xDisplay = gdk_x11_display_get_xdisplay(display);
        XESetError(xDisplay, XAddExtension(xDisplay)->extension, DropErrorsOfEmbeddedWindows);
        filtering = true;
    }
    GList* windows = gtk_window_list_toplevels();
    for (GList* item = windows; item != nullptr; item = item->next) {
        GtkWidget* widget = GTK_WIDGET(item->data);
        if (!GTK_IS_PLUG(widget) || g_object_get_data(G_OBJECT(widget), kProtectedKey) != nullptr) {
            continue;
        }
        g_object_set_data(G_OBJECT(widget), kProtectedKey, GINT_TO_POINTER(1));
        // The toolkit makes the window anew when the icon moves to a host of another visual.
        g_signal_connect(widget, "realize", G_CALLBACK(AddWidgetWindows), nullptr);
        g_signal_connect(widget, "destroy-event", G_CALLBACK(RealizeAnewWhenTheWindowWent), nullptr);
        if (gtk_widget_get_realized(widget)) {
            AddWidgetWindows(widget);
        }
    }
    g_list_free(windows);
}
