/*
 * Sets up a grid of child panels, one per anchor flag set plus one whose id is negative, and
 * checks them against the anchor rules after the parent resizes. Populate creates each child and
 * reports its id and flags through the callback, so the anchor layout under test can register it.
 * Each child stores its rectangle at creation. ExpectMovedBy and ExpectShownMovedBy compare every
 * child with Expected's prediction for a client-size change. Rebase makes the present rectangles
 * the new baseline, so changes can be checked one after another.
 */
#include "tests/controls/AnchoredWindows.h"

#include "controls/AnchorLayout.h"

#include <gtest/gtest.h>
#include <wx/panel.h>

void AnchoredWindows::Populate(wxWindow& parent,
                               const std::function<void(int id, unsigned flags)>& addAnchor) {
    // The bare numbers here are combined flag values. The id 2000 + flags keeps each child's id
    // distinct, as long as no two entries repeat.
    const unsigned kinds[] = {0, ANCHOR_MOVE_X, ANCHOR_MOVE_Y, ANCHOR_SIZE_X, ANCHOR_SIZE_Y, 5, 10, 15, 3};
    int column = 0;
    int row = 0;
    for (const unsigned flags : kinds) {
        // Children are laid out four to a row, 60 pixels apart across and 45 down, each 40x25. The
        // fifth kind, for example, starts at (10, 55).
        const wxRect rect(10 + column * 60, 10 + row * 45, 40, 25);
        auto* child =
            new wxPanel(&parent, 2000 + static_cast<int>(flags), rect.GetPosition(), rect.GetSize());
        child->SetBackgroundColour(wxColour(30 * row, 60, 20 * column));
        children_.push_back(Child{child, flags, rect});
        addAnchor(child->GetId(), flags);
        // After the nine kinds the loop ends with column 1 and row 2.
        if (++column == 4) {
            column = 0;
            ++row;
        }
    }
    // With row 2 left over, the extra child goes one row lower, at y = 10 + 3 * 45 = 145, clear of
    // the grid.
    const wxRect rect(10, 10 + (row + 1) * 45, 40, 25);
    // NewControlId hands out negative ids, so this child checks that anchors also work with such
    // ids.
    auto* negative = new wxPanel(&parent, wxWindow::NewControlId(), rect.GetPosition(), rect.GetSize());
    children_.push_back(Child{negative, ANCHOR_MOVE_X | ANCHOR_SIZE_Y, rect});
    addAnchor(negative->GetId(), ANCHOR_MOVE_X | ANCHOR_SIZE_Y);
}

// On each axis, sizing takes precedence over moving. A child with both size and move flags for x
// only widens. For example, start (10, 10, 40, 25) with SIZE_X and dx 30 gives width 70 with x
// still 10.
wxRect AnchoredWindows::Expected(const Child& child, int dx, int dy) {
    wxRect expected = child.start;
    if (child.flags & ANCHOR_SIZE_X) {
        expected.width += dx;
    } else if (child.flags & ANCHOR_MOVE_X) {
        expected.x += dx;
    }
    if (child.flags & ANCHOR_SIZE_Y) {
        expected.height += dy;
    } else if (child.flags & ANCHOR_MOVE_Y) {
        expected.y += dy;
    }
    return expected;
}

void AnchoredWindows::ExpectMovedBy(int dx, int dy) const {
    for (const Child& child : children_) {
        const wxRect actual = child.window->GetRect();
        EXPECT_EQ(actual, Expected(child, dx, dy))
            << "flags " << child.flags << " id " << child.window->GetId() << ": at " << actual.x << ","
            << actual.y << " " << actual.width << "x" << actual.height;
    }
}

void AnchoredWindows::ExpectShownMovedBy(int dx, int dy, const wxPoint& scrolledBy) const {
    for (const Child& child : children_) {
        // The child's screen position minus its parent's client origin on screen is where it is
        // drawn within the client area, whatever its logical position.
        const wxPoint origin = child.window->GetParent()->ClientToScreen(wxPoint(0, 0));
        const wxPoint shown = child.window->GetScreenPosition() - origin;
        // Scrolling shifts what is shown the other way. For example, an expected y of 100 with the
        // parent scrolled 20 down should appear at y 80.
        EXPECT_EQ(shown, Expected(child, dx, dy).GetPosition() - scrolledBy)
            << "flags " << child.flags << " id " << child.window->GetId() << ": shown at " << shown.x << ","
            << shown.y;
    }
}

void AnchoredWindows::Rebase() {
    for (Child& child : children_) {
        child.start = child.window->GetRect();
    }
}
