#include "platform/dialogs/TextLeftCheckBox.h"

#include <gtk/gtk.h>

CTextLeftCheckBox::CTextLeftCheckBox(wxWindow* parent, wxWindowID id, const wxString& label)
    : wxCheckBox(parent, id, label) {
    // The box laid out against the dialog's direction puts the text before it; the text itself keeps
    // the dialog's direction, or a text that begins with no letter would be read from its other end.
    GtkWidget* box = GetHandle();
    const GtkTextDirection reading = gtk_widget_get_direction(box);
    gtk_widget_set_direction(gtk_bin_get_child(GTK_BIN(box)), reading);
    gtk_widget_set_direction(box, reading == GTK_TEXT_DIR_RTL ? GTK_TEXT_DIR_LTR : GTK_TEXT_DIR_RTL);
}

wxLayoutDirection CTextLeftCheckBox::GetLayoutDirection() const {
    return GetParent()->GetLayoutDirection();
}
