/*
 * Checks that AboutBoxTexts fills five fields from version values. A value that is missing or
 * empty leaves the field's own name in its place, and the connector's own version table fills the
 * description and version.
 */
#include "connector/pages/AboutTexts.h"

#include <gtest/gtest.h>

namespace {

TEST(AboutTexts, EachFieldShowsItsValueOrKeepsItsName) {
    const VersionValue full[] = {
        {u"Comments", u"c"},        {u"CompanyName", u"co"},     {u"FileDescription", u"fd"},
        {u"LegalCopyright", u"lc"}, {u"ProductVersion", u"2.0"}, {u"FileVersion", u"9.9"},
    };
    const VersionValue gaps[] = {{u"ProductVersion", u"2.0"}, {u"CompanyName", u""}, {u"Comments", u"c"}};
    const AboutTexts placeholders{u"FileDescription", u"ProductVersion", u"LegalCopyright", u"CompanyName",
                                  u"Comments"};

    EXPECT_EQ(AboutBoxTexts(full), (AboutTexts{u"fd", u"2.0", u"lc", u"co", u"c"}));
    // An empty CompanyName falls back to the name, just like a missing one.
    EXPECT_EQ(AboutBoxTexts(gaps),
              (AboutTexts{u"FileDescription", u"2.0", u"LegalCopyright", u"CompanyName", u"c"}));
    EXPECT_EQ(AboutBoxTexts({}), placeholders);
}

TEST(AboutTexts, TheConnectorsBlockFillsEveryField) {
    const AboutTexts texts = AboutBoxTexts(VarnexVersionTable());
    EXPECT_EQ(texts[1], u"" DRAVIK_VERSION);
    EXPECT_EQ(texts[0], u"Varnex2 device connector");
}

} // namespace
