/*
 * Checks AnchorLayout against a table of child rectangles. The layout holds a reference size, an
 * optional minimum and a list of child ids with flags. Resize clamps the new size to the minimum,
 * moves or stretches each anchored child by the change from the reference, and hands the result to
 * Place. The clamped size then becomes the new reference.
 */
#include "controls/AnchorLayout.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

// Children as a table of rectangles; records which ids were placed.
class RectTable final : public AnchorLayout::Children {
public:
    // An id with no rectangle gives nullopt, which is how the layout sees a missing child; Place
    // never runs for it.
    std::optional<wxRect> RectOf(int id) override {
        const auto found = rects.find(id);
        return found == rects.end() ? std::nullopt : std::optional<wxRect>(found->second);
    }
    void Place(int id, const wxRect& rect) override {
        rects[id] = rect;
        placed.insert(id);
    }

    std::map<int, wxRect> rects;
    std::set<int> placed;
};

const wxRect start(10, 20, 50, 40);

// Growing from 200x150 to 230x170 is a change of +30 and +20: MOVE_X takes x from 10 to 40, and
// SIZE_X takes the width from 50 to 80. With both flags on one axis, only the size changes; 15
// sets all four flags.
struct Case {
    unsigned flags;
    wxSize from;
    wxSize to;
    wxRect expected;
};

// Minimum (100, 100): every size below it lays out as it.
const Case cases[] = {
    {ANCHOR_MOVE_X, {200, 150}, {230, 170}, {40, 20, 50, 40}},
    {ANCHOR_MOVE_Y, {200, 150}, {230, 170}, {10, 40, 50, 40}},
    {ANCHOR_SIZE_X, {200, 150}, {230, 170}, {10, 20, 80, 40}},
    {ANCHOR_SIZE_Y, {200, 150}, {230, 170}, {10, 20, 50, 60}},
    {ANCHOR_MOVE_X | ANCHOR_SIZE_X, {200, 150}, {230, 170}, {10, 20, 80, 40}},
    {ANCHOR_MOVE_Y | ANCHOR_SIZE_Y, {200, 150}, {230, 170}, {10, 20, 50, 60}},
    {15, {200, 150}, {230, 170}, {10, 20, 80, 60}},
    {ANCHOR_MOVE_X | ANCHOR_MOVE_Y, {200, 150}, {170, 140}, {-20, 10, 50, 40}},
    {ANCHOR_SIZE_X | ANCHOR_SIZE_Y, {200, 150}, {170, 140}, {10, 20, 20, 30}},
    // Below the minimum: (50, 300) is laid out as (100, 300).
    {ANCHOR_MOVE_X | ANCHOR_SIZE_Y, {200, 150}, {50, 300}, {-90, 20, 50, 190}},
    {ANCHOR_MOVE_X | ANCHOR_MOVE_Y, {200, 150}, {20, 30}, {-90, -30, 50, 40}},
};

} // namespace

// Below the minimum, (50, 300) is treated as (100, 300): the change of -100 takes x to -90, and
// +150 takes the height to 190.
TEST(AnchorLayout, EachFlagMovesOrStretchesByTheClampedChange) {
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags " << c.flags << " to " << c.to.x << "x" << c.to.y);
        AnchorLayout layout;
        layout.SetMinimum({100, 100});
        layout.SetReference(c.from);
        layout.AddAnchor(1, c.flags);
        RectTable children;
        children.rects[1] = start;
        layout.Resize(c.to, children);
        EXPECT_EQ(children.rects[1], c.expected);
        EXPECT_EQ(layout.Reference(), layout.Clamped(c.to));
    }
}

TEST(AnchorLayout, ZeroFlagsDuplicatesAndMissingChildren) {
    AnchorLayout layout;
    layout.SetReference({100, 100});
    layout.AddAnchor(1, 0);
    layout.AddAnchor(2, ANCHOR_MOVE_X);
    layout.AddAnchor(2, ANCHOR_MOVE_X | ANCHOR_SIZE_Y);
    layout.AddAnchor(99, 15);
    RectTable children;
    children.rects[1] = start;
    children.rects[2] = start;
    // From 100x100 to 110x105 is a change of +10 and +5. Flags 0 leave child 1 unplaced. Both of
    // child 2's registrations apply, so x gains 10 twice and the height gains 5 once. Id 99 has no
    // rectangle and gets none.
    layout.Resize({110, 105}, children);

    EXPECT_EQ(children.rects[1], start);
    EXPECT_EQ(children.placed, (std::set<int>{2}));
    // Registered twice: moved once per registration.
    EXPECT_EQ(children.rects[2], wxRect(30, 20, 50, 45));
    EXPECT_FALSE(children.rects.contains(99));
}

TEST(AnchorLayout, GrowThenShrinkRestoresEveryRectangle) {
    AnchorLayout layout;
    layout.SetMinimum({300, 200});
    layout.SetReference({300, 200});
    RectTable children;
    for (unsigned flags = 1; flags <= 15; ++flags) {
        layout.AddAnchor(static_cast<int>(flags), flags);
        children.rects[static_cast<int>(flags)] = wxRect(static_cast<int>(flags), 2, 30, 20);
    }
    const auto original = children.rects;
    // Sizes under 300x200 clamp to it, so ending on 300x200 undoes every change for all 15 flag
    // combinations.
    for (const wxSize size : {wxSize(377, 251), wxSize(310, 900), wxSize(120, 90), wxSize(300, 200)}) {
        layout.Resize(size, children);
    }
    EXPECT_EQ(children.rects, original);
    // Below the minimum and back: the same as never having left it.
    layout.Resize({350, 260}, children);
    const auto grown = children.rects;
    layout.Resize({10, 10}, children);
    layout.Resize({350, 260}, children);
    EXPECT_EQ(children.rects, grown);
}
