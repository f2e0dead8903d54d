#include "platform/dialogs/DialogTabOrder.h"

#include <wx/window.h>

#include <algorithm>
#include <vector>

namespace dialog_tab_order {

namespace {

void AppendInTabOrder(wxWindow& parent, std::vector<wxWindow*>& windows) {
    for (wxWindow* child : parent.GetChildren()) {
        // A dialog opened from this one has a tab order of its own.
        if (child->IsTopLevel()) {
            continue;
        }
        windows.push_back(child);
        AppendInTabOrder(*child, windows);
    }
}

std::vector<wxWindow*> InTabOrder(wxWindow& parent) {
    std::vector<wxWindow*> windows;
    AppendInTabOrder(parent, windows);
    return windows;
}

bool HoldsControls(const wxWindow& window) {
    const wxWindowList& children = window.GetChildren();
    return std::any_of(children.begin(), children.end(),
                       [](const wxWindow* child) { return !child->IsTopLevel(); });
}

// In whatever state. A group box or panel that holds controls only hands the focus on to them,
// though the toolkit counts it as taking the focus while one of them can; a label never takes it.
bool TakesFocusItself(const wxWindow& window) {
    return window.AcceptsFocusFromKeyboard() && !HoldsControls(window);
}

// A window hidden with its group box is as unreachable as one hidden itself.
bool IsShownInItsDialog(const wxWindow& window) {
    for (const wxWindow* shown = &window; shown != nullptr && !shown->IsTopLevel();
         shown = shown->GetParent()) {
        if (!shown->IsShown()) {
            return false;
        }
    }
    return true;
}

} // namespace

bool IsReachable(const wxWindow& control) {
    return control.AcceptsFocusFromKeyboard() && control.IsEnabled() && IsShownInItsDialog(control);
}

wxWindow* FirstControl(wxWindow& parent) {
    const std::vector<wxWindow*> windows = InTabOrder(parent);
    const auto found = std::find_if(windows.begin(), windows.end(),
                                    [](const wxWindow* window) { return IsReachable(*window); });
    return found != windows.end() ? *found : nullptr;
}

wxWindow* ControlOfLabel(wxWindow& dialog, const wxWindow& label) {
    const std::vector<wxWindow*> windows = InTabOrder(dialog);
    const auto at = std::find(windows.begin(), windows.end(), &label);
    if (at == windows.end()) {
        return nullptr;
    }
    const auto found =
        std::find_if(at + 1, windows.end(), [](const wxWindow* window) { return TakesFocusItself(*window); });
    return found != windows.end() ? *found : nullptr;
}

} // namespace dialog_tab_order
