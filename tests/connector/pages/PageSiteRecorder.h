/*
 * Records, in call order, each status flag a property page reports to its site; the locale is the
 * user default and no page container is offered.
 */
#pragma once

#include "platform/com/ComObject.h"
#include "platform/com/PropertyPageInterfaces.h"

#include <vector>

// A frame's page site: records the status changes a page reports.
class PageSiteRecorder final : public ComObject<PageSiteRecorder, IPropertyPageSite> {
public:
    HRESULT OnStatusChange(DWORD flags) override {
        statusChanges.push_back(flags);
        return S_OK;
    }
    HRESULT GetLocaleID(LCID* locale) override {
        *locale = LOCALE_USER_DEFAULT;
        return S_OK;
    }
    HRESULT GetPageContainer(IUnknown**) override { return E_NOTIMPL; }
    // S_FALSE: the site handles no accelerator.
    HRESULT TranslateAccelerator(MSG*) override { return S_FALSE; }

    std::vector<DWORD> statusChanges;
};
