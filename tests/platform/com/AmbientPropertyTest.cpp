/*
 * Checks that GetAmbientProperty reads an ambient property by invoking the site's IDispatch with
 * the ambient DISPID. It also checks the codes returned for a DISPID the site does not bind, for
 * no site, and for a site without IDispatch. CSite binds two getters through a static member table
 * that DispatchImpl looks up. CPlainSite implements IOleClientSite alone.
 */
#include "platform/com/AmbientProperty.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComVariant.h"
#include "platform/com/DispatchTable.h"

#include <gtest/gtest.h>

namespace {

// A container's site that answers the ambient display name and locale through its IDispatch.
class CSite final : public ComObject<CSite, IOleClientSite, DispatchImpl<IDispatch, CSite>> {
public:
    HRESULT SaveObject() override { return E_NOTIMPL; }
    HRESULT ShowObject() override { return S_OK; }
    HRESULT OnShowWindow(BOOL) override { return S_OK; }
    HRESULT RequestNewObjectLayout() override { return E_NOTIMPL; }

    // Allocates a new BSTR on each call; the ComVariant in the test takes it and frees it with the
    // variant.
    HRESULT get_DisplayName(BSTR* name) {
        *name = SysAllocString(u"Varnex1");
        return S_OK;
    }
    HRESULT get_LocaleID(LONG* locale) {
        *locale = 0x409;
        return S_OK;
    }

    static std::span<const DispatchMember> DispatchMembers();
};

using Members = DispatchBinder<CSite>;
// Each entry ties a getter to its name, its DISPID and DISPATCH_PROPERTYGET, so only a property
// get on these two DISPIDs reaches CSite's code.
constexpr DispatchMember kMembers[] = {
    Members::Bind<&CSite::get_DisplayName>(u"DisplayName", DISPID_AMBIENT_DISPLAYNAME, DISPATCH_PROPERTYGET),
    Members::Bind<&CSite::get_LocaleID>(u"LocaleID", DISPID_AMBIENT_LOCALEID, DISPATCH_PROPERTYGET),
};

std::span<const DispatchMember> CSite::DispatchMembers() {
    return kMembers;
}

class CPlainSite final : public ComObject<CPlainSite, IOleClientSite> {
public:
    HRESULT SaveObject() override { return E_NOTIMPL; }
    HRESULT ShowObject() override { return S_OK; }
    HRESULT OnShowWindow(BOOL) override { return S_OK; }
    HRESULT RequestNewObjectLayout() override { return E_NOTIMPL; }
};

TEST(AmbientProperty, ReadsThroughTheSitesDispatch) {
    auto site = CSite::Create();
    ComVariant name;
    ASSERT_EQ(GetAmbientProperty(site.Get(), DISPID_AMBIENT_DISPLAYNAME, &name), S_OK);
    ASSERT_EQ(name.vt, VT_BSTR);
    EXPECT_EQ(std::u16string(name.bstrVal), u"Varnex1");
    ComVariant locale;
    ASSERT_EQ(GetAmbientProperty(site.Get(), DISPID_AMBIENT_LOCALEID, &locale), S_OK);
    EXPECT_EQ(locale.lVal, 0x409);

    ComVariant other;
    // -701 is bound in neither entry of kMembers, so the lookup fails with DISP_E_MEMBERNOTFOUND.
    EXPECT_EQ(GetAmbientProperty(site.Get(), -701, &other), DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(GetAmbientProperty(nullptr, DISPID_AMBIENT_DISPLAYNAME, &other), E_UNEXPECTED);
    // CPlainSite has no IDispatch, so the query for it fails, and GetAmbientProperty passes that
    // code on.
    EXPECT_EQ(GetAmbientProperty(CPlainSite::Create().Get(), DISPID_AMBIENT_DISPLAYNAME, &other),
              E_NOINTERFACE);
}

} // namespace
