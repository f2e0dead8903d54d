/*
 * Checks CKeywordSet through its space-separated GetList text, HasPrefix and GetMatches, after
 * MakeSet has filled it with Add calls. The cases pin down several rules. Case-equal words are
 * stored once, in the spelling added first, and empty words are dropped. Order follows upper-case
 * folding. The list is rebuilt after Add and emptied by Clear. Matching works both with and
 * without case.
 */
#include "config_ui/script_editor/KeywordSet.h"

#include <gtest/gtest.h>

namespace {

// Words are added in the order given, so a test's order decides which of two case-equal spellings
// the set keeps.
CKeywordSet MakeSet(std::initializer_list<const char*> words) {
    CKeywordSet set;
    for (const char* word : words) {
        set.Add(word);
    }
    return set;
}

} // namespace

TEST(KeywordSet, KeepsTheFirstSpellingOfCaseEqualWordsAndIgnoresEmptyOnes) {
    CKeywordSet set = MakeSet({"long", "delete", "", "Delete", "DOUBLE", "double", "LONG"});
    // Traced: "delete" comes before "Delete", "DOUBLE" before "double" and "long" before "LONG",
    // so those spellings survive, and "" adds nothing.
    EXPECT_EQ(set.GetList(), "delete DOUBLE long");
}

TEST(KeywordSet, OrdersByUpperCaseFoldingSoUnderscoreFollowsTheLetters) {
    // Scintilla's search of a presorted list folds to upper case: "_" (0x5F) comes after "Z".
    CKeywordSet set = MakeSet({"MB_RET_OK", "a_b", "MB_RETRYCANCEL", "AB", "ab_"});
    EXPECT_EQ(set.GetList(), "AB ab_ a_b MB_RETRYCANCEL MB_RET_OK");
}

TEST(KeywordSet, ListIsRebuiltAfterAddingAndEmptiedByClear) {
    CKeywordSet set = MakeSet({"b"});
    EXPECT_EQ(set.GetList(), "b");
    set.Add("a");
    EXPECT_EQ(set.GetList(), "a b");
    set.Clear();
    EXPECT_EQ(set.GetList(), "");
    // Once cleared, the set reports no prefix at all, not even the empty one, which on a filled
    // set is true.
    EXPECT_FALSE(set.HasPrefix(""));
    set.Add("c");
    EXPECT_EQ(set.GetList(), "c");
}

TEST(KeywordSet, PrefixesAndMatchesWithAndWithoutCase) {
    CKeywordSet set = MakeSet({"MB_RETRYCANCEL", "MB_RET_OK", "Seek", "Select", "short"});
    struct Case {
        const char* text;
        bool hasPrefix;
        const char* matchesIgnoringCase;
        const char* matchesWithCase;
    };
    const Case cases[] = {
        {"mb_retr", true, "MB_RETRYCANCEL", ""},
        {"MB_RET", true, "MB_RETRYCANCEL MB_RET_OK", "MB_RETRYCANCEL MB_RET_OK"},
        {"MB_RET_", true, "MB_RET_OK", "MB_RET_OK"},
        {"s", true, "Seek Select short", "short"},
        {"SEL", true, "Select", ""},
        {"Seeker", false, "", ""},
        {"Q", false, "", ""},
        {"", true, "MB_RETRYCANCEL MB_RET_OK Seek Select short",
         "MB_RETRYCANCEL MB_RET_OK Seek Select short"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(set.HasPrefix(c.text), c.hasPrefix);
        // With true, case is ignored: "s" gives "Seek Select short", while with false it gives
        // only "short", and "SEL" matches only when case is ignored.
        EXPECT_EQ(set.GetMatches(c.text, true), c.matchesIgnoringCase);
        EXPECT_EQ(set.GetMatches(c.text, false), c.matchesWithCase);
    }
}
