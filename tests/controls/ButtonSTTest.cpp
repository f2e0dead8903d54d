/*
 * Tests CButtonST in two ways. Most tests render one DrawState into a memory bitmap and check
 * pixel colours on the edges and the bounding boxes of icon and text ink. Others drive a shown
 * frame with simulated mouse and key input and poll until clicks, hover and focus settle. The
 * fixture records every button event's integer in clicks_, so click counts and check states can be
 * read back. Separate tests cover the greyed and darkened icon copies and loading icons by
 * resource number.
 */
#include "controls/ButtonST.h"
#include "tests/support/GuiTest.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/uiaction.h>

using namespace testing_support;
using namespace std::chrono_literals;

namespace {

// Used to pick this button's events out of everything the panel receives.
constexpr int kButtonId = 1100;

wxColour System(wxSystemColour index) {
    return wxSystemSettings::GetColour(index);
}

// Reads only the colour channels. Alpha and mask are ignored.
wxColour PixelAt(const wxImage& image, int x, int y) {
    return {image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)};
}

// The bounding box of the pixels inside `area` for which `ink` holds.
template <typename Ink>
wxRect InkBox(const wxImage& image, const wxRect& area, Ink ink) {
    // An empty rectangle means no pixel matched, and the tests use that as "no ink here".
    wxRect box;
    // GetBottom() + 1 and GetRight() + 1 make the loops cover the last row and column of `area`.
    for (int y = area.y; y < area.GetBottom() + 1; ++y) {
        for (int x = area.x; x < area.GetRight() + 1; ++x) {
            if (ink(PixelAt(image, x, y))) {
                // The first matching pixel starts the box, and each later one widens it by union.
                box = box.IsEmpty() ? wxRect(x, y, 1, 1) : box.Union(wxRect(x, y, 1, 1));
            }
        }
    }
    return box;
}

wxRect Moved(wxRect rect, int dx, int dy) {
    rect.Offset(dx, dy);
    return rect;
}

// Matches the solid red test icon, but not face, shadow, highlight or dark text.
bool IsRed(const wxColour& colour) {
    return colour.Red() > 200 && colour.Green() < 60 && colour.Blue() < 60;
}
// Text pixels: clearly darker than the face.
bool IsDark(const wxColour& colour) {
    // A pixel counts as text if even its brightest channel is below 150.
    return std::max({colour.Red(), colour.Green(), colour.Blue()}) < 150;
}

// Makes a square bitmap of one colour with no alpha or mask, 16x16 unless told otherwise.
wxBitmap SolidBitmap(const wxColour& colour, int size = 16) {
    wxImage image(size, size);
    image.SetRGB(wxRect(0, 0, size, size), colour.Red(), colour.Green(), colour.Blue());
    return wxBitmap(image);
}

// A frame with a panel holding a check box, the button and another check box, in tab order.
class ButtonTest : public testing::Test {
protected:
    // `style` is passed straight to the button, and CheckButtonTest uses it to make a check
    // button.
    explicit ButtonTest(long style = 0) {
        frame_ = new wxFrame(nullptr, wxID_ANY, "buttons", wxPoint(30, 30), wxSize(300, 200));
        auto* panel = new wxPanel(frame_);
        before_ = new wxCheckBox(panel, wxID_ANY, "Enable", wxPoint(10, 10));
        button_ = new CButtonST(panel, kButtonId, "&Insert", wxPoint(10, 50), wxSize(100, 30), style);
        after_ = new wxCheckBox(panel, wxID_ANY, "After", wxPoint(10, 100));
        // The handler is bound on the panel, so it receives the button's command events after they
        // pass up from the button. It records GetInt() for each one.
        panel->Bind(wxEVT_BUTTON, [this](wxCommandEvent& event) {
            if (event.GetId() == kButtonId) {
                clicks_.push_back(event.GetInt());
            }
        });
        // The frame must be on screen before tests read screen pixels or send input to it.
        frame_->Show();
        WaitUntilShown(*frame_);
    }
    // Destroy lets wx delete the frame and its children at a safe point.
    ~ButtonTest() override { frame_->Destroy(); }

