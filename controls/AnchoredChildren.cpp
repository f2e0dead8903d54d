/*
 * Finds a direct child by id and reads or sets its rectangle, so AnchorLayout can move real
 * windows.
 */
#include "controls/AnchoredChildren.h"

#include <wx/window.h>

std::optional<wxRect> CAnchoredChildren::RectOf(int id) {
    if (const wxWindow* child = Child(id)) {
        return child->GetRect();
    }
    return std::nullopt;
}

void CAnchoredChildren::Place(int id, const wxRect& rect) {
    if (wxWindow* child = Child(id)) {
        child->SetSize(rect);
        child->Refresh();
    }
}

// Returns the first matching child that is not top-level, so dialogs with the same id are ignored.
// An unknown id gives null.
wxWindow* CAnchoredChildren::Child(int id) const {
    for (wxWindow* child : parent_.GetChildren()) {
        if (child->GetId() == id && !child->IsTopLevel()) {
            return child;
        }
    }
    return nullptr;
}
