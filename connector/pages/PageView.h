#pragma once

#include "platform/com/PropertyPageInterfaces.h"

#include <optional>
#include <string>
#include <vector>

// A page's window as its page object sees it: controls addressed by their ids. Setting a value
// here never reports a change back (loading must not mark the page dirty). The window lives in
// the user-interface library; the page object never sees the toolkit.
class IPageView {
public:
    virtual void SetItems(int id, const std::vector<std::u16string>& items) = 0;
    // -1 selects nothing.
    virtual void Select(int id, int index) = 0;
    virtual void SetText(int id, const std::u16string& text) = 0;
    virtual void SetCheck(int id, bool checked) = 0;
    virtual void SetEditable(int id, bool editable) = 0;
    virtual void EnableControl(int id, bool enabled) = 0;
    // Shows or hides one control; Relayout then closes the gaps.
    virtual void ShowControl(int id, bool shown) = 0;
    virtual void Relayout() = 0;
    // The file chooser "Choose a File": the chosen path, nothing when cancelled.
    virtual std::optional<std::u16string> ChooseFile() = 0;

    virtual void ShowPage(bool shown) = 0;
    virtual void MovePage(const RECT& rect) = 0;
    // Destroys the window; the view is gone afterwards and reports no destruction.
    virtual void DestroyView() = 0;

protected:
    ~IPageView() = default;
};
