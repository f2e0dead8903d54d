/*
 * Exercises CResizingDialog's anchor layout and size grip on a modeless 320x240 dialog. The
 * fixture creates one child per anchor kind through AnchoredWindows::Populate and registers each
 * with AddAnchor. ShowAndSettle must run before any resize, since the window and client sizes it
 * records are the base every later expectation is measured from. ResizeTo sets the outer size and
 * waits for the client size it is told to expect, so each test supplies both. The tests check that
 * children move by exactly the client growth, that sizes below the first shown size clamp back to
 * it, and that the grip is painted and draggable only after ShowGripper(true).
 */
#include "controls/ResizingDialog.h"

#include "tests/controls/AnchoredWindows.h"
#include "tests/controls/GripCorner.h"
#include "tests/support/GuiTest.h"

#include <gtest/gtest.h>
#include <wx/uiaction.h>

using namespace testing_support;
using namespace std::chrono_literals;

namespace {

// A dialog of a known size with one child per anchor kind, shown modeless.
class ResizingDialogTest : public testing::Test {
protected:
    ResizingDialogTest()
        : dialog_(new CResizingDialog(nullptr, wxID_ANY, "resizing", wxPoint(40, 40), wxSize(320, 240))) {
        // Each child is registered with the flags Populate passes for its anchor kind.
        children_.Populate(*dialog_, [&](int id, unsigned flags) { dialog_->AddAnchor(id, flags); });
    }
    ~ResizingDialogTest() override { dialog_->Destroy(); }

    void ShowAndSettle() {
        dialog_->Show();
        ASSERT_TRUE(WaitUntilShown(*dialog_));
        YieldFor(150ms);
        // Recorded only after showing and settling, so the window manager's final size is the
        // base.
        start_ = dialog_->GetSize();
        startClient_ = dialog_->GetClientSize();
    }

    // Resizes the window and runs the loop until the client size is what `expectedClient` says.
    void ResizeTo(const wxSize& size, const wxSize& expectedClient) {
        dialog_->SetSize(size);
        EXPECT_TRUE(WaitUntilClientSize(*dialog_, expectedClient))
            << "client " << dialog_->GetClientSize().x << "x" << dialog_->GetClientSize().y;
        YieldFor(50ms);
    }

    CResizingDialog* dialog_;
    AnchoredWindows children_;
    wxSize start_;
    wxSize startClient_;
};

} // namespace

TEST_F(ResizingDialogTest, FirstSizesMoveNothingThenChildrenFollowExactly) {
    ShowAndSettle();
    // Showing and the first sizing move no child.
    children_.ExpectMovedBy(0, 0);

    ResizeTo(start_ + wxSize(50, 30), startClient_ + wxSize(50, 30));
    children_.ExpectMovedBy(50, 30);
    ResizeTo(start_ + wxSize(20, 70), startClient_ + wxSize(20, 70));
    children_.ExpectMovedBy(20, 70);
}

TEST_F(ResizingDialogTest, BelowTheMinimumTheSizeIsClampedAndTheLayoutIsTheMinimums) {
    ShowAndSettle();
    ResizeTo(start_ + wxSize(60, 40), startClient_ + wxSize(60, 40));
    // 100x80 is below the shown size, so the client size returns to the starting one rather than
    // to 100x80.
    ResizeTo(wxSize(100, 80), startClient_);
    EXPECT_EQ(dialog_->GetSize(), start_);
    children_.ExpectMovedBy(0, 0);
    // Each dimension is clamped on its own: the height of 50 goes back to the start while the
    // width still grows by 30.
    ResizeTo(wxSize(start_.x + 30, 50), startClient_ + wxSize(30, 0));
    children_.ExpectMovedBy(30, 0);
}

TEST_F(ResizingDialogTest, TheGripIsPaintedOnlyWhenShown) {
    ShowAndSettle();
    const wxRect grip = GripOnScreen(*dialog_);
    // With the grip off, the corner has no ink at all.
    EXPECT_EQ(InkIn(ScreenPixels(grip)), 0) << "no grip: the corner is plain background";

    dialog_->ShowGripper(true);
    dialog_->Refresh();
    // More inked pixels than the grip is wide means something was drawn in the corner.
    EXPECT_TRUE(YieldUntil([&] { return InkIn(ScreenPixels(grip)) > grip.width; }));
}

TEST_F(ResizingDialogTest, DraggingTheGripResizesByTheDragButNeverBelowTheMinimum) {
    dialog_->ShowGripper(true);
    ShowAndSettle();
    const wxRect grip = GripOnScreen(*dialog_);
    const wxPoint from(grip.x + grip.width / 2, grip.y + grip.height / 2);

    // The window grows by exactly the drag, 70x45.
    DragWithMouse(from, from + wxPoint(70, 45));
    EXPECT_TRUE(YieldUntil([&] { return dialog_->GetSize() == start_ + wxSize(70, 45); }))
        << dialog_->GetSize().x << "x" << dialog_->GetSize().y;
    YieldFor(50ms);
    children_.ExpectMovedBy(70, 45);

    const wxRect grown = GripOnScreen(*dialog_);
    const wxPoint corner(grown.x + grown.width / 2, grown.y + grown.height / 2);
    // Dragging 200 pixels back in both directions would shrink far below the start, so the size
    // stops at the start.
    DragWithMouse(corner, corner - wxPoint(200, 200));
    EXPECT_TRUE(YieldUntil([&] { return dialog_->GetSize() == start_; }))
        << dialog_->GetSize().x << "x" << dialog_->GetSize().y;
    YieldFor(50ms);
    children_.ExpectMovedBy(0, 0);
}

TEST_F(ResizingDialogTest, APressOutsideTheGripOrWithTheGripOffDoesNotResize) {
    ShowAndSettle();
    const wxRect grip = GripOnScreen(*dialog_);
    const wxPoint centre(grip.x + grip.width / 2, grip.y + grip.height / 2);
    // The grip is still off, so this drag must not resize.
    DragWithMouse(centre, centre + wxPoint(40, 40));

    dialog_->ShowGripper(true);
    // One grip size up and left of its centre, so the press falls outside the grip.
    const wxPoint outside = centre - wxPoint(grip.width, grip.height);
    DragWithMouse(outside, outside + wxPoint(40, 40));
    YieldFor(100ms);
    EXPECT_EQ(dialog_->GetSize(), start_);
}
