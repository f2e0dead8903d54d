/*
 * Keeps the registered anchors, clamps client sizes to a minimum, and shifts each anchored child
 * by the size change since the previous resize.
 */
#include "controls/AnchorLayout.h"

#include <algorithm>

void AnchorLayout::AddAnchor(int id, unsigned flags) {
    if (flags != 0) {
        anchors_.push_back(Anchor{id, flags});
    }
}

wxSize AnchorLayout::Clamped(const wxSize& clientSize) const {
    return wxSize(std::max(clientSize.x, minimum_.x), std::max(clientSize.y, minimum_.y));
}

void AnchorLayout::Resize(const wxSize& clientSize, Children& children) {
    const wxSize size = Clamped(clientSize);
    // The deltas come from the clamped size, so nothing moves below the minimum. With minimum and
    // reference both 300 wide, a resize to 250 gives dx 0.
    const int dx = size.x - reference_.x;
    const int dy = size.y - reference_.y;
    reference_ = size;
    if (dx == 0 && dy == 0) {
        return;
    }
    // An id with no child is skipped for this change. The reference has already moved on, so that
    // child never receives the change later.
    for (const Anchor& anchor : anchors_) {
        if (const auto rect = children.RectOf(anchor.id)) {
            children.Place(anchor.id, Anchored(*rect, anchor.flags, dx, dy));
        }
    }
}

wxRect AnchorLayout::Anchored(const wxRect& rect, unsigned flags, int dx, int dy) {
    wxRect result = rect;
    // A size flag wins over the move flag of the same axis. Flags 4|1 with dx 20 widen the child
    // by 20 and do not move it.
    if (flags & ANCHOR_SIZE_X) {
        result.width += dx;
    } else if (flags & ANCHOR_MOVE_X) {
        result.x += dx;
    }
    if (flags & ANCHOR_SIZE_Y) {
        result.height += dy;
    } else if (flags & ANCHOR_MOVE_Y) {
        result.y += dy;
    }
    return result;
}
