/*
 * Tests CLabel by painting it into a white memory bitmap through Paint, and by reading its client
 * area back from the screen. A panel in a fixed, distinctive colour shows where a transparent
 * label lets the parent through. Simulated mouse and keys check links, focus and clicks.
 * RecordingOpener records the argument list of every open request, so the tests can see what a
 * link tried to open without opening anything. Every label is made at (10, 10) on the same panel
 * with black text, so IsDark finds its glyphs.
 */
#include "controls/Label.h"
#include "tests/support/GuiTest.h"
#include "tests/support/RecordingOpener.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

using namespace testing_support;
using namespace std::chrono_literals;

namespace {

// Notifications from a link label carry this id.
constexpr int kLabelId = 1200;
// Transparency tests look for exactly this colour on screen.
const wxColour kParentColour(200, 0, 200);

wxColour PixelAt(const wxImage& image, int x, int y) {
    return {image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)};
}

// Same as a bounding box over an area, but scans the whole image. It is empty when no pixel
// matches.
template <typename Ink>
wxRect InkBox(const wxImage& image, Ink ink) {
    wxRect box;
    for (int y = 0; y < image.GetHeight(); ++y) {
        for (int x = 0; x < image.GetWidth(); ++x) {
            if (ink(PixelAt(image, x, y))) {
                box = box.IsEmpty() ? wxRect(x, y, 1, 1) : box.Union(wxRect(x, y, 1, 1));
            }
        }
    }
    return box;
}

// Stricter than a plain darkness test: only near-black text pixels count.
bool IsDark(const wxColour& colour) {
    return std::max({colour.Red(), colour.Green(), colour.Blue()}) < 100;
}

wxRect Moved(wxRect rect, int dx, int dy) {
    rect.Offset(dx, dy);
    return rect;
}

// Text placement may round differently by a pixel, so each field is allowed a difference of one.
void ExpectNear(const wxRect& actual, const wxRect& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1) << "x";
    EXPECT_NEAR(actual.y, expected.y, 1) << "y";
    EXPECT_NEAR(actual.width, expected.width, 1) << "width";
    EXPECT_NEAR(actual.height, expected.height, 1) << "height";
}

// A frame whose panel paints itself in one colour, with labels made on it.
class LabelTest : public testing::Test {
protected:
    LabelTest() {
        frame_ = new wxFrame(nullptr, wxID_ANY, "labels", wxPoint(30, 30), wxSize(420, 320));
        panel_ = new wxPanel(frame_);
        panel_->SetBackgroundColour(kParentColour);
        frame_->Show();
        WaitUntilShown(*frame_);
    }
    ~LabelTest() override { frame_->Destroy(); }

    // New labels are not destroyed by the tests. They go away with the frame.
    CLabel* MakeLabel(const wxString& text, const wxSize& size, long style = 0) {
        auto* label = new CLabel(panel_, kLabelId, text, wxPoint(10, 10), size, style);
        // Black text, so the glyphs pass IsDark against white, face and the parent colour.
        label->SetTextColor(*wxBLACK);
        return label;
    }

    static wxImage Render(CLabel& label) {
        wxBitmap bitmap(label.GetClientSize(), 24);
        wxMemoryDC dc(bitmap);
        // A transparent label paints only its text.
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        // Paints the whole client rectangle in one call, so the image holds everything the label
        // draws.
        label.Paint(dc, wxRect(label.GetClientSize()));
        dc.SelectObject(wxNullBitmap);
        return bitmap.ConvertToImage();
    }

    // What the user sees of the label's client area right now.
    wxImage OnScreen(CLabel& label) { return ScreenPixels(ScreenRectOfClient(label)); }

    // Where the ink of `text` lies relative to its text box: drawn at the top left of a plain
    // label of the same font.
    wxRect InkInTextBox(const wxString& text) {
        // A wide label that does not wrap puts the text at its top left, so the ink box measures
        // the glyphs' offset within their text box.
        CLabel* plain = MakeLabel(text, wxSize(300, 60), CLabel::kLeftNoWordWrap);
        const wxRect ink = InkBox(Render(*plain), IsDark);
        plain->Destroy();
        return ink;
    }

    wxFrame* frame_;
    wxPanel* panel_;
};

