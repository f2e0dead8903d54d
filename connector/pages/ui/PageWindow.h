#pragma once

#include "connector/pages/PageEvents.h"
#include "connector/pages/PageView.h"

#include <wx/panel.h>

// A property page's window: a panel whose controls the page object addresses by id. It reports
// the user's edits to the page object; loading values into it reports nothing. The controls are
// created by the page's layout (ConnectionLayout or TransmissionLayout).
class CPageWindow final : public wxPanel, public IPageView {
public:
    CPageWindow(wxWindow* parent, IPageEvents& events);
    ~CPageWindow() override;

    // IPageView
    void SetItems(int id, const std::vector<std::u16string>& items) override;
    void Select(int id, int index) override;
    void SetText(int id, const std::u16string& text) override;
    void SetCheck(int id, bool checked) override;
    void SetEditable(int id, bool editable) override;
    void EnableControl(int id, bool enabled) override;
    void ShowControl(int id, bool shown) override;
    void Relayout() override;
    std::optional<std::u16string> ChooseFile() override;
    void ShowPage(bool shown) override;
    void MovePage(const RECT& rect) override;
    void DestroyView() override;

private:
    wxWindow& Control(int id) const;
    // Reports an edit unless the page object itself is changing the controls (some toolkit calls,
    // such as refilling an editable list, report a text change).
    template <class Report>
    void Reported(Report report) {
        if (events_ != nullptr && !loading_) {
            report(*events_);
        }
    }

    IPageEvents* events_;
    bool loading_ = false;
};
