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

std::vector<wxWindow*> InTabOrder(wxWindow& dialog) {
    std::vector<wxWindow*> windows;
    AppendInTabOrder(dialog, windows);
    return windows;
}

// A window hidden with its group box is as unreachable as one hidden itself.
bool IsShownInDialog(const wxWindow& window, const wxWindow& dialog) {
    for (const wxWindow* shown = &window; shown != nullptr && shown != &dialog; shown = shown->GetParent()) {
        if (!shown->IsShown()) {
            return false;
        }
    }
    return true;
}

bool IsReachable(const wxWindow& window, const wxWindow& dialog) {
    return window.AcceptsFocusFromKeyboard() && window.IsEnabled() && IsShownInDialog(window, dialog);
}

wxWindow* FirstReachable(std::vector<wxWindow*>::const_iterator from,
                         std::vector<wxWindow*>::const_iterator to, const wxWindow& dialog) {
    const auto found =
        std::find_if(from, to, [&dialog](const wxWindow* window) { return IsReachable(*window, dialog); });
    return found != to ? *found : nullptr;
}

} // namespace

wxWindow* FirstControl(wxWindow& dialog) {
    const std::vector<wxWindow*> windows = InTabOrder(dialog);
    return FirstReachable(windows.begin(), windows.end(), dialog);
}

wxWindow* ControlAfter(wxWindow& dialog, const wxWindow& window) {
    const std::vector<wxWindow*> windows = InTabOrder(dialog);
    const auto at = std::find(windows.begin(), windows.end(), &window);
    return at != windows.end() ? FirstReachable(at + 1, windows.end(), dialog) : nullptr;
}

} // namespace dialog_tab_order
