#pragma once

#include "platform/com/HResult.h"

// Shows the About box with the texts of the connector's version block, modally over the active
// window. Fails (with a trace line) when the user interface cannot be shown.
HRESULT ShowVarnexAboutBox();
