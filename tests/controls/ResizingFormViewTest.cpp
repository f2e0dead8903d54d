#include "controls/ResizingFormView.h"

#include "tests/controls/AnchoredWindows.h"
#include "tests/support/GuiTest.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/statbox.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <cstring>
#include <functional>

using namespace testing_support;
using namespace std::chrono_literals;

namespace {

const wxSize form(320, 240);
// The view's scroll step in pixels.
constexpr int scrollStep = 10;

bool SameImage(const wxImage& one, const wxImage& other) {
    return one.GetSize() == other.GetSize() &&
           std::memcmp(one.GetData(), other.GetData(), 3u * one.GetWidth() * one.GetHeight()) == 0;
}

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
        EXPECT_TRUE(WaitUntilClientSize(*frame_, client) &&
                    YieldUntil([&] { return view_->GetSize() == client; }))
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

    // The scroll position the view reports, in pixels.
    wxPoint ScrolledBy() const {
        wxPoint start;
        wxPoint step;
        view_->GetViewStart(&start.x, &start.y);
        view_->GetScrollPixelsPerUnit(&step.x, &step.y);
        return wxPoint(start.x * step.x, start.y * step.y);
    }
    wxImage ShownForm() const { return ScreenPixels(ScreenRectOfClient(*view_)); }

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
    EXPECT_TRUE(WaitUntilClientSize(*frame_, form) && YieldUntil([&] { return view_->GetSize() == form; }))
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

// Shrunk and scrolled, by the operator or to a child that takes the focus, then grown again: the
// children are where the reported scroll position puts them, and grown back to the form's size
// the form is whole again, without bars, painted as it was from its top-left corner.
TEST_F(ResizingFormViewTest, ScrolledWhileSmallAndGrownAgainTheChildrenFollowTheScrollPosition) {
    // A button in the form's lower right corner, where a small view has to scroll to show it.
    auto* button = new wxButton(view_, wxID_ANY, "Go", wxPoint(form.x - 70, form.y - 30), wxSize(60, 25));
    view_->AddAnchor(button->GetId(), ANCHOR_MOVE_X | ANCHOR_MOVE_Y);
    // A caption the toolkit paints into the view itself, not into a window of its own.
    auto* group = new wxStaticBox(view_, wxID_ANY, "Caption", wxPoint(70, 130), wxSize(170, 70));
    view_->AddAnchor(group->GetId(), ANCHOR_SIZE_X);
    // And one that even the smallest view shows, for the focus to come from.
    auto* nearButton = new wxButton(view_, wxID_ANY, "Near", wxPoint(70, 85), wxSize(60, 25));
    view_->OnInitialUpdate();
    ASSERT_TRUE(WaitUntilClientSize(*frame_, form) &&
                YieldUntil([&] { return view_->GetSize() == form && !ScrollBarsShown(); }));
    // The frame takes the keyboard, so a child's focus is real and the view scrolls to it; the
    // pointer keeps away, so no child it passes over lights up.
    wxUIActionSimulator().MouseMove(wxGetDisplaySize().x - 5, wxGetDisplaySize().y - 5);
    frame_->Raise();
    ASSERT_TRUE(YieldUntil([&] { return frame_->IsActive(); }));
    button->SetFocus();
    YieldFor(100ms);
    const wxImage whole = ShownForm();

    const struct {
        const char* scroll;
        std::function<void()> scrollAway;
    } ways[] = {
        {"by the operator", [&] { view_->Scroll(1000, 1000); }},
        {"to the focus",
         [&] {
             nearButton->SetFocus();
             YieldFor(20ms);
             button->SetFocus();
         }},
    };
    const struct {
        const char* size;
        wxSize client;
    } grownTo[] = {
        {"the form's size", form},
        {"beyond the form", form + wxSize(60, 50)},
        {"still below the form", form - wxSize(40, 30)},
    };
    for (const auto& way : ways) {
        for (const auto& grown : grownTo) {
            SCOPED_TRACE(testing::Message() << "scrolled " << way.scroll << ", grown to " << grown.size);
            ResizeFrameClient(wxSize(160, 120));
            way.scrollAway();
            ASSERT_TRUE(YieldUntil([&] { return ScrolledBy().x > 0 && ScrolledBy().y > 0; }));
            YieldFor(50ms);
            children_.ExpectShownMovedBy(0, 0, ScrolledBy());

            ResizeFrameClient(grown.client);
            const wxSize layout(std::max(grown.client.x, form.x), std::max(grown.client.y, form.y));
            if (grown.client.x < form.x) {
                EXPECT_TRUE(HorizontalBarShown());
                EXPECT_TRUE(VerticalBarShown());
                // Scrolled as far as the form goes, not beyond it (but for the rest of a scroll step).
                EXPECT_LE(ScrolledBy().x, form.x - view_->GetClientSize().x + scrollStep);
                EXPECT_LE(ScrolledBy().y, form.y - view_->GetClientSize().y + scrollStep);
            } else {
                EXPECT_TRUE(YieldUntil(
                    [&] { return !ScrollBarsShown() && view_->GetClientSize() == view_->GetSize(); }));
                EXPECT_EQ(ScrolledBy(), wxPoint(0, 0));
            }
            YieldFor(100ms);
            children_.ExpectShownMovedBy(layout.x - form.x, layout.y - form.y, ScrolledBy());
            if (grown.client == form) {
                EXPECT_TRUE(YieldUntil([&] { return SameImage(ShownForm(), whole); }, 3s))
                    << "the form is not painted as it was";
            }
            ResizeFrameClient(form);
        }
    }
}