    // Draws straight into a 24-bit bitmap of the client size, with no window paint involved, so
    // each state can be rendered on demand.
    wxImage Render(const CButtonST::DrawState& state) {
        wxBitmap bitmap(button_->GetClientSize(), 24);
        wxMemoryDC dc(bitmap);
        button_->DrawButton(dc, state);
        // The bitmap is deselected from the DC before it is converted to an image.
        dc.SelectObject(wxNullBitmap);
        return bitmap.ConvertToImage();
    }

    // The button's client area is 100x30, so (50, 15) is its middle.
    wxPoint Centre() const { return ScreenRectOfClient(*button_).GetPosition() + wxPoint(50, 15); }
    // This point is 50 pixels right of the button, still over the panel.
    wxPoint Outside() const { return ScreenRectOfClient(*button_).GetPosition() + wxPoint(150, 15); }
    // The top row at x 20, read back from the screen, shows which frame the button drew last.
    wxColour ScreenTopEdge() const {
        return ScreenPixel(ScreenRectOfClient(*button_).GetPosition() + wxPoint(20, 0));
    }

    wxFrame* frame_;
    wxCheckBox* before_;
    CButtonST* button_;
    wxCheckBox* after_;
    std::vector<int> clicks_;
    wxUIActionSimulator input_;
};

// A flat button draws no frame at rest, a raised frame when hovered and a sunken one when pressed.
// Pressing also offsets its content.
TEST_F(ButtonTest, FlatLookByState) {
    button_->SetIconHandles(SolidBitmap(*wxRED), std::nullopt);
    const wxColour face = System(wxSYS_COLOUR_BTNFACE);
    const wxColour highlight = System(wxSYS_COLOUR_BTNHIGHLIGHT);
    const wxColour shadow = System(wxSYS_COLOUR_BTNSHADOW);
    // Two pixels in from every side of the 100x30 client, so frame lines never count as icon or
    // text ink.
    const wxRect inside(2, 2, 96, 26);

    const wxImage rest = Render({});
    // The midpoints of the top, left, bottom and right edges.
    for (const wxPoint edge : {wxPoint(20, 0), wxPoint(0, 15), wxPoint(20, 29), wxPoint(99, 15)}) {
        EXPECT_EQ(PixelAt(rest, edge.x, edge.y), face) << edge.x << "," << edge.y;
    }
    const wxRect restIcon = InkBox(rest, inside, IsRed);
    // The 16-pixel icon sits centred on the 30-pixel height: (30 - 16) / 2 = 7.
    EXPECT_EQ(restIcon, wxRect(3, 7, 16, 16));
    const wxRect restText = InkBox(rest, inside, IsDark);
    ASSERT_FALSE(restText.IsEmpty());
    // The caption is drawn to the right of the icon, with no overlap.
    EXPECT_GT(restText.x, restIcon.GetRight());

    // Hovered: highlight on the top and left edges, shadow on the bottom and right.
    const wxImage hover = Render({.hover = true});
    EXPECT_EQ(PixelAt(hover, 20, 0), highlight);
    EXPECT_EQ(PixelAt(hover, 0, 15), highlight);
    EXPECT_EQ(PixelAt(hover, 20, 29), shadow);
    EXPECT_EQ(PixelAt(hover, 99, 15), shadow);

    // Pressed inverts the hover frame, and by default both icon and text move one pixel right and
    // one down.
    const wxImage pressed = Render({.pressed = true});
    EXPECT_EQ(PixelAt(pressed, 20, 0), shadow);
    EXPECT_EQ(PixelAt(pressed, 0, 15), shadow);
    EXPECT_EQ(PixelAt(pressed, 20, 29), highlight);
    EXPECT_EQ(InkBox(pressed, inside, IsRed), Moved(restIcon, 1, 1));
    EXPECT_EQ(InkBox(pressed, inside, IsDark), Moved(restText, 1, 1));

    // A bad offset style changes nothing; style 1 moves by (0, 2).
    EXPECT_EQ(button_->SetPressedOffset(2), CButtonST::kBadPressedOffsetStyle);
    // The rejected style leaves the default (1, 1) offset in place.
    EXPECT_EQ(InkBox(Render({.pressed = true}), inside, IsRed), Moved(restIcon, 1, 1));
    EXPECT_EQ(button_->SetPressedOffset(1), CButtonST::kOk);
    EXPECT_EQ(InkBox(Render({.pressed = true}), inside, IsRed), Moved(restIcon, 0, 2));

    // Disabled: the caption embossed, a light copy below and right of shadow-coloured text, and
    // nothing as dark as the caption's own colour.
    const wxImage disabled = Render({.disabled = true});
    // The disabled caption has no pixel as dark as normal text. It is drawn only in the shadow and
    // highlight colours.
    EXPECT_TRUE(InkBox(disabled, inside, IsDark).IsEmpty());
    const wxRect shadowText = InkBox(disabled, inside, [&](const wxColour& c) { return c == shadow; });
    EXPECT_FALSE(shadowText.IsEmpty());
    const wxRect lightText = InkBox(disabled, inside, [&](const wxColour& c) { return c == highlight; });
    ASSERT_FALSE(lightText.IsEmpty());
    // The highlight copy reaches further down and right than the shadow copy, which gives the
    // embossed look.
    EXPECT_GT(lightText.GetBottom(), shadowText.GetBottom());
    EXPECT_GT(lightText.GetRight(), shadowText.GetRight());
}

