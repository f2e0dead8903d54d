/*
 * Runs the update dialog modally, first copying the product name, four-part version and indexes
 * into its members. The proxy members keep their defaults.
 */
#include "config_ui/update/UpdateCheckEntry.h"

#include "config_ui/update/DlgUpdate.h"

#include <algorithm>
#include <iterator>

void RunUpdateCheck(wxWindow* parent, const char* product, const int32_t (&version)[4], int32_t productIndex,
                    int32_t languageIndex) {
    plxmfc::CDlgUpdate dialog(parent);
    dialog.productName = wxString::FromUTF8(product);
    std::copy(std::begin(version), std::end(version), std::begin(dialog.version));
    dialog.productIndex = productIndex;
    dialog.languageIndex = languageIndex;
    dialog.ShowModal();
}
