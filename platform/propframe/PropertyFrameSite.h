#pragma once

#include "platform/com/ComObject.h"
#include "platform/com/PropertyPageInterfaces.h"

#include <functional>
#include <utility>

// The site the property frame gives each page: a page's status change reaches the frame while it
// exists (Detach cuts the link when the frame goes, as a page may outlive it).
class CPropertyFrameSite final : public ComObject<CPropertyFrameSite, IPropertyPageSite> {
public:
    explicit CPropertyFrameSite(std::function<void()> statusChanged)
        : statusChanged_(std::move(statusChanged)) {}

    void Detach() { statusChanged_ = nullptr; }

    HRESULT OnStatusChange(DWORD flags) override;
    HRESULT GetLocaleID(LCID* locale) override;
    HRESULT GetPageContainer(IUnknown** container) override;
    HRESULT TranslateAccelerator(MSG* message) override;

private:
    std::function<void()> statusChanged_;
};
