/*
 * Tests a toolbar that reads strips of side-by-side images from the current resource module and
 * gives each button one image, in button order, making each strip's key colour transparent. The
 * fixture draws synthetic strips, encodes them as BMP bytes, registers them in its own module and
 * makes that module current through a scoped module. It then checks the tools' bitmaps and the
 * pixels on screen. The strips hold four images for five buttons, so the last button always keeps
 * its placeholder.
 */
#include "controls/TrueColorToolBar.h"

#include "resources/ResourceModule.h"
#include "resources/ScopedResourceModule.h"
#include "tests/support/GuiTest.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/mstream.h>

#include <cstring>

using namespace testing_support;
using namespace std::chrono_literals;

namespace {

// Edge in pixels of each strip image and of each tool bitmap.
constexpr int side = 24;
const wxColour normalKey(192, 192, 192);
// Differs from normalKey, so a disabled strip shows whether each strip is masked by its own key.
const wxColour disabledKey(255, 0, 255);
// Matches no strip colour and no key, so it shows that a tool was left untouched.
const wxColour placeholder(10, 10, 10);
// Ids in the fixture module; missing is never added, so loading it fails.
enum : int { normalStrip = 300, hotStrip = 301, disabledStrip = 302, topDownStrip = 303, missing = 399 };
// Tool ids in toolbar order; a separator sits after the second.
const int toolIds[] = {101, 102, 103, 104, 105};

// The green channel goes 0, 40, 80, 120 for images 0 to 3, so every image has a colour of its own
// that differs from both keys.
wxColour NormalColour(int image) {
    return wxColour(200, static_cast<unsigned char>(40 * image), 0);
}
wxColour DisabledColour(int image) {
    return wxColour(0, static_cast<unsigned char>(40 * image), 200);
}

// `count` images side by side, each of its own colour, with `key` at the bottom-left pixel and
// along the image's diagonal, and pixels one step off `normalKey` in the top-right corner.
wxImage Strip(int count, const wxColour& key, wxColour (*colourOf)(int)) {
    // Four images give a 96 by 24 strip.
    wxImage strip(side * count, side);
    for (int image = 0; image < count; ++image) {
        const int left = image * side;
        strip.SetRGB(wxRect(left, 0, side, side), colourOf(image).Red(), colourOf(image).Green(),
                     colourOf(image).Blue());
        for (int i = 0; i < side; ++i) {
            // The diagonal runs from (left, 23) to (left + 23, 0). At i = 0 it sets the
            // bottom-left pixel, where the key is read.
            strip.SetRGB(left + i, side - 1 - i, key.Red(), key.Green(), key.Blue());
        }
        // The pixel at i = 23 is overwritten here with a colour one step off the key, which must
        // stay opaque because matching is exact.
        strip.SetRGB(left + side - 1, 0, 192, 192, 191);
        // In the disabled strip this grey is not the key, so it stays opaque there.
        strip.SetRGB(left + side - 2, 0, 192, 192, 192);
    }
    return strip;
}

std::vector<unsigned char> AsBmp(const wxImage& image) {
    wxMemoryOutputStream stream;
    // wx writes the rows bottom-up.
    EXPECT_TRUE(image.SaveFile(stream, wxBITMAP_TYPE_BMP));
    std::vector<unsigned char> bytes(stream.GetSize());
    stream.CopyTo(bytes.data(), bytes.size());
    return bytes;
}

// A 24-bit BMP stored top row first (negative height), written by hand since wx writes
// bottom-up only.
std::vector<unsigned char> AsTopDownBmp(const wxImage& image) {
    const int width = image.GetWidth();
    const int height = image.GetHeight();
    // Rows are padded to a multiple of 4 bytes; for example, a width of 5 gives 15 bytes, padded
    // to 16.
    const int stride = (width * 3 + 3) / 4 * 4;
    // 54 bytes of headers come before the pixels: a 14-byte file header and a 40-byte info header.
    std::vector<unsigned char> bytes(54 + static_cast<size_t>(stride * height), 0);
    auto put32 = [&](size_t at, int32_t value) { std::memcpy(&bytes[at], &value, 4); };
    bytes[0] = 'B';
    bytes[1] = 'M';
    put32(2, static_cast<int32_t>(bytes.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, width);
    // A negative height marks the rows as stored top row first.
    put32(22, -height);
    bytes[26] = 1;
    bytes[28] = 24;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            unsigned char* pixel = &bytes[54 + static_cast<size_t>(y * stride + x * 3)];
            // BMP stores each pixel as blue, green, red.
            pixel[0] = image.GetBlue(x, y);
            pixel[1] = image.GetGreen(x, y);
            pixel[2] = image.GetRed(x, y);
        }
    }
    return bytes;
}

wxBitmap Placeholder() {
    wxImage plain(side, side);
    plain.SetRGB(wxRect(0, 0, side, side), placeholder.Red(), placeholder.Green(), placeholder.Blue());
    return wxBitmap(plain);
}

