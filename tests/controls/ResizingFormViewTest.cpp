#include "controls/ResizingFormView.h"

#include "tests/controls/AnchoredWindows.h"
#include "tests/support/GuiTest.h"

#include <gtest/gtest.h>
#include <wx/frame.h>

using namespace testing_support;
using namespace std::chrono_literals;

namespace {

const wxSize form(320, 240);

// A frame holding one form view of a known form size.
class ResizingFormViewTest : public testing::Test {
protected:
    ResizingFormViewTest()
        : frame_(new wxFrame(nullptr, wxID_ANY, "form", wxPoint(40, 40), wxSize(500, 400))) {
        view_ = new CResizingFormView(frame_, wxID_ANY, wxDefaultPosition, form);
        children_.Populate(*view_, [&](int id, unsigned flags) { view_->AddAnchor(id, flags); });
        frame_->Show();
        EXPECT_TRUE(WaitUntilShown(*frame_));
    }
    ~ResizingFormViewTest() override { frame_->Destroy(); }

    void ResizeFrameClient(const wxSize& client) {
        frame_->SetClientSize(client);
        EXPECT_TRUE(YieldUntil([&] { return view_->GetSize() == client; }))
            << "view " << view_->GetSize().x << "x" << view_->GetSize().y;
        YieldFor(50ms);
    }

    // A scroll bar that can scroll (GTK's overlay bars take no room until hovered).
    bool VerticalBarShown() const {
        return view_->GetScrollRange(wxVERTICAL) > view_->GetScrollThumb(wxVERTICAL);
    }
    bool HorizontalBarShown() const {
        return view_->GetScrollRange(wxHORIZONTAL) > view_->GetScrollThumb(wxHORIZONTAL);
    }
    bool ScrollBarsShown() const { return VerticalBarShown() || HorizontalBarShown(); }

    wxFrame* frame_;
    CResizingFormView* view_;
    AnchoredWindows children_;
};

} // namespace

TEST_F(ResizingFormViewTest, IsCreatableByName) {
    wxObject* created = wxCreateDynamicObject("CResizingFormView");
    ASSERT_NE(created, nullptr);
    EXPECT_NE(dynamic_cast<CResizingFormView*>(created), nullptr);
    delete created;
}

TEST_F(ResizingFormViewTest, SizesBeforeTheInitialUpdateChangeNothing) {
    for (const wxSize client : {wxSize(200, 150), wxSize(450, 350)}) {
        ResizeFrameClient(client);
        children_.ExpectMovedBy(0, 0);
        EXPECT_FALSE(ScrollBarsShown());
    }
}

TEST_F(ResizingFormViewTest, TheInitialUpdateFitsTheFrameThenTheFormIsTheSmallestLayout) {
    view_->OnInitialUpdate();
    EXPECT_TRUE(YieldUntil([&] { return frame_->GetClientSize() == form && view_->GetSize() == form; }))
        << "frame client " << frame_->GetClientSize().x << "x" << frame_->GetClientSize().y;
    children_.ExpectMovedBy(0, 0);
    EXPECT_FALSE(ScrollBarsShown());

    ResizeFrameClient(wxSize(200, 150));
    EXPECT_TRUE(HorizontalBarShown());
    EXPECT_TRUE(VerticalBarShown());
    children_.ExpectMovedBy(0, 0);

    // The bars go once GTK has laid the view out again, and the client grows by their room.
    ResizeFrameClient(form + wxSize(60, 50));
    EXPECT_TRUE(YieldUntil([&] { return !ScrollBarsShown() && view_->GetClientSize() == view_->GetSize(); }));
    YieldFor(50ms);
    children_.ExpectMovedBy(60, 50);
}

TEST_F(ResizingFormViewTest, ResizeParentToFitShrinksOnlyWhereTheViewIsLarger) {
    view_->OnInitialUpdate();
    ResizeFrameClient(wxSize(400, 200));
    view_->ResizeParentToFit(true);
    EXPECT_TRUE(YieldUntil([&] { return view_->GetSize() == wxSize(form.x, 200); }))
        << "view " << view_->GetSize().x << "x" << view_->GetSize().y;
}
