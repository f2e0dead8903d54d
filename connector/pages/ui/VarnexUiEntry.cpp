// The one export of libvarnex2ui.so: the table through which libvarnex2.so shows its windows.
#include "connector/pages/VarnexUiTable.h"
#include "connector/pages/ui/AboutBox.h"
#include "connector/pages/ui/PageLayouts.h"
#include "connector/pages/ui/PageWindow.h"
#include "connector/pages/ui/ToolkitStart.h"
#include "platform/propframe/PropertyFrame.h"
#include "platform/propframe/WxText.h"

#include <wx/app.h>
#include <wx/window.h>

namespace {

HRESULT CreatePage(PageKind kind, HWND parent, const RECT* rect, IPageEvents* events, IPageView** view) {
    if (parent == nullptr || events == nullptr || view == nullptr) {
        return E_POINTER;
    }
    // The HWND handed in is cast straight to a wxWindow pointer, so the caller must pass a toolkit
    // window and not a native handle.
    auto* window = new CPageWindow(static_cast<wxWindow*>(parent), *events);
    // Every kind other than Connection gets the transmission layout.
    if (kind == PageKind::Connection) {
        BuildConnectionLayout(*window);
    } else {
        BuildTransmissionLayout(*window);
    }
    // Only the rectangle's top-left corner is applied, and its size is ignored. With a null
    // rectangle the window keeps the position it was created at.
    if (rect != nullptr) {
        window->Move(rect->left, rect->top);
    }
    *view = window;
    return S_OK;
}

// The window the user works in now, to centre the connector's dialogs over.
wxWindow* ActiveWindow() {
    wxWindow* active = wxGetActiveWindow();
    // With no active window the application's top window is used instead. That can itself be null,
    // and then the dialog has no parent.
    return active != nullptr ? wxGetTopLevelParent(active) : wxTheApp->GetTopWindow();
}

// The about box runs modally, and the result is S_OK however the user closed it.
HRESULT ShowAbout(const AboutTexts& texts) {
    CAboutBox box(ActiveWindow(), texts);
    box.ShowModal();
    return S_OK;
}

HRESULT ShowPropertyFrame(const std::u16string& caption, IUnknown* object, const CAUUID& pages) {
    IUnknown* objects[] = {object};
    return OleCreatePropertyFrame(ActiveWindow(), 0, 0, caption.c_str(), 1, objects, pages.cElems,
                                  pages.pElems, LOCALE_USER_DEFAULT, 0, nullptr);
}

// The four entries sit in the order that VarnexUiTable declares, which is the order its user reads
// them in.
constexpr VarnexUiTable kTable{&StartToolkit, &CreatePage, &ShowAbout, &ShowPropertyFrame};

} // namespace

// C linkage and default visibility keep the name unmangled and exported, so it can be found by
// name at run time. The table has static storage, so the pointer stays valid while the library is
// loaded.
extern "C" __attribute__((visibility("default"))) const VarnexUiTable* VarnexUiEntry() {
    return &kTable;
}
