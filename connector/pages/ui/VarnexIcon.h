#pragma once

#include <wx/bitmap.h>

// The connector's icon (32 x 32): a plug on the connector's blue.
wxBitmap VarnexIcon();
