/*
 * Builds the About box's five texts by looking up each fixed value name in a version block; a
 * field falls back to the name itself when no entry matches.
 */
#include "connector/pages/AboutTexts.h"

#include <algorithm>

namespace {

constexpr std::array<std::u16string_view, 5> kValueNames{u"FileDescription", u"ProductVersion",
                                                         u"LegalCopyright", u"CompanyName", u"Comments"};

} // namespace

AboutTexts AboutBoxTexts(std::span<const VersionValue> table) {
    AboutTexts texts;
    for (size_t i = 0; i < kValueNames.size(); ++i) {
        const auto found = std::find_if(table.begin(), table.end(), [&](const VersionValue& value) {
            return value.name == kValueNames[i];
        });
        // For duplicate names the first entry wins, and an empty value counts as absent, so that
        // field shows e.g. "Comments".
        texts[i] = found != table.end() && !found->value.empty() ? found->value : kValueNames[i];
    }
    return texts;
}
