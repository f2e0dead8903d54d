#pragma once

#include "connector/pages/VarnexUiTable.h"
#include "platform/dialogs/KeyboardDialog.h"

// The About box: the connector's icon and its version texts in the groups "Product", "Copyright
// Information" and "Comments". OK or Escape ends it.
class CAboutBox final : public CKeyboardDialog {
public:
    // Field ids, in the order of AboutTexts.
    enum FieldId : int {
        kFileDescription = 232,
        kProductVersion = 233,
        kLegalCopyright = 234,
        kCompanyName = 235,
        kComments = 236,
    };

    CAboutBox(wxWindow* owner, const AboutTexts& texts);
};