// Samples (12, 8). Since 12 + 8 = 20 is not 23, the point is off the key diagonal and below the
// top row, so it reads the image's own colour.
wxColour CentreOf(const wxBitmap& bitmap) {
    const wxImage image = bitmap.ConvertToImage();
    return wxColour(image.GetRed(side / 2, side / 3), image.GetGreen(side / 2, side / 3),
                    image.GetBlue(side / 2, side / 3));
}

// A frame with the toolbar: five buttons with a plain placeholder image, a separator after the
// second. The fixture strips have four images, one fewer than there are buttons.
class TrueColorToolBarTest : public testing::Test {
protected:
    // scope_ is built right after fixtures_, so the fixture module is already current when these
    // entries are added and stays current for the whole test.
    TrueColorToolBarTest() {
        fixtures_.Add(ResourceType::Bitmap, normalStrip, AsBmp(Strip(4, normalKey, NormalColour)));
        // The same pixels as the normal strip; only the id differs.
        fixtures_.Add(ResourceType::Bitmap, hotStrip, AsBmp(Strip(4, normalKey, NormalColour)));
        fixtures_.Add(ResourceType::Bitmap, disabledStrip, AsBmp(Strip(4, disabledKey, DisabledColour)));
        fixtures_.Add(ResourceType::Bitmap, topDownStrip, AsTopDownBmp(Strip(4, normalKey, NormalColour)));

        frame_ = new wxFrame(nullptr, wxID_ANY, "toolbar", wxPoint(30, 30), wxSize(400, 200));
        // The frame owns the toolbar; destroying the frame deletes it.
        toolBar_ = new CTrueColorToolBar(frame_, wxID_ANY);
        toolBar_->SetToolBitmapSize(wxSize(side, side));
        for (const int id : toolIds) {
            toolBar_->AddTool(id, "tool", Placeholder());
            // The separator takes a tool position but no image, so images 0 to 3 go to buttons 101
            // to 104.
            if (id == 102) {
                toolBar_->AddSeparator();
            }
        }
        toolBar_->Realize();
        frame_->SetToolBar(toolBar_);
    }
    // Destroy also takes the toolbar down with the frame.
    ~TrueColorToolBarTest() override { frame_->Destroy(); }

    wxBitmap Normal(int id) const { return toolBar_->FindById(id)->GetNormalBitmap(); }
    wxBitmap Disabled(int id) const { return toolBar_->FindById(id)->GetDisabledBitmap(); }

    // The images the tools show: the strip's for the first four buttons, in order, none for
    // the fifth.
    void ExpectNormalImagesInstalled(bool installed) const {
        for (int image = 0; image < 4; ++image) {
            EXPECT_EQ(CentreOf(Normal(toolIds[image])), installed ? NormalColour(image) : placeholder)
                << "tool " << toolIds[image];
        }
        EXPECT_EQ(CentreOf(Normal(toolIds[4])), placeholder);
    }
    void ExpectDisabledImagesInstalled(bool installed) const {
        for (int image = 0; image < 4; ++image) {
            const wxBitmap disabled = Disabled(toolIds[image]);
            // The check passes for "not installed" whether the disabled bitmap is missing or shows
            // some other colour.
            EXPECT_EQ(disabled.IsOk() && CentreOf(disabled) == DisabledColour(image), installed)
                << "tool " << toolIds[image];
        }
        // There is no fifth image, so the fifth button never gets a disabled bitmap.
        EXPECT_FALSE(Disabled(toolIds[4]).IsOk());
    }

    CResourceModule fixtures_;
    CScopedResourceModule scope_{fixtures_};
    wxFrame* frame_;
    CTrueColorToolBar* toolBar_;
};

// Exactly the pixels of image `index` of `strip` that have the key colour are transparent.
void ExpectMaskedExactlyAtTheKey(const wxBitmap& bitmap, const wxImage& strip, int index,
                                 const wxColour& key) {
    const wxImage image = bitmap.ConvertToImage();
    ASSERT_EQ(image.GetSize(), wxSize(side, side));
    // keyPixels > 0 keeps the check from passing when there is nothing to compare.
    int keyPixels = 0;
    int wrong = 0;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            // Image 2, for example, starts at strip x = 48.
            const int stripX = index * side + x;
            const bool isKey =
                wxColour(strip.GetRed(stripX, y), strip.GetGreen(stripX, y), strip.GetBlue(stripX, y)) == key;
            keyPixels += isKey ? 1 : 0;
            // Counts every pixel whose transparency disagrees with whether the strip pixel equals
            // the key.
            wrong += image.IsTransparent(x, y) != isKey ? 1 : 0;
        }
    }
    EXPECT_GT(keyPixels, 0);
    EXPECT_EQ(wrong, 0);
}

} // namespace