// Without the flat style, a normal button rests with a raised frame, and the default button gets a
// black outline on all four edges.
TEST_F(ButtonTest, NonFlatLookFramesTheDefaultButtonInBlack) {
    button_->SetFlatStyle(false);
    // Render is called afresh for each check. The result depends only on the button's present
    // settings.
    EXPECT_NE(PixelAt(Render({}), 20, 0), *wxBLACK);
    EXPECT_EQ(PixelAt(Render({}), 20, 0), System(wxSYS_COLOUR_BTNHIGHLIGHT));
    button_->SetDefaultButton(true);
    const wxImage framed = Render({});
    for (const wxPoint edge : {wxPoint(20, 0), wxPoint(0, 15), wxPoint(20, 29), wxPoint(99, 15)}) {
        EXPECT_EQ(PixelAt(framed, edge.x, edge.y), *wxBLACK) << edge.x << "," << edge.y;
    }
    // The flat look ignores the default mark.
    button_->SetFlatStyle(true);
    // Back in the flat style, the resting edge is face again even though the default mark stays
    // set.
    EXPECT_EQ(PixelAt(Render({}), 20, 0), System(wxSYS_COLOUR_BTNFACE));
}

// Hover is tracked from real pointer moves, and every change is shown on screen.
TEST_F(ButtonTest, HoverFollowsThePointerAndIsRedrawn) {
    const wxColour face = System(wxSYS_COLOUR_BTNFACE);
    // The pointer starts outside, so the first hover comes from entering the button.
    input_.MouseMove(Outside());
    // YieldUntil keeps the event loop running until the condition holds or it gives up, and
    // returns whether it held.
    EXPECT_TRUE(YieldUntil([&] { return ScreenTopEdge() == face; }));
    input_.MouseMove(Centre());
    EXPECT_TRUE(YieldUntil([&] { return button_->IsHovered(); }));
    EXPECT_TRUE(YieldUntil([&] { return ScreenTopEdge() == System(wxSYS_COLOUR_BTNHIGHLIGHT); }));
    input_.MouseMove(Outside());
    EXPECT_TRUE(YieldUntil([&] { return !button_->IsHovered(); }));
    EXPECT_TRUE(YieldUntil([&] { return ScreenTopEdge() == face; }));

    // Disabling ends the hover at once.
    input_.MouseMove(Centre());
    ASSERT_TRUE(YieldUntil([&] { return button_->IsHovered(); }));
    button_->Disable();
    // This is checked without yielding: Disable clears the hover state itself.
    EXPECT_FALSE(button_->IsHovered());
}

