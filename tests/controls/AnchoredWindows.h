#pragma once

#include <wx/gdicmn.h>

#include <functional>
#include <vector>

class wxWindow;

// Test children of a resizing window: one per anchor kind (a fixed one, the single flags, the
// pairs, all four, and one with a negative id as wx gives out), each remembering where it was
// created, so a test can check the whole layout after a size change.
class AnchoredWindows {
public:
    void Populate(wxWindow& parent, const std::function<void(int id, unsigned flags)>& addAnchor);
    // Every child is where its anchor puts it after a client-size change of (dx, dy).
    void ExpectMovedBy(int dx, int dy) const;
    // As ExpectMovedBy, read from the screen: each child where the user sees it, relative to its
    // parent's client area scrolled by `scrolledBy` pixels.
    void ExpectShownMovedBy(int dx, int dy, const wxPoint& scrolledBy) const;
    // Takes the children's present rectangles as the ones later changes are measured from.
    void Rebase();

private:
    struct Child {
        wxWindow* window;
        unsigned flags;
        wxRect start;
    };
    static wxRect Expected(const Child& child, int dx, int dy);
    std::vector<Child> children_;
};
