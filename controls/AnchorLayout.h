#pragma once

#include <wx/gdicmn.h>

#include <optional>
#include <vector>

// How an anchored child follows a change of its window's client size. A size flag overrides
// the move flag of its axis.
enum AnchorFlags : unsigned {
    ANCHOR_MOVE_X = 1, // shifted right by the width change
    ANCHOR_MOVE_Y = 2, // shifted down by the height change
    ANCHOR_SIZE_X = 4, // right edge follows the width change
    ANCHOR_SIZE_Y = 8, // bottom edge follows the height change
};

// The arithmetic of anchor-based resizing, free of any window: the registered anchors, the
// floor of the layout (the designed client size) and the client size the children are laid out
// for. Each resize moves every anchored child by exactly the change since the previous one, so
// the layout for a size never depends on the sizes that came before it.
class AnchorLayout {
public:
    // Where the children live: a child's rectangle in its parent's client coordinates (none when
    // there is no child with that id), and placing it at a new one.
    class Children {
    public:
        virtual std::optional<wxRect> RectOf(int id) = 0;
        virtual void Place(int id, const wxRect& rect) = 0;

    protected:
        ~Children() = default;
    };

    // Flags 0 register nothing; a child registered twice moves once per registration.
    void AddAnchor(int id, unsigned flags);

    // Sizes below `minimum` are laid out as `minimum`.
    void SetMinimum(const wxSize& minimum) { minimum_ = minimum; }
    // The children are laid out for `clientSize` as they are; nothing moves.
    void SetReference(const wxSize& clientSize) { reference_ = clientSize; }
    const wxSize& Reference() const { return reference_; }

    // The client size clamped to the minimum.
    wxSize Clamped(const wxSize& clientSize) const;
    // Lays the children out for a new client size (clamped) and makes it the reference.
    void Resize(const wxSize& clientSize, Children& children);

    // One anchored rectangle after a change of (dx, dy).
    static wxRect Anchored(const wxRect& rect, unsigned flags, int dx, int dy);

private:
    struct Anchor {
        int id;
        unsigned flags;
    };
    std::vector<Anchor> anchors_;
    wxSize minimum_;
    wxSize reference_;
};