// A click counts only if the press and the release both happen over the button. Keys also click
// the focused button.
TEST_F(ButtonTest, ClicksByMouseAndKeyboard) {
    // Pressed inside, released outside: no click.
    input_.MouseMove(Centre());
    input_.MouseDown();
    // The press is handled before the pointer leaves, so the release is the only thing that
    // happens outside.
    YieldFor(50ms);
    input_.MouseMove(Outside());
    input_.MouseUp();
    // A long wait, so a late click would still show up before the check.
    YieldFor(200ms);
    EXPECT_TRUE(clicks_.empty());

    input_.MouseMove(Centre());
    input_.MouseClick();
    EXPECT_TRUE(YieldUntil([&] { return clicks_.size() == 1; }));
    // A mouse click also gives the button the focus.
    EXPECT_TRUE(button_->HasFocus());

    // A double click is two clicks.
    input_.MouseDblClick();
    // The two presses of a double click add two to the one click before, for three in all.
    EXPECT_TRUE(YieldUntil([&] { return clicks_.size() == 3; }));
    // Waits again to make sure the double click produces nothing further.
    YieldFor(200ms);
    EXPECT_EQ(clicks_.size(), 3u);

    // With the pointer away from the button, any click below can only come from the key.
    input_.MouseMove(Outside());
    for (const int key : {int(WXK_SPACE), int(WXK_RETURN)}) {
        const size_t before = clicks_.size();
        button_->SetFocus();
        input_.Char(key);
        EXPECT_TRUE(YieldUntil([&] { return clicks_.size() == before + 1; })) << key;
        // Each key must give exactly one click, so the wait catches any second event from the same
        // key.
        YieldFor(100ms);
        EXPECT_EQ(clicks_.size(), before + 1) << key;
    }
}

// Disabling a focused button passes the focus on to the next control in tab order. If some other
// control has the focus, it keeps it.
TEST_F(ButtonTest, DisablingMovesTheFocusOnOnlyFromTheButton) {
    button_->SetFocus();
    ASSERT_TRUE(YieldUntil([&] { return button_->HasFocus(); }));
    button_->Disable();
    // On failure, prints the label of whatever window has the focus.
    EXPECT_TRUE(YieldUntil([&] { return after_->HasFocus(); }))
        << (wxWindow::FindFocus() ? wxWindow::FindFocus()->GetLabel() : wxString("none"));
    button_->Enable();

    // The operator unticks the box next to it, whose handler disables the button: the box
    // keeps the focus.
    before_->SetValue(true);
    // Bound after SetValue, so only the click below runs the handler, and the click unticks the
    // box.
    before_->Bind(wxEVT_CHECKBOX, [&](wxCommandEvent& event) { button_->Enable(event.IsChecked()); });
    // Clicks 8 pixels in from the check box's left edge, halfway down, which is on the box itself.
    input_.MouseMove(before_->GetScreenPosition() + wxPoint(8, before_->GetSize().y / 2));
    input_.MouseClick();
    ASSERT_TRUE(YieldUntil([&] { return !button_->IsEnabled(); }));
    YieldFor(100ms);
    // The short wait lets any deferred move of the focus happen first.
    EXPECT_TRUE(before_->HasFocus());
}

class CheckButtonTest : public ButtonTest {
protected:
    // Same frame, but the button toggles a check state.
    CheckButtonTest() : ButtonTest(CButtonST::kCheckBox) {}
};

TEST_F(CheckButtonTest, ClicksToggleTheCheckState) {
    EXPECT_FALSE(button_->GetChecked());
    input_.MouseMove(Centre());
    input_.MouseClick();
    ASSERT_TRUE(YieldUntil([&] { return clicks_.size() == 1; }));
    EXPECT_TRUE(button_->GetChecked());
    input_.MouseClick();
    ASSERT_TRUE(YieldUntil([&] { return clicks_.size() == 2; }));
    EXPECT_FALSE(button_->GetChecked());
    // Each click's event carries the new check state: 1 after the first click, 0 after the second.
    EXPECT_EQ(clicks_, (std::vector<int>{1, 0}));
}

