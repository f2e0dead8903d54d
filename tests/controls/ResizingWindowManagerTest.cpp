#include "controls/ResizingDialog.h"

#include "tests/controls/AnchoredWindows.h"
#include "tests/controls/GripCorner.h"
#include "tests/support/GuiTest.h"

#include <gtest/gtest.h>

using namespace testing_support;
using namespace std::chrono_literals;

// Iconifying and maximising need a window manager: these run under openbox only. Openbox may
// map the dialog a few pixels off its size, so each test first resizes it well above its
// minimum and measures from there.

namespace {

class ResizingDialogUnderWindowManager : public testing::Test {
protected:
    ResizingDialogUnderWindowManager()
        : dialog_(new CResizingDialog(nullptr, wxID_ANY, "managed", wxPoint(40, 40), wxSize(320, 240),
                                      wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | wxMINIMIZE_BOX |
                                          wxMAXIMIZE_BOX)) {
        children_.Populate(*dialog_, [&](int id, unsigned flags) { dialog_->AddAnchor(id, flags); });
        dialog_->ShowGripper(true);
        dialog_->Show();
        EXPECT_TRUE(WaitUntilShown(*dialog_));
        YieldFor(200ms);
        const wxSize grown = dialog_->GetClientSize() + wxSize(60, 40);
        dialog_->SetClientSize(grown);
        EXPECT_TRUE(YieldUntil([&] { return dialog_->GetClientSize() == grown; }));
        YieldFor(100ms);
        children_.Rebase();
        before_ = dialog_->GetClientSize();
    }
    ~ResizingDialogUnderWindowManager() override { dialog_->Destroy(); }

    // Waits for the client size to stay put for a while, and expects the layout for it.
    void ExpectLayoutOfSettledSize() {
        wxSize last;
        auto settledSince = std::chrono::steady_clock::now();
        YieldUntil([&] {
            if (dialog_->GetClientSize() != last) {
                last = dialog_->GetClientSize();
                settledSince = std::chrono::steady_clock::now();
            }
            return std::chrono::steady_clock::now() - settledSince > 300ms;
        });
        const wxSize change = dialog_->GetClientSize() - before_;
        children_.ExpectMovedBy(change.x, change.y);
    }

    CResizingDialog* dialog_;
    AnchoredWindows children_;
    wxSize before_;
};

} // namespace

TEST_F(ResizingDialogUnderWindowManager, IconifyAndRestoreKeepTheLayout) {
    dialog_->Iconize(true);
    ASSERT_TRUE(YieldUntil([&] { return dialog_->IsIconized(); }));
    YieldFor(200ms);
    dialog_->Iconize(false);
    ASSERT_TRUE(YieldUntil([&] { return !dialog_->IsIconized() && dialog_->IsShownOnScreen(); }));
    ExpectLayoutOfSettledSize();
    EXPECT_EQ(dialog_->GetClientSize(), before_);
}

TEST_F(ResizingDialogUnderWindowManager, MaximisedTheChildrenFollowAndTheGripIsGone) {
    ASSERT_TRUE(YieldUntil([&] { return InkIn(ScreenPixels(GripOnScreen(*dialog_))) > 0; }));

    dialog_->Maximize(true);
    ASSERT_TRUE(
        YieldUntil([&] { return dialog_->IsMaximized() && dialog_->GetClientSize().x > before_.x + 200; }));
    ExpectLayoutOfSettledSize();
    EXPECT_EQ(InkIn(ScreenPixels(GripOnScreen(*dialog_))), 0);

    // No resize drag from the corner of a maximised window.
    const wxRect grip = GripOnScreen(*dialog_);
    const wxPoint corner(grip.x + grip.width / 2, grip.y + grip.height / 2);
    const wxSize maximised = dialog_->GetSize();
    DragWithMouse(corner, corner - wxPoint(100, 100));
    YieldFor(100ms);
    EXPECT_EQ(dialog_->GetSize(), maximised);

    dialog_->Maximize(false);
    ASSERT_TRUE(YieldUntil([&] { return !dialog_->IsMaximized(); }));
    ExpectLayoutOfSettledSize();
}