TEST_F(LabelTest, GradientBandsInFixedPoint) {
    struct Case {
        int width;
        wxColour from;
        wxColour to;
    };
    const Case cases[] = {
        {300, wxColour(0, 200, 40), wxColour(255, 10, 40)},
        {40, wxColour(0, 200, 40), wxColour(255, 10, 40)},
        {100, wxColour(255, 255, 255), wxColour(0, 0, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        CLabel* label = MakeLabel("", wxSize(c.width, 10));
        label->SetBkColor(c.from, c.to, true);
        const wxImage image = Render(*label);
        // A label narrower than kGradientBands gets one band per column.
        const int bands = std::min(c.width, CLabel::kGradientBands);
        const auto expected = [&](int band) {
            const auto channel = [&](int from, int to) {
                // The step per band is computed once and truncated. For example, red from 0 to 255
                // over 40 bands steps by 65280 / 40 = 1632, so band 1 gets 1632 >> 8 = 6.
                return static_cast<unsigned char>((from * 256 + band * (((to - from) * 256) / bands)) >> 8);
            };
            return wxColour(channel(c.from.Red(), c.to.Red()), channel(c.from.Green(), c.to.Green()),
                            channel(c.from.Blue(), c.to.Blue()));
        };
        // The column index divided by the band width gives the band.
        const int bandWidth = c.width / bands;
        for (int x = 0; x < c.width; ++x) {
            // The top and bottom rows must match, so each band is uniform from top to bottom.
            ASSERT_EQ(PixelAt(image, x, 0), expected(x / bandWidth)) << "column " << x;
            ASSERT_EQ(PixelAt(image, x, 9), expected(x / bandWidth)) << "column " << x;
        }
        // Band 0 is the start colour exactly.
        EXPECT_EQ(PixelAt(image, 0, 5), c.from);
        label->Destroy();
    }
}

// The static-style flags choose the label's alignment and wrapping.
TEST_F(LabelTest, AlignmentFromTheStaticStyle) {
    const wxSize size(240, 80);
    const wxString text = "Dravik";
    const wxRect ink = InkInTextBox(text);
    CLabel* centred = MakeLabel(text, size, CLabel::kCenterImage);
    const wxSize extent = centred->GetTextExtent(text);
    // kCenterImage centres the text box both ways, so the ink should be offset from its plain
    // position by this box corner.
    const wxPoint box((size.x - extent.x) / 2, (size.y - extent.y) / 2);
    ExpectNear(InkBox(Render(*centred), IsDark), Moved(ink, box.x, box.y));

    // With a line break, centred across only: the lines start at the top.
    centred->SetText("Dravik\r\nDravik");
    // The label now has more than one line. Vertical centring drops, and each line stays centred
    // only across the width.
    const wxRect twoLines = InkBox(Render(*centred), IsDark);
    EXPECT_NEAR(twoLines.y, ink.y, 1);
    EXPECT_NEAR(twoLines.x, box.x + ink.x, 1);
    EXPECT_GT(twoLines.height, extent.y);

    CLabel* right = MakeLabel(text, size, CLabel::kRight);
    // The blank space after the last glyph inside the text box. Right alignment keeps it against
    // the edge: for example, extent 50 and ink right 47 give a gap of 2, so the ink should end at
    // 240 - 1 - 2 = 237.
    const int rightGap = extent.x - ink.GetRight() - 1;
    EXPECT_NEAR(InkBox(Render(*right), IsDark).GetRight(), size.x - 1 - rightGap, 1);

    // Word wrap by default, none with kLeftNoWordWrap.
    const wxString words = "one two three four five six";
    CLabel* wrapped = MakeLabel(words, wxSize(70, 200));
    const wxRect wrappedInk = InkBox(Render(*wrapped), IsDark);
    // Wrapped text stays inside the 70-pixel width and is taller than two lines.
    EXPECT_LE(wrappedInk.GetRight(), 70);
    EXPECT_GT(wrappedInk.height, 2 * extent.y);
    CLabel* single = MakeLabel(words, wxSize(70, 200), CLabel::kLeftNoWordWrap);
    // Unwrapped, the same words stay on one line, so the ink is less than a line high.
    EXPECT_LT(InkBox(Render(*single), IsDark).height, extent.y);
}

// A rotation of 90 turns the text to run upwards from the centre, and the 3D effect draws a
// highlight copy offset by one pixel.
TEST_F(LabelTest, RotatedAnd3DText) {
    CLabel* label = MakeLabel("Rotated", wxSize(200, 200));
    label->SetRotation(90, true);
    const wxRect rotated = InkBox(Render(*label), IsDark);
    ASSERT_FALSE(rotated.IsEmpty());
    // Upwards from the centre, on its baseline.
    EXPECT_GT(rotated.height, rotated.width);
    EXPECT_LT(rotated.GetBottom(), 100);
    EXPECT_GT(rotated.GetBottom(), 100 - 4);
    EXPECT_LE(rotated.x, 100);
    EXPECT_GE(rotated.GetRight(), 100 - 2);

    // The flat text here is the reference that the 3D copies are measured from.
    label->SetRotation(0, false);
    const wxRect flat = InkBox(Render(*label), IsDark);
    label->SetHighlightColor(*wxRED);
    const auto isRed = [](const wxColour& c) { return c.Red() > 150 && c.Green() < 100 && c.Blue() < 100; };
    // The second argument sets the direction of the copy: true puts the red copy one pixel down
    // and right, and false one pixel up and left.
    label->SetTextEffect3D(true, true);
    ExpectNear(InkBox(Render(*label), isRed), Moved(flat, 1, 1));
    label->SetTextEffect3D(true, false);
    ExpectNear(InkBox(Render(*label), isRed), Moved(flat, -1, -1));
}

// Text flashing hides and shows the text on a timer. When it stops, it causes no more paints.
TEST_F(LabelTest, TextFlashTogglesEveryHalfSecondAndStopsQuietly) {
    CLabel* label = MakeLabel("Flashing text", wxSize(200, 30));
    const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    // Flashing starts only once the text has been seen, so the first hidden frame counts as a
    // toggle.
    ASSERT_TRUE(YieldUntil([&] { return !InkBox(OnScreen(*label), IsDark).IsEmpty(); }));
    label->StartTextFlash(true);

    // Each toggle lies between the last poll that saw the old look and the first that saw the
    // new one; the polls themselves may be slow on a loaded machine.
    struct Toggle {
        // The last poll before the change was seen, and the first poll that saw it. The real
        // change lies between these two times.
        std::chrono::steady_clock::time_point lastBefore;
        std::chrono::steady_clock::time_point seen;
    };
    std::vector<Toggle> toggles;
    bool visible = true;
    bool hiddenShowsOnlyTheFace = true;
    const auto start = std::chrono::steady_clock::now();
    auto lastPoll = start;
    // Collects four toggles, waiting at most 6 seconds.
    while (toggles.size() < 4 && std::chrono::steady_clock::now() - start < 6s) {
        YieldFor(20ms);
        const wxImage screen = OnScreen(*label);
        const auto now = std::chrono::steady_clock::now();
        const bool nowVisible = !InkBox(screen, IsDark).IsEmpty();
        if (!nowVisible) {
            // Every hidden frame must show nothing but the button face: no ink and no stray
            // pixels.
            hiddenShowsOnlyTheFace = hiddenShowsOnlyTheFace &&
                                     InkBox(screen, [&](const wxColour& c) { return c != face; }).IsEmpty();
        }
        if (nowVisible != visible) {
            visible = nowVisible;
            toggles.push_back({lastPoll, now});
        }
        lastPoll = now;
    }
    ASSERT_EQ(toggles.size(), 4u);
    EXPECT_TRUE(hiddenShowsOnlyTheFace);
    for (size_t i = 1; i < toggles.size(); ++i) {
        // From the earlier toggle's last old poll to the later toggle's first new poll is the
        // longest the interval can have been. Requiring that span to be at least 400 ms fails only
        // if toggles were surely too quick, so slow polls alone cannot fail the test.
        EXPECT_GE(toggles[i].seen - toggles[i - 1].lastBefore, 400ms);
    }

    int paints = 0;
    // Skip keeps the label's own painting running while the lambda counts it.
    label->Bind(wxEVT_PAINT, [&](wxPaintEvent& event) {
        ++paints;
        event.Skip();
    });
    label->StartTextFlash(false);
    const bool stoppedVisible = !InkBox(OnScreen(*label), IsDark).IsEmpty();
    YieldFor(1200ms);
    // After stopping, the label must not repaint itself.
    EXPECT_EQ(paints, 0);
    // It stays hidden or shown, as it was at the moment flashing stopped.
    EXPECT_EQ(!InkBox(OnScreen(*label), IsDark).IsEmpty(), stoppedVisible);
    // The next paint shows the text.
    label->Refresh();
    EXPECT_TRUE(YieldUntil([&] { return !InkBox(OnScreen(*label), IsDark).IsEmpty(); }));
}

// A transparent label shows the parent's colour around its text. Text that shrinks must leave none
// of the old glyphs behind on screen.
TEST_F(LabelTest, TransparentLabelShowsItsParentAndLeavesNothingStale) {
    CLabel* label = MakeLabel("WWWWWWWWWW", wxSize(200, 30), CLabel::kLeftNoWordWrap);
    label->SetTransparent(true);
    const auto isParent = [](const wxColour& c) { return c == kParentColour; };
    ASSERT_TRUE(YieldUntil([&] { return !InkBox(OnScreen(*label), IsDark).IsEmpty(); }));
    const wxImage before = OnScreen(*label);
    const wxRect glyphs = InkBox(before, IsDark);
    // Both corners and a point just right of the glyphs, halfway down, show the parent.
    EXPECT_TRUE(isParent(PixelAt(before, 0, 0)));
    EXPECT_TRUE(isParent(PixelAt(before, 199, 29)));
    EXPECT_TRUE(isParent(PixelAt(before, glyphs.GetRight() + 2, glyphs.y + glyphs.height / 2)));

    label->SetText("i");
    const wxRect newGlyphs = InkBox(Render(*label), IsDark);
    // Right of the new text, where the old glyphs were, only the parent shows.
    const wxRect formerArea(newGlyphs.GetRight() + 2, 0, 200 - newGlyphs.GetRight() - 2, 30);
    EXPECT_TRUE(YieldUntil([&] {
        const wxImage after =
            ScreenPixels(Moved(formerArea, ScreenRectOfClient(*label).x, ScreenRectOfClient(*label).y));
        return InkBox(after, [&](const wxColour& c) { return !isParent(c); }).IsEmpty();
    }));

    // Opaque again: the button face covers the parent.
    label->SetTransparent(false);
    const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    // The top-left client pixel on screen becomes face once the label is opaque again.
    EXPECT_TRUE(YieldUntil([&] { return ScreenPixel(ScreenRectOfClient(*label).GetPosition()) == face; }));
}

// The text holds spaces, quotes and shell characters, and must reach the opener unchanged as one
// argument.
TEST_F(LabelTest, LinkClicksOpenTheTextOrNotifyTheParent) {
    RecordingOpener opener;
    const wxString address = "https://example.invalid/a page?q='x\"y';$(touch injected)";
    CLabel* label = MakeLabel(address, wxSize(380, 30), CLabel::kLeftNoWordWrap);
    std::vector<int> notifications;
    // Notifications are caught on the parent panel. Each must carry kLabelClickCode, and its id is
    // recorded.
    panel_->Bind(EVT_LABEL_CLICK, [&](wxCommandEvent& event) {
        EXPECT_EQ(event.GetInt(), CLabel::kLabelClickCode);
        notifications.push_back(event.GetId());
    });
    wxUIActionSimulator input;
    input.MouseMove(ScreenRectOfClient(*label).GetPosition() + wxPoint(20, 15));
    YieldFor(50ms);

    // Not a link: a click does nothing.
    input.MouseClick();
    // The long wait lets any late open or notification show up before the check.
    YieldFor(300ms);
    EXPECT_TRUE(opener.Calls().empty());
    EXPECT_TRUE(notifications.empty());

    // Link mode without notification opens the label's own text, passed as a single argument.
    label->SetLinkMode(true, false);
    input.MouseClick();
    EXPECT_TRUE(YieldUntil([&] { return !opener.Calls().empty(); }));
    EXPECT_EQ(opener.Calls(), (std::vector<std::vector<std::string>>{{address.utf8_string()}}));
    EXPECT_TRUE(notifications.empty());

    // With notification on, the click goes to the parent as an event, and nothing new is opened.
    label->SetLinkMode(true, true);
    input.MouseClick();
    EXPECT_TRUE(YieldUntil([&] { return !notifications.empty(); }));
    YieldFor(300ms);
    // Exactly one notification arrives, carrying the label's id.
    EXPECT_EQ(notifications, std::vector<int>{kLabelId});
    EXPECT_EQ(opener.Calls().size(), 1u);
}

// A label takes the focus only as a link, as a static text never does: Tab and a click pass a
// plain one by. Made a link while shown, Tab reaches it, and Return and Space open its text.
TEST_F(LabelTest, OnlyALinkTakesTheFocusAndItsKeysOpenIt) {
    // Two text controls surround the label in tab order, so the tests can watch where Tab goes.
    RecordingOpener opener;
    auto* before = new wxTextCtrl(panel_, wxID_ANY, "", wxPoint(10, 200));
    CLabel* label = MakeLabel("https://example.invalid/", wxSize(300, 30), CLabel::kLeftNoWordWrap);
    auto* after = new wxTextCtrl(panel_, wxID_ANY, "", wxPoint(10, 250));
    wxUIActionSimulator input;
    input.MouseMove(ScreenRectOfClient(*label).GetPosition() + wxPoint(20, 15));
    // Both helpers return whether the focus reached `window` before YieldUntil gave up.
    const auto focusOn = [](wxWindow* window) {
        window->SetFocus();
        return YieldUntil([&] { return wxWindow::FindFocus() == window; });
    };
    const auto tabTo = [&](wxWindow* window) {
        input.Char(WXK_TAB);
        return YieldUntil([&] { return wxWindow::FindFocus() == window; });
    };

    // The focus starts on `after`, so a click that moved the focus to the plain label would be
    // seen.
    ASSERT_TRUE(focusOn(after));
    input.MouseClick();
    YieldFor(300ms);
    EXPECT_EQ(wxWindow::FindFocus(), after) << "a click gave a plain label the focus";
    ASSERT_TRUE(focusOn(before));
    // Tab from `before` goes straight to `after`, passing the plain label.
    EXPECT_TRUE(tabTo(after)) << "Tab stopped at a plain label";

    label->SetLinkMode(true, false);
    // As the program is, between that and the operator's next key.
    wxTheApp->ProcessIdle();
    ASSERT_TRUE(focusOn(before));
    // Once the label is a link, Tab stops on it.
    ASSERT_TRUE(tabTo(label)) << "Tab passed the link by";
    input.Char(WXK_RETURN);
    EXPECT_TRUE(YieldUntil([&] { return opener.Calls().size() == 1; }));
    input.Char(WXK_SPACE);
    EXPECT_TRUE(YieldUntil([&] { return opener.Calls().size() == 2; }));
    // Return and Space each open the same text once.
    EXPECT_EQ(opener.Calls(), std::vector<std::vector<std::string>>(2, {"https://example.invalid/"}));
    EXPECT_TRUE(tabTo(after));
}

// The setters return the label itself, so calls chain, and the font setters change the label's
// font.
TEST_F(LabelTest, ColoursFontsAndPaintedFrames) {
    CLabel* label = MakeLabel("", wxSize(60, 20));
    // Weight 700 is bold, and turning bold off gives 400.
    CLabel& chained = label->SetBkColor(wxColour(0, 120, 0)).SetBold(true).SetItalic(true).SetPointSize(14);
    EXPECT_EQ(&chained, label);
    EXPECT_EQ(label->GetFont().GetNumericWeight(), 700);
    EXPECT_EQ(label->GetFont().GetStyle(), wxFONTSTYLE_ITALIC);
    EXPECT_EQ(label->GetFont().GetPointSize(), 14);
    label->SetBold(false).SetFaceName("DejaVu Serif", 0);
    EXPECT_EQ(label->GetFont().GetNumericWeight(), 400);
    EXPECT_EQ(label->GetFont().GetFaceName(), "DejaVu Serif");

    EXPECT_EQ(PixelAt(Render(*label), 0, 0), wxColour(0, 120, 0));
    label->SetBorder(true);
    // A border is one pixel of the window-frame colour, with the background starting at (1, 1).
    EXPECT_EQ(PixelAt(Render(*label), 0, 0), wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWFRAME));
    EXPECT_EQ(PixelAt(Render(*label), 1, 1), wxColour(0, 120, 0));
    label->SetBorder(false).SetStaticEdge(true);
    const wxImage edged = Render(*label);
    // A static edge is sunken: shadow at the top-left corner and highlight at the bottom-right.
    EXPECT_EQ(PixelAt(edged, 0, 0), wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW));
    EXPECT_EQ(PixelAt(edged, 59, 19), wxSystemSettings::GetColour(wxSYS_COLOUR_BTNHIGHLIGHT));
    EXPECT_EQ(PixelAt(edged, 30, 10), wxColour(0, 120, 0));
}

// The name in the plxmfc namespace and the global CLabel are one type.
TEST(LabelLibraryName, IsTheSameClass) {
    EXPECT_TRUE((std::is_same_v<plxmfc::CLabel, CLabel>));
}

} // namespace
