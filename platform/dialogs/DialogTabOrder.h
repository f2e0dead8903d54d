#pragma once

class wxWindow;

// The controls of a dialog in the order the Tab key visits them: its windows depth first, the
// controls of a group box or panel where the box stands. The toolkit's tab order is the order in
// which the windows were made, or moved to.
namespace dialog_tab_order {

// Whether the keyboard can reach `control` now: it is shown and enabled, and so is every window it
// stands in.
bool IsReachable(const wxWindow& control);
// The first control in `parent` (a dialog, a group box) that the keyboard can reach now, or none.
// It may be a group box that hands the focus on to its first control.
wxWindow* FirstControl(wxWindow& parent);
// The control that `label` stands for: the first after it in `dialog`'s tab order that takes the
// focus itself, whether the keyboard can reach it now or not; none when no such control follows.
wxWindow* ControlOfLabel(wxWindow& dialog, const wxWindow& label);

} // namespace dialog_tab_order
