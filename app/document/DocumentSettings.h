#pragma once

#include "app/document/CommonSettings.h"
#include "app/document/FileSettings.h"
#include "app/document/HotKeySettings.h"
#include "app/document/JavaScriptSettings.h"
#include "app/document/VarnexSettings.h"

// The five settings records of one configuration document.
class CDocumentSettings {
public:
    // A new document: every record's defaults, the scripts from the sample library.
    void SetDefaults();
    // Protected exactly while the document has a password.
    bool IsProtected() const { return !Common.Password.IsEmpty(); }

    CFileSettings File;
    CVarnexSettings Varnex;
    CCommonSettings Common;
    CHotKeySettings HotKey;
    CJavaScriptSettings JavaScript;
};
