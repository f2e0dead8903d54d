/*
 * Tests a keyed store of raw resource bytes, the scoped switch that decides which store lookups go
 * to, and the image loader that reads from whichever store is current. Entries are keyed by type
 * and signed id, and adding an existing key replaces its bytes. A scope object makes a module
 * current for its lifetime and puts the previous one back on exit, so the program module is
 * current outside every scope.
 */
#include "resources/ResourceModule.h"
#include "resources/ResourceImage.h"
#include "resources/ScopedResourceModule.h"

#include <gtest/gtest.h>
#include <wx/colour.h>

namespace {

// Turns a brace list into a vector so test data and the compared values share one type.
std::vector<unsigned char> Bytes(std::initializer_list<unsigned char> bytes) {
    return bytes;
}

} // namespace

TEST(ResourceModule, FindsByTypeAndIdAndReplacesASecondEntry) {
    CResourceModule module;
    module.Add(ResourceType::Bitmap, 7, Bytes({1, 2, 3}));
    module.Add(ResourceType::Icon, 7, Bytes({9}));
    // The same id under another type, and the negated id, must each be a separate key.
    module.Add(ResourceType::Bitmap, -7, Bytes({4}));

    const auto bitmap = module.Find(ResourceType::Bitmap, 7);
    ASSERT_TRUE(bitmap.has_value());
    EXPECT_EQ(std::vector<unsigned char>(bitmap->begin(), bitmap->end()), Bytes({1, 2, 3}));
    EXPECT_EQ(module.Find(ResourceType::Icon, 7)->size(), 1u);
    EXPECT_EQ(module.Find(ResourceType::Bitmap, -7)->front(), 4);
    EXPECT_FALSE(module.Find(ResourceType::Icon, 8).has_value());

    // Adding under an existing key replaces the entry, so the size goes from 3 to 2.
    module.Add(ResourceType::Bitmap, 7, Bytes({5, 6}));
    EXPECT_EQ(module.Find(ResourceType::Bitmap, 7)->size(), 2u);
}

TEST(ResourceModule, ScopesSwapTheCurrentModuleAndRestoreIt) {
    EXPECT_EQ(&CurrentResourceModule(), &ProgramResourceModule());
    CResourceModule outer;
    CResourceModule inner;
    {
        CScopedResourceModule outerScope(outer);
        EXPECT_EQ(&CurrentResourceModule(), &outer);
        {
            CScopedResourceModule innerScope(inner);
            EXPECT_EQ(&CurrentResourceModule(), &inner);
            // The program's bitmaps are out of reach while a fixture module is current.
            EXPECT_FALSE(LoadResourceImage(ResourceType::Bitmap, 128).IsOk());
        }
        // Leaving the inner scope restores the outer module, not the program one: scopes nest like
        // a stack.
        EXPECT_EQ(&CurrentResourceModule(), &outer);
    }
    EXPECT_EQ(&CurrentResourceModule(), &ProgramResourceModule());
}

TEST(ResourceModule, ShipsTheToolbarStripsWithTheirOwnKeyColours) {
    const wxImage normal = LoadResourceImage(ResourceType::Bitmap, 128);
    const wxImage disabled = LoadResourceImage(ResourceType::Bitmap, 199);
    ASSERT_TRUE(normal.IsOk());
    ASSERT_TRUE(disabled.IsOk());
    for (const wxImage* strip : {&normal, &disabled}) {
        // 264 by 24 holds eleven 24-pixel images side by side.
        EXPECT_EQ(strip->GetSize(), wxSize(264, 24));
    }
    // Pixel (0, 23) is the bottom-left of a 24-high strip; the two strips differ there, so each
    // carries its own key colour.
    EXPECT_EQ(wxColour(normal.GetRed(0, 23), normal.GetGreen(0, 23), normal.GetBlue(0, 23)),
              wxColour(192, 192, 192));
    EXPECT_NE(wxColour(disabled.GetRed(0, 23), disabled.GetGreen(0, 23), disabled.GetBlue(0, 23)),
              wxColour(192, 192, 192));
}

TEST(ResourceModule, ADamagedOrMissingImageLoadsAsNotOk) {
    CResourceModule fixtures;
    // The data starts with a BMP signature but stops after three more bytes, so decoding must
    // fail; id 2 is never added at all.
    fixtures.Add(ResourceType::Bitmap, 1, Bytes({'B', 'M', 0, 1, 2}));
    CScopedResourceModule scope(fixtures);
    EXPECT_FALSE(LoadResourceImage(ResourceType::Bitmap, 1).IsOk());
    EXPECT_FALSE(LoadResourceImage(ResourceType::Bitmap, 2).IsOk());
}
