#pragma once

#include "controls/AnchorLayout.h"

class wxWindow;

// The direct children of a real window, found by id, as an anchor layout moves them.
class CAnchoredChildren final : public AnchorLayout::Children {
public:
    explicit CAnchoredChildren(wxWindow& parent) : parent_(parent) {}

    std::optional<wxRect> RectOf(int id) override;
    void Place(int id, const wxRect& rect) override;

private:
    wxWindow* Child(int id) const;

    wxWindow& parent_;
};
