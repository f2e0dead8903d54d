/*
 * Shows the About box through the loaded user-interface table and passes back LoadVarnexUi's
 * failure unchanged.
 */
#include "connector/pages/VarnexAboutBox.h"

#include "connector/pages/AboutTexts.h"
#include "connector/pages/VarnexUi.h"

HRESULT ShowVarnexAboutBox() {
    const VarnexUiTable* ui = nullptr;
    const HRESULT hr = LoadVarnexUi(&ui);
    return SUCCEEDED(hr) ? ui->showAbout(AboutBoxTexts(VarnexVersionTable())) : hr;
}