// Row 0 holds one colour per case, each with its own alpha. Row 1 is opaque black.
TEST(ButtonIcons, GreyAndDarkerCopiesKeepBlackAlphaAndMask) {
    struct Case {
        wxColour in;
        unsigned char grey;
        wxColour darker;
    };
    // Expected values per case. The darker column is three quarters of each channel, rounded down:
    // 255 gives 191 and 200 gives 150. (1, 1, 1) is expected to go to 0 in both copies.
    const Case cases[] = {
        {wxColour(255, 0, 0), 76, wxColour(191, 0, 0)},
        {wxColour(0, 255, 0), 149, wxColour(0, 191, 0)},
        {wxColour(0, 0, 255), 29, wxColour(0, 0, 191)},
        {wxColour(0, 0, 0), 0, wxColour(0, 0, 0)},
        {wxColour(200, 200, 200), 200, wxColour(150, 150, 150)},
        {wxColour(1, 1, 1), 0, wxColour(0, 0, 0)},
    };
    wxImage image(static_cast<int>(std::size(cases)), 2);
    image.InitAlpha();
    for (int x = 0; x < image.GetWidth(); ++x) {
        const wxColour& in = cases[x].in;
        image.SetRGB(x, 0, in.Red(), in.Green(), in.Blue());
        image.SetAlpha(x, 0, static_cast<unsigned char>(10 + x));
        image.SetRGB(x, 1, 0, 0, 0);
        image.SetAlpha(x, 1, 255);
    }
    // Both copies are made from the same source bitmap.
    const wxImage grey = CButtonST::CreateGrayscaleIcon(wxBitmap(image)).ConvertToImage();
    const wxImage darker = CButtonST::CreateDarkerIcon(wxBitmap(image)).ConvertToImage();
    ASSERT_TRUE(grey.HasAlpha());
    ASSERT_TRUE(darker.HasAlpha());
    for (int x = 0; x < image.GetWidth(); ++x) {
        const unsigned char g = cases[x].grey;
        EXPECT_EQ(PixelAt(grey, x, 0), wxColour(g, g, g)) << x;
        EXPECT_EQ(PixelAt(darker, x, 0), cases[x].darker) << x;
        // The alpha is compared per column, so each case's own value 10 + x must survive
        // unchanged.
        EXPECT_EQ(grey.GetAlpha(x, 0), 10 + x);
        EXPECT_EQ(darker.GetAlpha(x, 0), 10 + x);
    }

    // A masked icon keeps its mask colour, so its transparent part stays transparent.
    wxImage masked(2, 1);
    // This pixel has the mask colour, so it is the transparent one.
    masked.SetRGB(0, 0, 255, 0, 255);
    masked.SetRGB(1, 0, 100, 100, 100);
    masked.SetMaskColour(255, 0, 255);
    // Greying would change the mask colour's pixel too, so the test checks the copy still marks
    // that pixel transparent.
    const wxImage greyMasked = CButtonST::CreateGrayscaleIcon(wxBitmap(masked)).ConvertToImage();
    ASSERT_TRUE(greyMasked.HasMask());
    EXPECT_TRUE(greyMasked.IsTransparent(0, 0));
    EXPECT_FALSE(greyMasked.IsTransparent(1, 0));
}

// Resource 189 exists. Loading it plain or greyed gives an icon.
TEST_F(ButtonTest, IconsFromTheResourceTable) {
    EXPECT_EQ(button_->SetIconResource(189, 0), CButtonST::kOk);
    EXPECT_TRUE(button_->HasIcon());
    EXPECT_EQ(button_->SetIconResource(189, CButtonST::kGrayIcon), CButtonST::kOk);
    EXPECT_TRUE(button_->HasIcon());
    // A missing resource draws no icon.
    EXPECT_EQ(button_->SetIconResource(9999, 0), CButtonST::kOk);
    // A resource number that does not exist still returns kOk, but leaves no icon at all.
    EXPECT_FALSE(button_->HasIcon());
    const wxImage plain = Render({});
    // The left 20 pixels, where the icon would be drawn, have no red.
    EXPECT_TRUE(InkBox(plain, wxRect(2, 2, 20, 26), IsRed).IsEmpty());
    // An icon that is not valid drops both.
    button_->SetIconResource(189, 0);
    // Icon 189 is set first, so this also shows that a failed set clears an icon that was already
    // there.
    EXPECT_EQ(button_->SetIconHandles(wxBitmap(), std::nullopt), CButtonST::kIconInfoFailed);
    EXPECT_FALSE(button_->HasIcon());
}

} // namespace
