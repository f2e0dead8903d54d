#include "platform/propframe/PropertyFrameSite.h"

HRESULT CPropertyFrameSite::OnStatusChange(DWORD) {
    if (statusChanged_) {
        statusChanged_();
    }
    return S_OK;
}

HRESULT CPropertyFrameSite::GetLocaleID(LCID* locale) {
    if (locale == nullptr) {
        return E_POINTER;
    }
    *locale = LOCALE_USER_DEFAULT;
    return S_OK;
}

HRESULT CPropertyFrameSite::GetPageContainer(IUnknown** container) {
    if (container != nullptr) {
        *container = nullptr;
    }
    return E_NOTIMPL;
}

// Keys reach the pages through the toolkit; there is nothing to translate for them here.
HRESULT CPropertyFrameSite::TranslateAccelerator(MSG*) {
    return S_FALSE;
}