TEST_F(TrueColorToolBarTest, EachButtonGetsItsImageInToolOrderWithItsStripsKeyMasked) {
    // Hot id 0 means no hot strip.
    ASSERT_TRUE(toolBar_->LoadTrueColorImages(side, normalStrip, 0, disabledStrip));
    ExpectNormalImagesInstalled(true);
    ExpectDisabledImagesInstalled(true);
    for (int image = 0; image < 4; ++image) {
        SCOPED_TRACE(image);
        // (192,192,191) and, in the disabled strip, (192,192,192) itself stay opaque.
        ExpectMaskedExactlyAtTheKey(Normal(toolIds[image]), Strip(4, normalKey, NormalColour), image,
                                    normalKey);
        ExpectMaskedExactlyAtTheKey(Disabled(toolIds[image]), Strip(4, disabledKey, DisabledColour), image,
                                    disabledKey);
    }
}

TEST_F(TrueColorToolBarTest, ATopDownStripTakesTheSameBottomLeftKey) {
    // Disabled id 0 means no disabled images, only normal ones.
    ASSERT_TRUE(toolBar_->LoadTrueColorImages(side, topDownStrip, 0, 0));
    ExpectNormalImagesInstalled(true);
    ExpectDisabledImagesInstalled(false);
    // Compared against the bottom-up strip: the pixels are the same whichever row order was
    // stored.
    ExpectMaskedExactlyAtTheKey(Normal(toolIds[1]), Strip(4, normalKey, NormalColour), 1, normalKey);
}

TEST_F(TrueColorToolBarTest, StepsStopAtTheFirstFailureAndEarlierImagesStay) {
    struct Case {
        const char* what;
        int buttonWidth, normal, hot, disabled;
        bool result, normalInstalled, disabledInstalled;
    };
    // The cases show the order normal, then hot, then disabled. A missing hot strip leaves the
    // normal images installed and the disabled ones not. A width of 0, or 97 against a 96-wide
    // strip, fails before anything is installed.
    const Case cases[] = {
        {"normal missing", side, missing, 0, disabledStrip, false, false, false},
        {"disabled missing", side, normalStrip, 0, missing, false, true, false},
        {"hot missing", side, normalStrip, missing, disabledStrip, false, true, false},
        {"hot checked, not installed", side, normalStrip, hotStrip, disabledStrip, true, true, true},
        {"no hot, no disabled", side, normalStrip, 0, 0, true, true, false},
        {"button width 0", 0, normalStrip, 0, disabledStrip, false, false, false},
        {"button wider than the strip", 4 * side + 1, normalStrip, 0, disabledStrip, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from the placeholder images.
        for (const int id : toolIds) {
            toolBar_->SetToolNormalBitmap(id, Placeholder());
            toolBar_->SetToolDisabledBitmap(id, wxNullBitmap);
        }
        EXPECT_EQ(toolBar_->LoadTrueColorImages(c.buttonWidth, c.normal, c.hot, c.disabled), c.result);
        ExpectNormalImagesInstalled(c.normalInstalled);
        ExpectDisabledImagesInstalled(c.disabledInstalled);
    }
}

TEST_F(TrueColorToolBarTest, TheShippedStripsFillElevenButtons) {
    // A nested scope makes the program module current on top of the fixture module.
    CScopedResourceModule program(ProgramResourceModule());
    // Six more buttons make eleven, the 264 / 24 images of the program strips.
    for (int id = 106; id <= 111; ++id) {
        toolBar_->AddTool(id, "tool", Placeholder());
    }
    toolBar_->Realize();
    ASSERT_TRUE(toolBar_->LoadTrueColorImages(side, 128, 0, 199));
    for (size_t position = 0; position < toolBar_->GetToolsCount(); ++position) {
        const wxToolBarToolBase* tool = toolBar_->GetToolByPos(static_cast<int>(position));
        // Separators get no images, so only buttons are checked.
        if (tool->IsButton()) {
            EXPECT_TRUE(tool->GetDisabledBitmap().IsOk()) << tool->GetId();
            EXPECT_TRUE(tool->GetNormalBitmap().ConvertToImage().HasMask()) << tool->GetId();
        }
    }
}

TEST_F(TrueColorToolBarTest, ADisabledToolShowsTheDisabledStripOnScreen) {
    ASSERT_TRUE(toolBar_->LoadTrueColorImages(side, normalStrip, 0, disabledStrip));
    // Tool 103 is the third button and takes image 2.
    toolBar_->EnableTool(103, false);
    frame_->Show();
    ASSERT_TRUE(WaitUntilShown(*frame_));
    YieldFor(100ms);
    const wxImage screen = ScreenPixels(wxRect(toolBar_->GetScreenPosition(), toolBar_->GetSize()));
    // More than 192 of the 576 pixels of one image; the disabled image replaces the normal one
    // rather than being drawn beside it.
    EXPECT_GT(CountPixels(screen, DisabledColour(2)), side * side / 3);
    EXPECT_EQ(CountPixels(screen, NormalColour(2)), 0);
    EXPECT_GT(CountPixels(screen, NormalColour(1)), side * side / 3);
    EXPECT_EQ(CountPixels(screen, DisabledColour(1)), 0);
}
