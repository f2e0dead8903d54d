/*
 * Calls CConnector::EmulateKeys with DISPLAY unset, so no X server can be reached. An empty text
 * still succeeds through IDispatch with a count of 0. A real text fails with kNoKeyStrokes, a
 * count of -1 and a single Error trace line.
 */
#include "connector/control/VarnexDispIds.h"
#include "tests/connector/control/ControlTestSupport.h"
#include "tests/connector/trace/TraceLogFixture.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

using namespace control_test;

constexpr HRESULT kNoKeyStrokes = static_cast<HRESULT>(0x8007001D);

class EmulateKeysTest : public TraceLogFixture {
protected:
    // Called directly: through IDispatch a failing call hands back no count.
    HRESULT EmulateKeys(std::u16string_view text, bool escapes, LONG delayMs, LONG& keysSent) {
        ComBstr bstr(text);
        // The escapes flag is passed as the LONG 1 or 0.
        return control->EmulateKeys(bstr.Get(), escapes ? 1 : 0, delayMs, &keysSent);
    }

    ComPtr<CConnector> control = CConnector::Create();
};

TEST_F(EmulateKeysTest, AnEmptyTextTypesNothingAndSucceedsByDispid) {
    testing_support::ScopedEnv noDisplay("DISPLAY", std::nullopt);
    ComVariant sent;
    // Even without DISPLAY, the empty text returns S_OK, so no X connection is needed to type
    // nothing.
    EXPECT_EQ(Call(*control.Get(), VarnexDispId::EmulateKeys, DISPATCH_METHOD,
                   {Text(u""), ComVariant::FromLong(1), ComVariant::FromLong(0)}, &sent),
              S_OK);
    EXPECT_EQ(sent.vt, VT_I4);
    EXPECT_EQ(sent.lVal, 0);
}

TEST_F(EmulateKeysTest, WithoutAnXServerNoKeyStrokesAreMadeAndTheFailureIsTraced) {
    testing_support::ScopedEnv noDisplay("DISPLAY", std::nullopt);
    SetTraceLevel(1);
    LONG sent = 0;
    EXPECT_EQ(EmulateKeys(u"ab", true, 0, sent), kNoKeyStrokes);
    EXPECT_EQ(sent, -1);
    const auto lines = LogLines();
    // At trace level 1 the failure yields exactly one line.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(TagOf(lines[0]), "Error   ");
    EXPECT_NE(TextOf(lines[0]).find("CConnector::EmulateKeys -- "), std::string::npos) << lines[0];
}

} // namespace
