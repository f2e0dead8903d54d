#pragma once

#include <string>

// What a page's window reports to its page object: the user's edits, by control id.
class IPageEvents {
public:
    // A list's selection changed (index -1: none).
    virtual void OnSelected(int id, int index) = 0;
    // An edit's (or an editable list's) text changed by typing.
    virtual void OnTextChanged(int id, const std::u16string& text) = 0;
    // A button or check box was clicked; checked is the box's new state.
    virtual void OnClicked(int id, bool checked) = 0;
    // The window is being destroyed with its parent; the view must not be used any more.
    virtual void OnViewDestroyed() = 0;

protected:
    ~IPageEvents() = default;
};
