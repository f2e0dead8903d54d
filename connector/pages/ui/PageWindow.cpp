/*
 * Implements the page window. Bound handlers forward the user's choice, text, checkbox and button
 * events to the page object by control id. The setters change controls by id inside a
 * LoadingScope, so any events those changes raise are dropped. The link to the page object can be
 * cut from either side: DestroyView clears it before destroying the panel, and a panel destroyed
 * together with its parent tells the page through OnViewDestroyed.
 */
#include "connector/pages/ui/PageWindow.h"

#include "platform/propframe/WxText.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/filedlg.h>
#include <wx/textctrl.h>

#include <stdexcept>
#include <utility>

namespace {

// Set while the page object changes the controls.
class LoadingScope {
public:
    // Saves the flag's old value and restores it at scope exit, so nested scopes leave it set
    // until the outermost one ends.
    explicit LoadingScope(bool& flag) : flag_(flag), previous_(std::exchange(flag, true)) {}
    ~LoadingScope() { flag_ = previous_; }
    LoadingScope(const LoadingScope&) = delete;
    LoadingScope& operator=(const LoadingScope&) = delete;

private:
    bool& flag_;
    bool previous_;
};

} // namespace

CPageWindow::CPageWindow(wxWindow* parent, IPageEvents& events)
    : wxPanel(parent, wxID_ANY), events_(&events) {
    // One handler serves both lists and combo boxes; GetSelection is the index of the chosen item.
    const auto selected = [this](wxCommandEvent& event) {
        Reported([&](IPageEvents& events) { events.OnSelected(event.GetId(), event.GetSelection()); });
    };
    Bind(wxEVT_CHOICE, selected);
    Bind(wxEVT_COMBOBOX, selected);
    Bind(wxEVT_TEXT, [this](wxCommandEvent& event) {
        Reported(
            [&](IPageEvents& events) { events.OnTextChanged(event.GetId(), FromWx(event.GetString())); });
    });
    Bind(wxEVT_CHECKBOX, [this](wxCommandEvent& event) {
        Reported([&](IPageEvents& events) { events.OnClicked(event.GetId(), event.IsChecked()); });
    });
    Bind(wxEVT_BUTTON, [this](wxCommandEvent& event) {
        // A button has no state, so it is reported as an unchecked click.
        Reported([&](IPageEvents& events) { events.OnClicked(event.GetId(), false); });
    });
}

CPageWindow::~CPageWindow() {
    // Destroyed with its parent rather than by its page object: the page must forget it.
    if (events_ != nullptr) {
        events_->OnViewDestroyed();
    }
}

wxWindow& CPageWindow::Control(int id) const {
    wxWindow* control = FindWindow(id);
    if (control == nullptr) {
        // An id that has no control throws instead of returning a null reference.
        throw std::logic_error("no control with id " + std::to_string(id));
    }
    return *control;
}

void CPageWindow::SetItems(int id, const std::vector<std::u16string>& items) {
    const LoadingScope loading(loading_);
    auto* list = dynamic_cast<wxItemContainer*>(&Control(id));
    wxArrayString texts;
    for (const std::u16string& item : items) {
        texts.Add(ToWx(item));
    }
    list->Set(texts);
}

void CPageWindow::Select(int id, int index) {
    const LoadingScope loading(loading_);
    // The reference casts in these setters throw std::bad_cast when the id names a control of
    // another kind.
    dynamic_cast<wxItemContainer&>(Control(id)).SetSelection(index);
}

void CPageWindow::SetText(int id, const std::u16string& text) {
    const LoadingScope loading(loading_);
    // ChangeValue, unlike SetValue, raises no text event; the loading scope still covers the other
    // calls that do.
    dynamic_cast<wxTextEntry&>(Control(id)).ChangeValue(ToWx(text));
}

void CPageWindow::SetCheck(int id, bool checked) {
    const LoadingScope loading(loading_);
    dynamic_cast<wxCheckBox&>(Control(id)).SetValue(checked);
}

void CPageWindow::SetEditable(int id, bool editable) {
    const LoadingScope loading(loading_);
    dynamic_cast<wxTextEntry&>(Control(id)).SetEditable(editable);
}

void CPageWindow::EnableControl(int id, bool enabled) {
    const LoadingScope loading(loading_);
    Control(id).Enable(enabled);
}

void CPageWindow::ShowControl(int id, bool shown) {
    const LoadingScope loading(loading_);
    Control(id).Show(shown);
}

void CPageWindow::Relayout() {
    Layout();
}

std::optional<std::u16string> CPageWindow::ChooseFile() {
    // "*" rather than "*.*": files without a dot (/dev/ttyS0) must show. The File device creates
    // a missing file, so the file need not exist.
    wxFileDialog chooser(this, "Choose a File", wxEmptyString, wxEmptyString, "*", wxFD_OPEN);
    // Cancelling or closing the chooser yields no path.
    if (chooser.ShowModal() != wxID_OK) {
        return std::nullopt;
    }
    return FromWx(chooser.GetPath());
}

void CPageWindow::ShowPage(bool shown) {
    Show(shown);
}

void CPageWindow::MovePage(const RECT& rect) {
    // RECT holds edges while wx takes a position and a size: left 10 and right 110 give a width of
    // 100.
    SetSize(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

void CPageWindow::DestroyView() {
    // Cleared first, so the destructor makes no call back into the page object that is destroying
    // this view.
    events_ = nullptr;
    Destroy();
}
