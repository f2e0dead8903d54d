/*
 * Resets each of the five records through its own SetDefaults.
 */
#include "app/document/DocumentSettings.h"

void CDocumentSettings::SetDefaults() {
    Common.SetDefaults();
    Varnex.SetDefaults();
    File.SetDefaults();
    HotKey.SetDefaults();
    JavaScript.SetDefaults();
}
