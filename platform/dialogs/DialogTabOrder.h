#pragma once

class wxWindow;

// The controls of a dialog in the order the Tab key visits them: its windows depth first, the
// controls of a group box or panel where the box stands. The toolkit's tab order is the order in
// which the windows were made, or moved to.
namespace dialog_tab_order {

// The first control of `dialog` that the keyboard can reach now (shown and enabled), or none.
wxWindow* FirstControl(wxWindow& dialog);
// The first control that the keyboard can reach now after `window` (a label, say), or none.
wxWindow* ControlAfter(wxWindow& dialog, const wxWindow& window);

} // namespace dialog_tab_order
