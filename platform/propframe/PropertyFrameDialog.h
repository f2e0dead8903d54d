#pragma once

#include "platform/com/ComPtr.h"
#include "platform/com/PropertyPageInterfaces.h"
#include "platform/dialogs/KeyboardDialog.h"
#include "platform/propframe/PropertyFrameSite.h"

#include <vector>

class wxButton;
class wxNotebook;

// The dialog of OleCreatePropertyFrame: a notebook of pages over the buttons OK, Cancel and Apply.
// Its destruction takes the pages down (Deactivate, SetObjects(0, nullptr), SetPageSite(nullptr)).
class CPropertyFrameDialog final : public CKeyboardDialog {
public:
    CPropertyFrameDialog(wxWindow* owner, const wxString& caption);
    ~CPropertyFrameDialog() override;

    // Creates, fills and activates one page per class; the first failure ends it with its result.
    HRESULT AddPages(ULONG objectCount, IUnknown** objects, ULONG pageCount, const CLSID* pages);

private:
    struct FramePage {
        ComPtr<IPropertyPage> page;
        ComPtr<CPropertyFrameSite> site;
        bool active = false;
    };

    HRESULT AddPage(ULONG objectCount, IUnknown** objects, const CLSID& clsid);
    // False when a page's Apply failed: that page is shown.
    bool ApplyDirtyPages();
    void UpdateApply();

    wxNotebook* notebook_;
    wxButton* apply_;
    std::vector<FramePage> pages_;
};
