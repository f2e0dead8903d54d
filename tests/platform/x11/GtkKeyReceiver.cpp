// A program of its own that receives typed keys the way other programs do: a GTK3 window whose
// title is argv[1] with one text entry. It keeps argv[2] holding the entry's text, followed by
// "<ENTER>" for every Enter pressed in it, and appends the number of every mouse button pressed
// in the window to argv[2] + ".buttons". argv[2] is first written once the window has the keyboard
// focus: keys typed from then on reach the entry, while keys typed before the window manager's
// focus had arrived went elsewhere.
#include <gtk/gtk.h>

#include <fstream>
#include <string>

namespace {

std::string g_file;
std::string g_enters;

void Save(GtkEntry* entry) {
    std::ofstream(g_file, std::ios::trunc) << gtk_entry_get_text(entry) << g_enters;
}

void OnChanged(GtkEditable* editable, gpointer) {
    Save(GTK_ENTRY(editable));
}

void OnActivate(GtkEntry* entry, gpointer) {
    g_enters += "<ENTER>";
    Save(entry);
}

gboolean OnFocusIn(GtkWidget*, GdkEventFocus*, gpointer entry) {
    Save(GTK_ENTRY(entry));
    return FALSE;
}

gboolean OnButton(GtkWidget*, GdkEventButton* event, gpointer) {
    std::ofstream(g_file + ".buttons", std::ios::app) << event->button;
    return FALSE;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        return 2;
    }
    gtk_init(&argc, &argv);
    g_file = argv[2];
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), argv[1]);
    gtk_window_set_default_size(GTK_WINDOW(window), 300, 120);
    GtkWidget* entry = gtk_entry_new();
    gtk_container_add(GTK_CONTAINER(window), entry);
    g_signal_connect(entry, "changed", G_CALLBACK(OnChanged), nullptr);
    g_signal_connect(entry, "activate", G_CALLBACK(OnActivate), nullptr);
    g_signal_connect(entry, "button-press-event", G_CALLBACK(OnButton), nullptr);
    g_signal_connect(window, "focus-in-event", G_CALLBACK(OnFocusIn), entry);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
